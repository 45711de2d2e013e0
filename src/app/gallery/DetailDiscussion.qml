import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velnor

// The discussion of three tasks: a thread under the e-mail's summary (a mention, a link, kept
// line breaks, and markup typed by a writer shown as text), an empty thread with the mention
// strip open over "@", and an unassigned task's empty state.
Window {
    width: 1300
    height: 760
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — discussion"

    CanvasBackground {
        anchors.fill: parent
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        DiscussionSection {
            Layout.preferredWidth: 420
            Layout.alignment: Qt.AlignTop
            taskId: "t-thread"
        }
        DiscussionSection {
            id: mentioning

            Layout.preferredWidth: 390
            Layout.alignment: Qt.AlignTop
            taskId: "t-empty"
            Component.onCompleted: mentioning.controller.comment = "Could you ask @"
        }
        DiscussionSection {
            Layout.preferredWidth: 390
            Layout.alignment: Qt.AlignTop
            taskId: "t-alone"
        }
    }
}
