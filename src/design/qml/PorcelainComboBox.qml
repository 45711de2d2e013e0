import QtQuick
import QtQuick.Controls
import Velnor

// The app's pop-up picker: the shown choice on a chip with a chevron, and a list of the choices
// on a raised surface that opens over the box, aligned to its trailing edge so that a box at the
// end of a row never opens past the card around it. `dividerBefore` draws a hairline above one
// row, to part groups of choices.
ComboBox {
    id: box

    property real pixelSize: 14
    property int dividerBefore: -1
    /// The widest text the box must show without moving when the choice changes.
    property string widestText: {
        let widest = ""
        for (let i = 0; i < count; ++i) {
            const candidate = String(textAt(i))
            if (widestMetrics.advanceWidth(candidate) > widestMetrics.advanceWidth(widest))
                widest = candidate
        }
        return widest !== "" ? widest : displayText
    }

    implicitHeight: 30
    implicitWidth: Math.ceil(widestMetrics.advanceWidth(widestText)) + leftPadding + rightPadding + 2
    leftPadding: 10
    rightPadding: 26
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: pixelSize

    FontMetrics {
        id: widestMetrics

        font.pixelSize: box.pixelSize
        font.weight: Font.Medium
    }

    contentItem: Text {
        verticalAlignment: Text.AlignVCenter
        text: box.displayText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: box.pixelSize
        font.weight: Font.Medium
        color: box.enabled ? Theme.ink : Theme.inkFaint
    }
    indicator: SymbolImage {
        x: box.width - width - 9
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.up.chevron.down"
        size: 10
        color: Theme.inkTertiary
    }
    background: Rectangle {
        radius: 8
        color: box.pressed || box.popup.visible ? Theme.wellFill : Theme.chipFill
        border.width: 1
        border.color: box.visualFocus ? Theme.accent : Theme.hairline
    }
    delegate: ItemDelegate {
        id: entry

        required property int index
        readonly property bool parted: index === box.dividerBefore && index > 0

        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 30 + (parted ? 9 : 0)
        topPadding: parted ? 9 : 0
        bottomPadding: 0
        leftPadding: 8
        rightPadding: 8
        highlighted: box.highlightedIndex === index
        Accessible.name: label.text

        contentItem: Text {
            id: label

            text: box.textAt(entry.index)
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: box.pixelSize
            font.weight: entry.index === box.currentIndex ? Font.DemiBold : Font.Normal
            color: entry.highlighted ? Theme.surface : Theme.ink
        }
        background: Item {
            Rectangle {
                visible: entry.parted
                x: 8
                y: 4
                width: parent.width - 16
                height: 1
                color: Theme.hairline
            }
            Rectangle {
                y: entry.topPadding
                width: parent.width
                height: parent.height - entry.topPadding
                radius: 6
                color: entry.highlighted ? Theme.accent : "transparent"
            }
        }
    }
    popup: Popup {
        // Trailing edges aligned: a wider list grows towards the box's leading side.
        x: box.width - width
        y: box.height + 4
        width: Math.max(box.width, list.widest + 2 * padding + 16 + 4, 120)
        height: Math.min(implicitHeight, 320)
        padding: 4
        margins: 8
        implicitHeight: list.contentHeight + 2 * padding

        contentItem: ListView {
            id: list

            readonly property real widest: box.widestText !== "" ? Math.ceil(popupMetrics.advanceWidth(box.widestText)) : 0

            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            // Opens on the chosen row, without a scroll to it.
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            FontMetrics {
                id: popupMetrics

                font.pixelSize: box.pixelSize
                font.weight: Font.DemiBold
            }
        }
        background: PorcelainPopupSurface {}
        enter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 120
                easing.type: Easing.OutCubic
            }
        }
    }
}
