import QtQuick
import QtQuick.Window
import Velnor

// The task list pane on All with one row half swiped to the left: the card moved over the
// trailing buttons (Delete, Flag, the tag), the gesture still under way.
Window {
    width: 720
    height: 620
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — swipe, " + (Theme.dark ? "dark" : "light")

    SplitRootListPane {
        id: pane

        anchors.fill: parent
        windowState: SplitRootState {
            store: Store
            Component.onCompleted: activateShortcut(1)
        }
    }
    Timer {
        interval: 300
        running: true
        onTriggered: {
            const slot = pane.rowOf("t-01");
            if (!slot)
                return;
            const swipe = slot.loaded.swipe;
            swipe.touchPressed(500);
            swipe.touchMoved(500 - 300);
        }
    }
}
