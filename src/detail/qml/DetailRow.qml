import QtQuick
import QtQuick.Layouts
import Velnor

// A row of a task detail card: an icon tile, a one-line title, and a value at the trailing end
// (given as a component, drawn at 14 points unless it sets its own font). The whole padded
// rectangle is the row, so a menu or button wrapping it opens from any point.
Item {
    id: row

    property string symbol
    property color tint: Theme.accent
    property real tileSize: 30
    property string title
    property Component value: null

    implicitWidth: layout.implicitWidth + 28
    implicitHeight: layout.implicitHeight + 20

    RowLayout {
        id: layout

        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        IconTile {
            id: tile

            symbol: row.symbol
            color: row.tint
            size: row.tileSize
        }
        Text {
            id: titleText

            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.Medium
            color: Theme.ink
            // The title keeps its full width: the value side gives way.
            Layout.minimumWidth: implicitWidth
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        Loader {
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: item ? Math.ceil(item.implicitWidth) : 0
            // What the tile, the title, the gap and the spacing leave.
            Layout.maximumWidth: Math.max(0, layout.width - tile.width - titleText.implicitWidth - 8 - 3 * layout.spacing)
            sourceComponent: row.value
        }
    }
}
