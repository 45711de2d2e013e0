import QtQuick
import Velnor

// The application's logo: a rounded accent tile with a white tick, drawn at any size. The same
// artwork in both appearances. The screens that show it give it their own drop shadow.
Item {
    id: tile

    /// The drop shadow under the tile: black at this opacity (0 for none), blurred and moved down.
    property real shadowOpacity: 0
    property real shadowRadius: 16
    property real shadowOffsetY: 10

    readonly property real cornerRadius: width * 0.235

    implicitWidth: 96
    implicitHeight: 96
    Accessible.ignored: true

    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        visible: tile.shadowOpacity > 0
        radius: tile.cornerRadius
        color: Qt.rgba(0, 0, 0, tile.shadowOpacity)
        blur: tile.shadowRadius
        offsetY: tile.shadowOffsetY
    }
    Rectangle {
        anchors.fill: parent
        radius: tile.cornerRadius
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "#5B8CFF"
            }
            GradientStop {
                position: 0.55
                color: "#2B59E6"
            }
            GradientStop {
                position: 1
                color: "#1D3FB8"
            }
        }
    }
    SoftShape {
        // The sheen along the upper rim.
        anchors.fill: parent
        radius: tile.cornerRadius
        color: Qt.rgba(1, 1, 1, 0.55)
        strokeWidth: Math.max(1, tile.width * 0.02)
        clipToShape: true
        fadeToCentre: true
    }
    Checkmark {
        readonly property real frameSize: tile.width * 0.44

        anchors.centerIn: parent
        anchors.verticalCenterOffset: tile.height * 0.01
        lineWidth: tile.width * 0.085
        width: frameSize + 2 * lineWidth
        height: frameSize + 2 * lineWidth
        color: "white"
        trim: 1
    }
}
