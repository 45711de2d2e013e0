import QtQuick
import QtQuick.Layouts
import Velnor

// The progress of a delegated task, for the owner and the assistant alike; a choice is written
// even when it is the current one.
ColumnLayout {
    id: section

    required property TaskDetailController controller

    spacing: 10

    SectionLabel {
        text: qsTr("Progress")
    }
    PorcelainSegmented {
        objectName: "progressControl"
        Layout.fillWidth: true
        options: ["todo", "in_progress", "blocked", "done"]
        selection: section.controller.progress
        label: option => ({
                              "todo": qsTr("To do"),
                              "in_progress": qsTr("In progress"),
                              "blocked": qsTr("Blocked"),
                              "done": qsTr("Done")
                          })[option]
        onActivated: option => {
            section.controller.setProgress(option)
            selection = Qt.binding(() => section.controller.progress)
        }
    }
}
