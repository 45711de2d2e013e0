import QtQuick
import QtQuick.Window
import Velnor

// The task list pane on Completed: the done tasks, faded and struck through, under "Completed".
Window {
    width: 720
    height: 620
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — Completed, " + (Theme.dark ? "dark" : "light")

    SplitRootState {
        id: navigation

        store: Store
    }
    Instantiator {
        // Completed has no number: take its filter from the sidebar's rows.
        model: SidebarModel {
            store: Store
        }
        delegate: QtObject {
            required property var filter
            required property string identity

            Component.onCompleted: {
                if (identity === "completed")
                    navigation.chooseList(filter);
            }
        }
    }
    SplitRootListPane {
        anchors.fill: parent
        windowState: navigation
    }
}
