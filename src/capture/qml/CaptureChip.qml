import QtQuick
import Velnor

// One chip of what a captured sentence holds: a symbol, the text verbatim and, for a part the
// user may drop, a remove button; all drawn in the chip's tint on a raised capsule.
Item {
    id: chip

    property string symbol
    property string text
    property color tint: Theme.accent
    property bool removable: false

    signal removed

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12

    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: -1
        color: Qt.rgba(0, 0, 0, 0.08)
        blur: 4
        offsetY: 2
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.raised
        border.width: 1
        border.color: Theme.faded(chip.tint, 0.25)
    }
    Row {
        id: row

        x: 10
        y: 6
        spacing: 5

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            size: 10
            color: chip.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: chip.tint
            // 12.5 points; pixel sizes are whole.
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        PressStyle {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.removable
            Accessible.name: qsTr("Remove")
            onClicked: chip.removed()

            contentItem: SymbolImage {
                name: "xmark"
                size: 9
                color: Theme.faded(chip.tint, 0.7)
            }
        }
    }
}
