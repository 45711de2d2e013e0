import QtQuick
import QtQuick.Controls
import Velnor

// The menu of actions on one task: the row's context menu (right click, Shift+F10, the Menu
// key) and the detail's "More actions". Its items are taken from the store's current copy of the
// task each time it opens.
ActionMenu {
    id: taskMenu

    required property Store store
    property string taskId

    /// Opens the menu for the task at `x`, `y` of `parentItem`.
    function openFor(id, parentItem, x, y) {
        taskId = id;
        entries = rowActions.menuItems(id);
        popup(parentItem, x, y);
    }

    onChosen: action => rowActions.run(taskId, action)

    RowActions {
        id: rowActions

        store: taskMenu.store
    }
}
