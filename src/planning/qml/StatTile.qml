import QtQuick
import QtQuick.Layouts
import Velnor

// One figure of the period review: a coloured symbol, the value in large digits and its label,
// on a porcelain card.
Item {
    id: tile

    property string symbol
    property color tint: Theme.accent
    property string value
    property string label

    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: value + " " + label

    PorcelainCard {
        anchors.fill: parent
        radius: 16
    }
    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 4

        SymbolImage {
            name: tile.symbol
            size: 13
            color: tile.tint
        }
        Text {
            objectName: "tileValue"
            Layout.fillWidth: true
            text: tile.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 22
            font.weight: Font.ExtraBold
            color: Theme.ink
        }
        Text {
            objectName: "tileLabel"
            Layout.fillWidth: true
            text: tile.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            color: Theme.inkTertiary
        }
    }
}
