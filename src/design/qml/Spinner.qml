import QtQuick
import Velnor

// The small progress spinner: twelve spokes fading round the circle.
Item {
    id: spinner

    property color color: Theme.inkSecondary
    property bool running: visible

    implicitWidth: 16
    implicitHeight: 16
    Accessible.role: Accessible.Animation

    Item {
        id: wheel

        anchors.fill: parent

        Repeater {
            model: 12

            Rectangle {
                required property int index

                x: (wheel.width - width) / 2
                y: 0
                width: Math.max(1.5, wheel.width * 0.09)
                height: wheel.height * 0.28
                radius: width / 2
                color: spinner.color
                opacity: 0.2 + 0.8 * (index / 11)
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: wheel.height / 2
                    angle: index * 30
                }
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
