import QtQuick
import QtQuick.Window
import Velnor

// The import sheet choosing among three lists, at its size in the main window.
Window {
    width: 700
    height: 640
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — import"

    Item {
        anchors.centerIn: parent
        width: 460
        height: 560

        SheetBackground {
            anchors.fill: parent
        }

        ImportRemindersView {
            anchors.fill: parent
        }
    }
}
