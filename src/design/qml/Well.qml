import QtQuick
import Velnor

// The sunken well: a rounded rectangle in wellFill with a soft shadow along the inside of its
// top edge that thins out down the sides. It draws nothing outside its shape. Put it behind the
// content, filling it.
Item {
    id: well

    property real radius: 16

    Rectangle {
        anchors.fill: parent
        radius: Math.min(well.radius, Math.min(width, height) / 2)
        color: Theme.wellFill
    }
    SoftShape {
        anchors.fill: parent
        radius: well.radius
        color: Qt.rgba(0, 0, 0, 0.14)
        strokeWidth: 2
        blur: 1.5
        offsetY: 1
        clipToShape: true
    }
}
