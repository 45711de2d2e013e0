import QtQuick
import QtQuick.Window
import Velnor

// The task list pane when the search finds nothing: the list's own empty state.
Window {
    width: 720
    height: 620
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — empty list, " + (Theme.dark ? "dark" : "light")

    SplitRootListPane {
        anchors.fill: parent
        windowState: SplitRootState {
            store: Store
            search: "no task has this text"
            Component.onCompleted: activateShortcut(0)
        }
    }
}
