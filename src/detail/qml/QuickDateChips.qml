import QtQuick
import Velnor

// A strip of quick-date chips under a date row. A chip only reports its index: its date is
// computed by the row's owner at the moment of the tap.
//
// The strip scrolls sideways in the row's text column when its chips are wider than the card:
// scrolled chips go out of sight at the column's edge, never under the icons on its left.
// A mouse wheel turns vertically, so over a strip that can move the wheel moves it; at either end
// the wheel goes on to the page.
Item {
    id: strip

    property var labels: []

    signal chosen(int index)

    implicitHeight: chips.implicitHeight + 10

    Flickable {
        id: flick

        objectName: "chipStrip"
        anchors.fill: parent
        // The row's title starts 56 from the card's edge.
        anchors.leftMargin: 56
        anchors.rightMargin: 14
        anchors.bottomMargin: 10
        contentWidth: chips.x + chips.implicitWidth
        contentHeight: chips.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chips

            spacing: 6

            Repeater {
                model: strip.labels

                PressStyle {
                    required property string modelData
                    required property int index

                    objectName: "quickDateChip"
                    Accessible.name: modelData
                    onClicked: strip.chosen(index)
                    // A chip reached by Tab is brought into view.
                    onActiveFocusChanged: {
                        if (activeFocus)
                            strip.reveal(x + chips.x, width)
                    }

                    contentItem: Item {
                        implicitWidth: label.implicitWidth + 22
                        implicitHeight: label.implicitHeight + 12

                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: Theme.raised
                            border.width: 1
                            border.color: Theme.hairline
                        }
                        Text {
                            id: label

                            anchors.centerIn: parent
                            text: modelData
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: Theme.inkSecondary
                        }
                    }
                }
            }
        }
    }
    SidewaysWheel {
        anchors.fill: flick
        flickable: flick
    }

    function reveal(x, width) {
        if (x < flick.contentX)
            flick.contentX = x
        else if (x + width > flick.contentX + flick.width)
            flick.contentX = Math.min(Math.max(0, flick.contentWidth - flick.width), x + width - flick.width)
    }
}
