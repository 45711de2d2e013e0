import QtQuick
import QtQuick.Window
import Velnor

// The main window at its smallest, with snapshot writes failing on a full disk shown in the sidebar footer.
Window {
    width: main.minimumSize.width
    height: main.minimumSize.height
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — main window, snapshot writes failing on a full disk, " + (Theme.dark ? "dark" : "light")

    SplitRoot {
        id: main

        anchors.fill: parent
    }
}
