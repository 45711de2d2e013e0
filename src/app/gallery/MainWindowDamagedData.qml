import QtQuick
import QtQuick.Window
import Velnor

// The main window at its smallest, with the notice that some local data could not be read shown in the sidebar footer.
Window {
    width: main.minimumSize.width
    height: main.minimumSize.height
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — main window, the notice that some local data could not be read, " + (Theme.dark ? "dark" : "light")

    SplitRoot {
        id: main

        anchors.fill: parent
    }
}
