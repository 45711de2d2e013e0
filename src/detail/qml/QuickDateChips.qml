import QtQuick
import QtQuick.Layouts
import Velnor

// A strip of quick-date chips under a date row. A chip only reports its index: its date is
// computed by the row's owner at the moment of the tap.
Flickable {
    id: strip

    property var labels: []

    signal chosen(int index)

    implicitHeight: chips.implicitHeight + 10
    contentWidth: chips.implicitWidth + 70
    contentHeight: chips.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chips

        x: 56
        spacing: 6

        Repeater {
            model: strip.labels

            PressStyle {
                required property string modelData
                required property int index

                objectName: "quickDateChip"
                Accessible.name: modelData
                onClicked: strip.chosen(index)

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
