import QtQuick
import QtQuick.Window
import Velnor

// The main window at its smallest, with a task open in the inspector: every column at its
// minimum width and the whole sidebar.
Window {
    width: main.minimumSize.width
    height: main.minimumSize.height
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — main window at its minimum size, " + (Theme.dark ? "dark" : "light")

    SplitRoot {
        id: main

        anchors.fill: parent
        Component.onCompleted: windowState.selection = "t-01"
    }
}
