import QtQuick
import QtQuick.Layouts
import Velnor

// The morning brief sheet, "Your day": what the server wrote about the day, fetched when the sheet
// appears and again with Refresh. A progress indicator stands in until a brief has arrived, and
// again after a failed fetch. A task row closes the sheet and opens the task.
SheetFrame {
    id: frame

    /// The sheet's state and actions.
    readonly property alias controller: brief
    /// Fetches from the server when it appears; previews turn it off and present a payload instead.
    property bool live: true

    title: qsTr("Your day")
    maxWidth: 640

    actions: HeaderButton {
        objectName: "refreshButton"
        symbol: "arrow.clockwise"
        label: qsTr("Refresh")
        busy: brief.refreshing
        onClicked: brief.startRefresh()
    }

    BriefController {
        id: brief

        onDismissRequested: frame.dismiss()
    }
    PlanningTones {
        id: toneColors
    }

    Item {
        objectName: "progress"
        Layout.fillWidth: true
        implicitHeight: 60 + spinner.height
        visible: !brief.hasBrief

        Spinner {
            id: spinner

            anchors.horizontalCenter: parent.horizontalCenter
            y: 60
            width: 22
            height: 22
        }
    }
    ColumnLayout {
        objectName: "briefContent"
        Layout.fillWidth: true
        visible: brief.hasBrief
        spacing: 16

        Text {
            objectName: "headline"
            Layout.fillWidth: true
            text: brief.headline
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.5
            color: Theme.ink
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: brief.notes.length > 0
            spacing: 6

            Repeater {
                model: brief.notes

                Text {
                    required property string modelData

                    Layout.fillWidth: true
                    text: "• " + modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Theme.inkSecondary
                }
            }
        }
        Repeater {
            model: brief.sections

            BriefSection {
                required property var modelData

                objectName: "section:" + modelData.key
                title: modelData.title
                symbol: modelData.symbol
                rows: modelData.rows
                emptyText: modelData.emptyText
                tones: toneColors
                onTaskActivated: taskId => brief.openTask(taskId)
            }
        }
        RowLayout {
            objectName: "inboxLine"
            visible: brief.inboxLine.length > 0
            spacing: 6

            SymbolImage {
                Layout.alignment: Qt.AlignVCenter
                name: "tray"
                size: 13.5
                color: Theme.inkTertiary
            }
            Text {
                Layout.fillWidth: true
                text: brief.inboxLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Theme.inkTertiary
            }
        }
    }

    Component.onCompleted: {
        if (live)
            brief.start()
    }
}
