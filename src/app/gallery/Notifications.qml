import QtQuick
import QtQuick.Window
import Velnor

// The bell and its panel as the list header's popover shows them: two due tasks and a feed with
// a mention holding a link, a delegated task, a comment that repeats its task's title, and read
// entries, one by someone who is no longer a member.
Window {
    width: 480
    height: 640
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — notifications"

    CanvasBackground {
        anchors.fill: parent
    }
    NotificationBell {
        x: parent.width - width - 26
        y: 24
        size: 36
    }
    Item {
        x: parent.width - width - 20
        y: 24 + 36 + 8
        width: 400
        height: 520

        SheetBackground {
            anchors.fill: parent
        }
        NotificationsPanel {
            anchors.fill: parent
        }
    }
}
