import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The bar pinned under the task detail: delete, flag and Move to Today for the owner, the hand-off
// to the assistant for everyone, and Complete or Reopen at the trailing end (also Ctrl+Return,
// which the page owns). Delete and complete close the page; reopening keeps it. Where the bar is
// too narrow for Complete's word (the inspector at its narrowest), Complete keeps only its symbol
// and names itself in its tooltip, so that no button is ever cut.
Item {
    id: bar

    required property TaskDetailController controller
    /// Whether Complete shows its word: the bar has room for it beside the round buttons.
    readonly property bool roomy: width - row.anchors.leftMargin - row.anchors.rightMargin
                                  >= circles.implicitWidth + row.spacing + completeText.implicitWidth + 59

    implicitHeight: row.implicitHeight + 14

    component CircleButton: PressStyle {
        id: circle

        property string symbol
        property color tint: Theme.inkSecondary
        property string help

        Accessible.name: help

        Hint {
            text: circle.help
        }

        contentItem: Item {
            implicitWidth: 44
            implicitHeight: 44

            GlassCircle {
                anchors.fill: parent
            }
            SymbolImage {
                anchors.centerIn: parent
                visible: circle.symbol !== ""
                name: circle.symbol
                size: 15
                color: circle.tint
            }
        }
    }

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 8
        spacing: 10

        RowLayout {
            id: circles

            // Takes the room between the round buttons and Complete, which ends the bar.
            Layout.fillWidth: true
            spacing: 10

            CircleButton {
                objectName: "deleteButton"
                visible: bar.controller.isOwner
                symbol: "trash"
                tint: Theme.late
                help: qsTr("Delete task")
                onClicked: bar.controller.deleteTask()
            }
            CircleButton {
                objectName: "flagButton"
                visible: bar.controller.isOwner
                symbol: bar.controller.important ? "flag.fill" : "flag"
                tint: bar.controller.important ? Theme.flag : Theme.inkSecondary
                help: bar.controller.important ? qsTr("Unflag") : qsTr("Flag")
                onClicked: bar.controller.toggleFlag()
            }
            CircleButton {
                objectName: "todayButton"
                visible: bar.controller.isOwner
                symbol: "sun.max"
                help: qsTr("Move to Today")
                onClicked: bar.controller.moveToToday()
            }
            CircleButton {
                id: assistant

                objectName: "assistantButton"
                help: qsTr("Ask Claude")
                onClicked: bar.controller.askAssistant()

                ClaudeMark {
                    anchors.centerIn: parent
                    size: 19
                }
            }
        }
        PressStyle {
            id: complete

            objectName: "completeButton"
            onClicked: bar.controller.completeAndClose()
            Accessible.name: completeText.text

            Hint {
                // Only where the word is not shown.
                text: bar.roomy ? "" : completeText.text
            }

            contentItem: Item {
                implicitWidth: bar.roomy ? completeRow.implicitWidth + 30 : 48
                implicitHeight: 48

                GlassCapsule {
                    anchors.fill: parent
                }
                RowLayout {
                    id: completeRow

                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: bar.roomy ? 12 : 13
                    spacing: 7

                    Rectangle {
                        implicitWidth: 22
                        implicitHeight: 22
                        radius: 11
                        color: Theme.faded(Theme.accent, 0.12)

                        SymbolImage {
                            anchors.centerIn: parent
                            name: bar.controller.done ? "arrow.uturn.backward" : "checkmark"
                            size: 11
                            color: Theme.accent
                        }
                    }
                    Text {
                        id: completeText

                        visible: bar.roomy
                        text: bar.controller.done ? qsTr("Reopen") : qsTr("Complete")
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                }
            }
        }
    }
}
