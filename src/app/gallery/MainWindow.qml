import QtQuick
import QtQuick.Window
import Velnor

// The main window as it opens for a signed-in user, at the application's default size.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — main window, " + (Theme.dark ? "dark" : "light")

    SplitRoot {
        anchors.fill: parent
    }
}
