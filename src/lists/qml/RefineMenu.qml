import QtQuick
import QtQuick.Controls
import Velnor

// The round filter-and-sort button of the list header and its menu: "Show only" toggles, the
// "Sort by" picker and, while the list is refined, "Clear Filters". It edits the refinement
// every window shares.
PressStyle {
    id: button

    required property SplitRootState windowState
    property real size: 36
    // Made on the first click, not with every window, then kept.
    property ActionMenu _menu: null

    objectName: "RefineMenu"
    implicitWidth: size
    implicitHeight: size
    Accessible.name: qsTr("Filter and sort")
    Accessible.role: Accessible.ButtonMenu
    onClicked: {
        if (!_menu)
            _menu = menuComponent.createObject(button);
        _menu.popup(button, 0, button.height + 6);
    }

    RefineMenuController {
        id: refine

        windowState: button.windowState
    }

    contentItem: Item {
        GlassCircle {
            anchors.fill: parent
        }
        SymbolImage {
            anchors.centerIn: parent
            name: refine.active ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease"
            size: button.size * 0.4
            color: refine.active ? Theme.accent : Theme.inkSecondary
        }
    }

    Component {
        id: menuComponent

        ActionMenu {
            objectName: "refineMenuPopup"
            entries: refine.items
            onChosen: action => refine.choose(action)
        }
    }
}
