import QtQuick
import QtQuick.Window
import Velnor

// The window while a start with a stored sign-in and nothing to show waits for the server: the
// spinner and the line that says so.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — start waiting for the server, " + (Theme.dark ? "dark" : "light")

    RootView {
        anchors.fill: parent
    }
}
