import QtQuick
import QtQuick.Controls
import Velnor

// A menu made of an action list (`RowActions.menuItems`, a bulk tile's children). It is built
// anew whenever the list changes, so an entry that does not apply is absent: a hidden MenuItem
// would still take its height. Submenus nest one level. Choosing an entry reports its action id.
PorcelainMenu {
    id: menu

    property var entries: []
    /// Made of this menu, for the submenus it holds.
    property bool nested: false

    signal chosen(string action)

    property var _made: []

    function _clear() {
        while (menu.count > 0)
            menu.takeItem(0);
        for (const made of _made)
            made.destroy();
        _made = [];
    }

    function _fill(target, list) {
        for (const entry of list) {
            if (entry.kind === "separator") {
                const separator = separatorComponent.createObject(null);
                _made.push(separator);
                target.addItem(separator);
            } else if (entry.kind === "submenu") {
                const submenu = submenuComponent.createObject(null, {
                    "title": entry.title,
                    "symbol": entry.symbol
                });
                _made.push(submenu);
                _fill(submenu, entry.children);
                target.addMenu(submenu);
            } else {
                const item = itemComponent.createObject(null, {
                    "entry": entry,
                    "objectName": "action:" + entry.id
                });
                _made.push(item);
                if (entry.kind === "section")
                    item.enabled = false;
                else
                    item.triggered.connect(() => menu.chosen(entry.id));
                target.addItem(item);
            }
        }
    }

    onEntriesChanged: {
        _clear();
        _fill(menu, entries);
    }
    Component.onDestruction: _clear()

    background: PorcelainPopupSurface {
        implicitWidth: 220
    }
    // The rows that open the submenus, drawn like the other entries.
    delegate: ActionMenuItem {
        entry: ({
                "kind": "submenu",
                "title": subMenu ? subMenu.title : "",
                "symbol": subMenu ? subMenu.symbol : ""
            })
    }

    Component {
        id: itemComponent

        ActionMenuItem {}
    }
    Component {
        id: separatorComponent

        PorcelainMenuSeparator {}
    }
    Component {
        id: submenuComponent

        PorcelainMenu {
            property string symbol

            background: PorcelainPopupSurface {
                implicitWidth: 220
            }
        }
    }
}
