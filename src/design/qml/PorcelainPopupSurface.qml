import QtQuick
import Velnor

// The surface of the app's menus, pop-up lists and tooltips: the raised fill in a rounded frame
// with a hairline and a soft shadow, in both appearances.
Item {
    id: surface

    property real radius: 10

    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: surface.radius
        color: Theme.faded(Theme.shadowTone, Theme.dark ? 0.55 : 0.18)
        blur: 12
        offsetY: 4
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: Theme.raised
        border.width: 1
        border.color: Theme.hairline
    }
}
