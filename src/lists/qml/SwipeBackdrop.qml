import QtQuick
import Velnor

// The buttons a swiped task row uncovers: the leading edge's on the left while the card moves
// right, the trailing edge's on the right while it moves left, each edge's first button at the
// outer end. Past half the row the first button takes the whole uncovered room, since letting go
// there runs it.
Item {
    id: backdrop

    required property SwipeController swipe
    /// Where the card stands now (it springs back after the gesture, the offset does not).
    property real cardX: 0

    readonly property bool leadingSide: cardX > 0
    readonly property real uncovered: Math.abs(cardX)
    readonly property var actions: leadingSide ? swipe.leading : swipe.trailing
    readonly property bool full: uncovered >= width / 2
    readonly property real gap: 6

    visible: uncovered > 0.5

    Item {
        id: strip

        x: backdrop.leadingSide ? 0 : backdrop.width - width
        width: Math.max(0, backdrop.uncovered - backdrop.gap)
        height: backdrop.height
        clip: true

        Repeater {
            model: backdrop.actions

            delegate: Rectangle {
                id: button

                required property var modelData
                required property int index

                readonly property int count: backdrop.actions.length
                readonly property real share: (strip.width - backdrop.gap * (count - 1)) / Math.max(1, count)
                // The first button alone while a full swipe is under way.
                readonly property real span: backdrop.full ? (index === 0 ? strip.width : 0) : Math.max(0, share)
                readonly property real inner: index === 0 ? 0 : (backdrop.full ? strip.width
                                                                  : index * (share + backdrop.gap))

                objectName: "swipeButton:" + modelData.id
                x: backdrop.leadingSide ? inner : strip.width - inner - span
                width: span
                height: strip.height
                visible: span > 1
                radius: Math.min(22, span / 2)
                color: modelData.destructive ? Theme.late : OriginActions.actionTint(modelData.tint, Theme.appearance)
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title

                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    visible: button.width >= 40

                    SymbolImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: button.modelData.symbol
                        size: 17
                        color: "white"
                    }
                    TextMetrics {
                        id: labelLine

                        text: button.modelData.title
                        font: label.font
                    }
                    Text {
                        id: label

                        objectName: "swipeLabel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        // A label longer than the tile ("Read later", most French ones) takes a
                        // second line, and a single long word a smaller size, rather than an ellipsis.
                        // Its width comes from the label on one line, which the width cannot change
                        // (its own implicit width follows the lines it wraps into).
                        width: Math.min(Math.ceil(labelLine.advanceWidth) + 1, button.width - 8)
                        visible: button.width >= 60
                        text: button.modelData.title
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                }
                TapHandler {
                    enabled: backdrop.swipe.offset !== 0
                    onTapped: backdrop.swipe.trigger(button.modelData.id)
                }
            }
        }
    }
}
