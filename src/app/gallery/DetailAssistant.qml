import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velnor

// The task detail as the inspector shows it: a delegated, flagged work task with a reminder,
// an overdue deadline, a weekly repeat, links in its notes and an unfurled link; and a task that
// came from an e-mail. Here the owner's assistant sees them: no schedule or tag
// cards, a read-only deadline, the title locked.
Window {
    width: 860
    height: 1040
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — task detail, assistant"

    RowLayout {
        anchors.fill: parent
        spacing: 1

        TaskDetailView {
            Layout.preferredWidth: 430
            Layout.fillHeight: true
            taskId: "t-detail"
        }
        TaskDetailView {
            Layout.preferredWidth: 430
            Layout.fillHeight: true
            taskId: "t-thread"
        }
    }
}
