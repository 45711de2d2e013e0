import QtQuick
import QtQuick.Window
import Velnor

// The article reader when the site cannot be read: the fixed texts, the link to the original page
// and the action bar.
Window {
    width: 760
    height: 900
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — reader, unreadable page"

    SheetBackground {
        anchors.fill: parent
    }
    ReaderView {
        id: view

        anchors.fill: parent
        live: false
        taskId: "t-20"
        Component.onCompleted: view.controller.present("{}")
    }
}
