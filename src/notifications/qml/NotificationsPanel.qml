import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The in-app feed behind the bell: the tasks due now and the notifications addressed to the user,
// newest first. A click closes the panel (`dismissRequested`) and the router opens the task a
// moment later, once the popover has gone. It draws no background: the popover's surface is its
// canvas.
Item {
    id: panel

    readonly property alias model: rows

    signal dismissRequested

    function activate(row) {
        rows.open(row)
        panel.dismissRequested()
    }

    NotificationsPanelModel {
        id: rows

        store: Store
    }

    ListView {
        id: list

        objectName: "notificationsList"
        anchors.fill: parent
        clip: true
        model: rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        header: ColumnLayout {
            width: list.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 22
                Layout.bottomMargin: 18

                Text {
                    text: qsTr("Notifications")
                    textFormat: Text.PlainText
                    font.pixelSize: 26
                    font.weight: Font.Black
                    font.letterSpacing: -0.7
                    color: Theme.ink
                    style: Text.Raised
                    styleColor: Theme.sheen
                    Accessible.role: Accessible.Heading
                }
                Item {
                    Layout.fillWidth: true
                }
                PressStyle {
                    objectName: "markAllRead"
                    visible: rows.canMarkAllRead
                    Accessible.name: qsTr("Mark all read")
                    onClicked: rows.markAllRead()
                    contentItem: Text {
                        text: qsTr("Mark all read")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.accent
                    }
                }
            }
            ColumnLayout {
                objectName: "emptyState"
                visible: rows.empty
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 40
                Layout.bottomMargin: 40
                spacing: 10

                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 52
                    implicitHeight: 52

                    Well {
                        anchors.fill: parent
                        radius: 26
                    }
                    SymbolImage {
                        anchors.centerIn: parent
                        name: "checkmark"
                        size: 20
                        color: Theme.inkFaint
                    }
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("You’re all caught up")
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("When someone tags you with @, or a task is due, it shows up here.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 13
                    color: Theme.inkTertiary
                }
            }
        }
        footer: Item {
            width: list.width
            height: 24
        }

        delegate: NotificationsPanelRow {
            width: list.width
            onActivated: panel.activate(index)
        }
    }
}
