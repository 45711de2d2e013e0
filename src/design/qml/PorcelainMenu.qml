import QtQuick
import QtQuick.Controls
import Velnor

// The app's pop-up menu: rows of `PorcelainMenuItem` and `PorcelainMenuSeparator` on a raised
// surface, kept inside the window.
Menu {
    id: menu

    padding: 5
    margins: 8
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
