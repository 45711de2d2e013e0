import QtQuick
import Velnor

// The surface of the window's sheets and popovers: the canvas in a rounded frame with a hairline
// and a soft shadow.
Item {
    id: surface

    property real radius: 12

    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: surface.radius
        color: Theme.faded(Theme.shadowTone, Theme.dark ? 0.6 : 0.22)
        blur: 18
        offsetY: 8
    }
    CanvasBackground {
        anchors.fill: parent
        radius: surface.radius
        border.width: 1
        border.color: Theme.hairline
    }
}
