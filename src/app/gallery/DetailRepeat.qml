import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velnor

// The task detail's repeat rows for three tasks (no repeat; weekly with its end of repeat and
// calendar open; a custom monthly rule), and the repeat menu opened on the custom rule.
Window {
    width: 1100
    height: 760
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — repeat rows and menu"

    component Card: Item {
        default property alias content: column.data

        Layout.fillWidth: true
        implicitHeight: column.implicitHeight

        PorcelainCard {
            anchors.fill: parent
            radius: 20
        }
        ColumnLayout {
            id: column

            width: parent.width
            spacing: 0
        }
    }

    CanvasBackground {
        anchors.fill: parent
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 28

        ColumnLayout {
            Layout.preferredWidth: 390
            Layout.alignment: Qt.AlignTop
            spacing: 16

            SectionLabel {
                text: "Schedule"
            }
            Card {
                RepeatRows {
                    Layout.fillWidth: true
                    taskId: "t-never"
                }
            }
            Card {
                RepeatRows {
                    id: weekly

                    Layout.fillWidth: true
                    taskId: "t-weekly"
                    Component.onCompleted: weekly.controller.editingRepeatEnd = true
                }
            }
        }
        ColumnLayout {
            Layout.preferredWidth: 390
            Layout.alignment: Qt.AlignTop
            spacing: 16

            SectionLabel {
                text: "A custom rule"
            }
            Card {
                RepeatRows {
                    id: custom

                    Layout.fillWidth: true
                    taskId: "t-custom"
                }
            }
            RepeatMenu {
                id: menu

                Layout.fillWidth: true
                rule: custom.controller.rule
                label: Text {
                    text: "Repeat menu of the custom rule"
                    color: Theme.inkTertiary
                    font.pixelSize: 13
                }
                Component.onCompleted: menu.menu.popup(menu, 0, menu.height + 4)
            }
        }
        Item {
            Layout.fillWidth: true
        }
    }
}
