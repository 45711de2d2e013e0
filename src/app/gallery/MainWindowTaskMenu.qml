import QtQuick
import QtQuick.Window
import Velnor

// The main window with the context menu of a Work task with a reminder open, its
// "Remind me" submenu unfolded.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — task menu, " + (Theme.dark ? "dark" : "light")

    SplitRoot {
        id: root

        anchors.fill: parent
    }
    TaskMenu {
        id: menu

        store: Store
    }
    Timer {
        interval: 500
        running: true
        onTriggered: {
            menu.openFor("t-03", root, 420, 160);
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i);
                if (item && item.subMenu && item.subMenu.title === "Remind me") {
                    item.subMenu.popup(item, item.width - 4, 0);
                }
            }
        }
    }
}
