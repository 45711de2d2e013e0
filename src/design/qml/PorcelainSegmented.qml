import QtQuick
import Velnor

// The segmented picker: one segment per option in a well, the chosen one on a raised pill.
// Choosing a segment writes `selection` (and reports it through `activated`) on the content
// spring. A selection that is none of the options shows no pill.
Item {
    id: picker

    property var options: []
    property var selection
    /// The text shown for an option.
    property var label: option => String(option)
    /// A colour for a 6-point dot before an option's text, or null for none.
    property var dot: null
    property real pixelSize: 13

    readonly property bool dotted: typeof dot === "function"

    signal activated(var option)

    function select(option) {
        selection = option
        activated(option)
    }

    // Every segment is as wide as the widest label would like, so that they share the track equally.
    readonly property real segmentWidth: Math.max(...naturalWidths, 0)
    // What each segment would like: its label in the selected weight, its dot, and margins of 12.
    readonly property var naturalWidths: {
        const widths = []
        for (let i = 0; i < options.length; ++i)
            widths.push(Math.ceil(metrics.advanceWidth(label(options[i]))) + 1 + 2 * margin + dotExtent)
        return widths
    }
    readonly property real margin: 12
    readonly property real minimumMargin: 4
    readonly property real dotExtent: dotted ? 10 : 0
    /// The width of each segment at the control's width. Equal shares while the widest label fits
    /// in one; then a wide label keeps its room and the narrow ones share the rest as evenly as
    /// they can; then the margins give way down to 4; only past that do the labels shrink.
    readonly property var segmentWidths: {
        const count = naturalWidths.length
        const room = width - 6 - Math.max(0, count - 1) * 3
        if (count === 0 || room <= 0)
            return naturalWidths.map(() => 0)
        if (room >= count * segmentWidth)
            return naturalWidths.map(() => room / count)
        const total = naturalWidths.reduce((sum, w) => sum + w, 0)
        if (room >= total) {
            // The widest keep what they need, the others share what is left evenly.
            const sorted = naturalWidths.slice().sort((a, b) => b - a)
            let left = room
            let level = room / count
            for (let i = 0; i < count && sorted[i] > level; ++i) {
                left -= sorted[i]
                level = left / (count - i - 1)
            }
            return naturalWidths.map(w => Math.max(w, level))
        }
        const give = 2 * (margin - minimumMargin)
        const tight = total - count * give
        if (room >= tight)
            return naturalWidths.map(w => w - give + (room - tight) / count)
        return naturalWidths.map(w => (w - give) * room / tight)
    }

    implicitWidth: options.length * segmentWidth + Math.max(0, options.length - 1) * 3 + 6
    implicitHeight: sizer.implicitHeight + 12 + 6

    FontMetrics {
        id: metrics

        font.pixelSize: picker.pixelSize
        font.weight: Font.DemiBold
    }
    // The height of a line of the labels, read as a label's own.
    Text {
        id: sizer

        visible: false
        text: "Ag"
        font: metrics.font
    }

    Well {
        anchors.fill: parent
        radius: 16
    }
    Row {
        id: row

        anchors.fill: parent
        anchors.margins: 3
        spacing: 3

        Repeater {
            model: picker.options

            PressStyle {
                id: segment

                required property var modelData
                required property int index
                readonly property bool selected: modelData === picker.selection

                width: picker.segmentWidths[index] ?? 0
                height: row.height
                Accessible.name: title.text
                Accessible.selected: selected
                onClicked: picker.select(modelData)

                contentItem: Item {
                    implicitWidth: title.implicitWidth + 24
                    implicitHeight: title.implicitHeight + 12

                    Item {
                        id: pill

                        anchors.fill: parent
                        opacity: segment.selected ? 1 : 0
                        visible: opacity > 0.001
                        Behavior on opacity {
                            ContentSpring {}
                        }

                        SoftShape {
                            anchors.fill: parent
                            anchors.margins: -extent
                            radius: 13
                            color: Qt.rgba(0, 0, 0, 0.12)
                            blur: 3
                            offsetY: 2
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 13
                            gradient: Gradient {
                                GradientStop {
                                    position: 0
                                    color: Theme.raised
                                }
                                GradientStop {
                                    position: 1
                                    color: Theme.segmentTrack
                                }
                            }
                        }
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 4

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: picker.dotted
                            width: 6
                            height: 6
                            radius: 3
                            color: picker.dotted ? picker.dot(segment.modelData) : "transparent"
                        }
                        TextMetrics {
                            id: titleLine

                            text: title.text
                            font: title.font
                        }
                        Text {
                            id: title

                            // The margins give way before the label shrinks. From the label on one
                            // line at its own size: a shrinking text's implicit width follows its width.
                            width: Math.min(Math.ceil(titleLine.advanceWidth) + 1,
                                            segment.width - 2 * picker.minimumMargin - picker.dotExtent)
                            height: segment.height - 12
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: picker.label(segment.modelData)
                            maximumLineCount: 1
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            // Shrinks down to 80 % of its size before it is cut.
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: Math.round(picker.pixelSize * 0.8)
                            font.pixelSize: picker.pixelSize
                            font.weight: segment.selected ? Font.DemiBold : Font.Normal
                            color: segment.selected ? Theme.ink : Theme.inkTertiary
                        }
                    }
                }
            }
        }
    }
}
