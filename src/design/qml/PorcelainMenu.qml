import QtQuick
import QtQuick.Controls
import Velnor

// The app's pop-up menu: rows of `PorcelainMenuItem` and `PorcelainMenuSeparator` on a raised
// surface, kept inside the window. A submenu opens beside its parent, on the side with room for it
// (after the parent when both have), never over or under it.
Menu {
    id: menu

    padding: 5
    margins: 8
    // A small gap: a submenu's edge stays its own, whichever side it opens on.
    overlap: -2
    background: PorcelainPopupSurface {
        implicitWidth: 200
    }
    delegate: PorcelainMenuItem {}
    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 120
            easing.type: Easing.OutCubic
        }
    }
}
