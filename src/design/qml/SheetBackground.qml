import QtQuick
import Velnor

// The one background of every sheet, and of the notifications popover: the canvas gradient in a
// rounded frame with a hairline and a soft shadow. What a sheet shows draws no background of its
// own, so that nothing of it covers the rounded corners.
Item {
    id: surface

    readonly property real radius: 14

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
