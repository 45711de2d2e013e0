import QtQuick
import QtQuick.Layouts
import Velnor

// A block of the calendar's hour grid: an event card (on the chip fill) or a task block (on the
// accent tint, with a circle before its title). The bar on the left is the accent colour for tasks
// and for events made for a task. Only task blocks take clicks.
PressStyle {
    id: block

    /// {kind, id, title, subtitle, accentBar, x, y, width, height}
    required property var entry
    readonly property bool isTask: entry.kind === "task"

    x: entry.x
    y: entry.y
    width: entry.width
    height: entry.height
    enabled: isTask
    Accessible.name: entry.title

    contentItem: Rectangle {
        objectName: "blockCard"
        radius: 8
        color: block.isTask ? Theme.accentTint : Theme.chipFill
        // A card drawn over an earlier one keeps its own edge.
        border.width: 1
        border.color: Theme.hairline
        clip: true

        Rectangle {
            width: 3
            height: parent.height
            color: block.entry.accentBar ? Theme.accent : Theme.inkTertiary
        }
        ColumnLayout {
            id: body

            // A half-hour block holds the title alone: a subtitle cut through its middle reads
            // as a rendering fault, so it shows only when it fits whole.
            readonly property bool subtitleFits: titleRow.implicitHeight + spacing
                                                 + subtitle.implicitHeight + 2 * 4 <= parent.height

            // At the top: a later card drawn over this one leaves its title in sight.
            x: 3 + 7
            y: 4
            width: parent.width - x - 7
            spacing: 1

            RowLayout {
                id: titleRow

                Layout.fillWidth: true
                spacing: 5

                SymbolImage {
                    Layout.alignment: Qt.AlignVCenter
                    visible: block.isTask
                    name: "circle"
                    size: 10
                    color: Theme.accentText
                }
                Text {
                    id: title

                    objectName: "blockTitle"
                    Layout.fillWidth: true
                    text: block.entry.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    // As many lines (two at most) as the card has room for, the last one elided:
                    // a short card never cuts a line through its middle.
                    maximumLineCount: Math.max(1, Math.min(2, Math.floor((block.height - body.y - 2)
                                                                         / titleMetrics.height)))
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: block.isTask ? Theme.accentText : Theme.ink

                    FontMetrics {
                        id: titleMetrics

                        font: title.font
                    }
                }
            }
            Text {
                id: subtitle

                Layout.fillWidth: true
                visible: block.entry.subtitle.length > 0 && body.subtitleFits
                text: block.entry.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                color: Theme.inkTertiary
            }
        }
    }
}
