import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The sheet that brings the open tasks of the desktop's task store into Velnor: it asks for
// access, loads, lets the user tick and tag lists, imports, and shows the result. "Cancel" (and
// Escape) close it in every phase, "Done" after the import; the host closes it on
// `dismissRequested`. Its state lives only as long as the sheet.
FocusScope {
    id: sheet

    /// The sheet's state and operations.
    readonly property alias controller: importer

    signal dismissRequested

    implicitWidth: 460
    implicitHeight: 560
    focus: true

    Keys.onEscapePressed: event => {
        sheet.dismissRequested()
        event.accepted = true
    }

    ImportRemindersController {
        id: importer
    }
    Component.onCompleted: importer.load()

    Item {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52

        PressStyle {
            id: cancelButton

            objectName: "cancelButton"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 32
            implicitWidth: cancelText.implicitWidth + 12
            text: qsTr("Cancel")
            Accessible.name: text
            onClicked: sheet.dismissRequested()

            contentItem: Text {
                id: cancelText

                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: cancelButton.text
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.accent
            }
        }
        Text {
            objectName: "sheetTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * (cancelButton.width + 24))
            text: qsTr("Import from Task Lists")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ink
        }
    }

    Flickable {
        id: scroller

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 36
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column

            x: 18
            y: 18
            width: scroller.width - 36
            spacing: 18

            Spinner {
                objectName: "progress"
                visible: importer.phase === ImportRemindersController.Asking
                         || importer.phase === ImportRemindersController.Loading
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 60
            }

            // No access.
            ImportStatusCard {
                objectName: "deniedCard"
                visible: importer.phase === ImportRemindersController.Denied
                Layout.fillWidth: true
                symbol: "lock.fill"
                title: qsTr("Velnor can’t find your task lists")
                // Linux has no privacy pane to send the user to: what is missing is a task list in
                // the desktop's task store, which the user makes in their own apps.
                message: qsTr("Velnor reads them from your desktop’s task lists: GNOME’s own task lists or an online account’s CalDAV list. Add one, in Evolution or with an online account that has tasks, then open this sheet again.")
            }

            // Choosing.
            ImportStatusCard {
                objectName: "emptyCard"
                visible: importer.phase === ImportRemindersController.Ready && !importer.hasLists
                Layout.fillWidth: true
                symbol: "checklist"
                title: qsTr("Nothing to import")
                message: qsTr("Your task lists hold no open tasks.")
            }
            ColumnLayout {
                objectName: "chooser"
                visible: importer.phase === ImportRemindersController.Ready && importer.hasLists
                Layout.fillWidth: true
                spacing: 18

                Text {
                    Layout.fillWidth: true
                    text: qsTr("Choose the lists to bring in, and tag each one Work or Personal.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Theme.inkTertiary
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: rows.implicitHeight

                    PorcelainCard {
                        anchors.fill: parent
                        radius: 20
                    }
                    Column {
                        id: rows

                        width: parent.width

                        Repeater {
                            objectName: "listRows"
                            model: importer.lists

                            Column {
                                id: entry

                                required property int index
                                required property string listId
                                required property string title
                                required property string countText
                                required property bool chosen
                                required property var area

                                width: rows.width

                                Rectangle {
                                    visible: entry.index > 0
                                    x: 52
                                    width: parent.width - 52
                                    height: 1
                                    color: Theme.faded(Theme.ink, 0.06)
                                }
                                ImportListRow {
                                    objectName: "listRow"
                                    width: parent.width
                                    controller: importer
                                    listId: entry.listId
                                    title: entry.title
                                    countText: entry.countText
                                    chosen: entry.chosen
                                    area: entry.area
                                }
                            }
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: completeToggle.implicitHeight + 28

                    PorcelainCard {
                        anchors.fill: parent
                        radius: 20
                    }
                    PorcelainToggleStyle {
                        id: completeToggle

                        objectName: "completeToggle"
                        anchors.fill: parent
                        anchors.margins: 14
                        text: qsTr("Mark them as completed in your task lists")
                        checked: importer.completeInReminders
                        onToggled: importer.completeInReminders = checked
                        label: Component {
                            ColumnLayout {
                                spacing: 2

                                Text {
                                    text: qsTr("Mark them as completed in your task lists")
                                    textFormat: Text.PlainText
                                    font.pixelSize: 15
                                    font.weight: Font.Medium
                                    color: Theme.ink
                                }
                                Text {
                                    text: qsTr("Your task lists empty out; Velnor becomes the one list.")
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    color: Theme.inkTertiary
                                }
                            }
                        }
                    }
                }
                ImportPrimaryButton {
                    objectName: "importButton"
                    text: importer.importTitle
                    enabled: importer.selectedCount > 0
                    onClicked: importer.runImport()
                }
            }

            // The result.
            ColumnLayout {
                objectName: "doneCard"
                visible: importer.phase === ImportRemindersController.Done
                Layout.fillWidth: true
                spacing: 18
                opacity: visible ? 1 : 0
                Behavior on opacity {
                    ContentSpring {}
                }

                ImportStatusCard {
                    Layout.fillWidth: true
                    symbol: "checkmark"
                    title: importer.doneTitle
                    message: importer.doneMessage
                }
                ImportPrimaryButton {
                    objectName: "doneButton"
                    text: qsTr("Done")
                    onClicked: sheet.dismissRequested()
                }
            }
        }
    }
}
