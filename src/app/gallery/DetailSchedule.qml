import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velnor

// The task detail's schedule card with the reminder's calendar and time picker and the deadline's
// calendar open, beside the app's time picker, stepper and an open pop-up picker.
Window {
    width: 900
    height: 900
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — schedule pickers"

    CanvasBackground {
        anchors.fill: parent
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 28

        DetailScheduleCard {
            Layout.preferredWidth: 390
            Layout.alignment: Qt.AlignTop
            controller: TaskDetailController {
                store: Store
                taskId: "t-detail"
                Component.onCompleted: {
                    editingReminder = true
                    editingDeadline = true
                }
            }
        }
        ColumnLayout {
            Layout.preferredWidth: 390
            Layout.alignment: Qt.AlignTop
            spacing: 16

            PorcelainTimePicker {
                hour: 16
                minute: 5
            }
            PorcelainStepper {
                from: 1
                to: 999
                value: 3
            }
            PorcelainComboBox {
                id: openBox

                model: ["first", "second", "third", "fourth", "fifth", "last"]
                currentIndex: 1
            }
            Timer {
                running: true
                interval: 300
                onTriggered: openBox.popup.open()
            }
        }
    }
}
