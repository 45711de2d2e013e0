import QtQuick
import QtQuick.Window
import Velnor

// The main window with three tasks picked, so the multi-selection bar replaces the quick-add
// bar, while a dragged task hovers the Work list.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — multi-selection, " + (Theme.dark ? "dark" : "light")

    SplitRoot {
        id: root

        anchors.fill: parent
        Component.onCompleted: {
            const state = root.windowState;
            state.activateShortcut(2); // Work
            state.dropTarget = state.filter;
            state.activateShortcut(0); // Today
            state.picked = ["t-01", "t-08", "t-12"];
        }
    }
}
