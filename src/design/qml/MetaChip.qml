import QtQuick
import Velnor

// The small capsule that carries a task's dates, tags and counts: an optional dot, an optional
// symbol and the text (verbatim, one line), coloured by its tone.
Item {
    id: chip

    enum Tone {
        Neutral,
        Late,
        Soon,
        Delegate
    }

    property string symbol: ""
    /// The colour of a 7-point dot shown first; undefined for none.
    property var dot: undefined
    property string text
    property int tone: MetaChip.Neutral

    readonly property bool hasDot: dot !== undefined && dot !== null
    readonly property var padding: Theme.chipPaddingFor(hasDot, symbol.length > 0)
    readonly property real leftPadding: padding.left
    readonly property real rightPadding: padding.right
    readonly property real topPadding: padding.top
    readonly property real bottomPadding: padding.bottom
    // Chosen without building an array: chips are made for every row that scrolls in.
    readonly property color ink: tone === MetaChip.Late ? Theme.late : tone === MetaChip.Soon ? Theme.soon
                               : tone === MetaChip.Delegate ? Theme.delegate : Theme.chipInk
    readonly property color fill: tone === MetaChip.Late ? Theme.lateTint : tone === MetaChip.Soon ? Theme.soonTint
                                : tone === MetaChip.Delegate ? Theme.delegateTint : Theme.chipFill

    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: row.implicitHeight + topPadding + bottomPadding

    SoftShape {
        // The capsule and a soft line just inside its top edge, as one shared picture.
        anchors.fill: parent
        fillColor: chip.fill
        radius: -1
        color: Theme.hairline
        strokeWidth: 1
        blur: 0.5
        offsetY: 0.5
        clipToShape: true
    }
    Row {
        id: row

        x: chip.leftPadding
        y: chip.topPadding
        spacing: 4

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.hasDot
            width: 7
            height: 7
            radius: 3.5
            color: chip.hasDot ? chip.dot : "transparent"
        }
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.symbol.length > 0
            name: chip.symbol
            size: 9.5
            color: chip.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            // Chips stand in every row of a list: see the task row's title.
            renderType: Text.NativeRendering
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            // Qt Quick sets fonts in whole pixels: 11.5 points round to 12.
            font.pixelSize: 12
            font.weight: Font.Medium
            color: chip.ink
        }
    }
}
