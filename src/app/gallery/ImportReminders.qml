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

    Rectangle {
        anchors.centerIn: parent
        width: 460
        height: 560
        radius: 14
        clip: true
        color: "transparent"
        border.width: 1
        border.color: Theme.hairline

        ImportRemindersView {
            anchors.fill: parent
        }
    }
}
