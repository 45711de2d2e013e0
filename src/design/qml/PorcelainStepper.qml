import QtQuick
import QtQuick.Controls
import Velnor

// The app's stepper: a minus and a plus segment in a well, parted by a hairline; the caller shows
// the value in its own label. Each press steps once; a segment at its end of the range fades.
SpinBox {
    id: stepper

    editable: false
    padding: 0
    implicitWidth: 94
    implicitHeight: 32

    component Segment: Item {
        id: segment

        property string symbol
        property bool pressed
        property bool usable

        implicitWidth: 46
        implicitHeight: 32

        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            radius: 7
            color: segment.pressed ? Theme.faded(Theme.ink, 0.08) : "transparent"
        }
        SymbolImage {
            anchors.centerIn: parent
            name: segment.symbol
            size: 13
            color: Theme.ink
            opacity: segment.usable ? 1 : 0.3
        }
    }

    contentItem: Item {
        implicitWidth: 2

        Rectangle {
            anchors.centerIn: parent
            width: 1
            height: 16
            color: Theme.hairline
        }
    }
    down.indicator: Segment {
        x: 0
        height: stepper.height
        symbol: "minus"
        pressed: stepper.down.pressed
        usable: stepper.value > stepper.from
    }
    up.indicator: Segment {
        x: stepper.width - width
        height: stepper.height
        symbol: "plus"
        pressed: stepper.up.pressed
        usable: stepper.value < stepper.to
    }
    background: Rectangle {
        radius: 9
        color: Theme.wellFill
        border.width: 1
        border.color: stepper.visualFocus ? Theme.accent : "transparent"
    }
}
