import QtQuick
import Velnor

// A small coloured square with a white symbol: the leading icon of detail rows, feature rows and
// the origin card. Decorative; its row carries the text.
Item {
    id: tile

    property string symbol
    property color color: Theme.accent
    property real size: 28

    readonly property real cornerRadius: size * 0.3

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: tile.cornerRadius
        color: Qt.rgba(0, 0, 0, 0.12)
        blur: 2.5
        offsetY: 2
    }
    Rectangle {
        anchors.fill: parent
        radius: tile.cornerRadius
        // The colour's own standard gradient: a little lighter at the top.
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.lighter(tile.color, 1.18)
            }
            GradientStop {
                position: 1
                color: tile.color
            }
        }
    }
    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: tile.cornerRadius
        color: Qt.rgba(1, 1, 1, 0.45)
        strokeWidth: 1
        fadeToCentre: true
    }
    SymbolImage {
        anchors.centerIn: parent
        name: tile.symbol
        size: tile.size * 0.5
        color: "white"
    }
}
