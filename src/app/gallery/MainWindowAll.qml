import QtQuick
import QtQuick.Window
import Velnor

// The task list pane on All: the Late section, then every other task with its chips.
Window {
    width: 720
    height: 820
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — All, " + (Theme.dark ? "dark" : "light")

    SplitRootListPane {
        anchors.fill: parent
        windowState: SplitRootState {
            store: Store
            Component.onCompleted: activateShortcut(1)
        }
    }
}
