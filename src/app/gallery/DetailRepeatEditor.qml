import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velnor

// The custom repeat sheet three times: a weekly rule, a monthly rule on a position, and a yearly
// rule on the first weekday of its months.
Window {
    width: 1340
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — custom repeat"

    RowLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20

        Repeater {
            model: [{task: "t-weekly", freq: -1, add: [4]}, {task: "t-custom", freq: -1, add: []},
                {task: "t-custom", freq: 4, add: []}]

            Item {
                id: frame

                required property var modelData

                Layout.preferredWidth: 420
                Layout.fillHeight: true
                clip: true

                // The editor starts from a task's rule and anchor the way the repeat rows open it.
                RepeatRowsController {
                    id: rows

                    taskId: frame.modelData.task
                }
                SheetBackground {
                    anchors.fill: parent
                }
                RepeatEditor {
                    id: editor

                    anchors.fill: parent
                    Component.onCompleted: {
                        editor.start(rows.editorRule(), rows.editorAnchor())
                        if (frame.modelData.freq >= 0) {
                            editor.controller.freq = frame.modelData.freq
                            editor.controller.toggleMonth(9)
                            editor.controller.setYearlyDaysOfWeek(true)
                        }
                        for (const weekday of frame.modelData.add)
                            editor.controller.toggleWeekday(weekday)
                    }
                }
            }
        }
    }
}
