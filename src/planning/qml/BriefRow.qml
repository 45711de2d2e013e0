import QtQuick
import QtQuick.Layouts
import Velnor

// One tappable task of a brief or review section: a number badge (or a small dot) in the row's
// colour, then the title on at most two lines. The whole padded row takes clicks.
PressStyle {
    id: row

    property int number: 0
    property bool dot: false
    property color markerColor: Theme.accent
    property string title

    Accessible.name: title
    Layout.fillWidth: true

    contentItem: Item {
        implicitWidth: line.implicitWidth + 28
        implicitHeight: line.implicitHeight + 18

        RowLayout {
            id: line

            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            anchors.topMargin: 9
            anchors.bottomMargin: 9
            spacing: 10

            Item {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: row.dot ? 21 : 22
                implicitHeight: row.dot ? 7 : 22

                Rectangle {
                    visible: row.dot
                    x: 7
                    width: 7
                    height: 7
                    radius: 3.5
                    color: row.markerColor
                }
                Rectangle {
                    visible: !row.dot
                    anchors.fill: parent
                    radius: width / 2
                    color: row.markerColor

                    Text {
                        anchors.centerIn: parent
                        text: row.number
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        color: Theme.surface
                    }
                }
            }
            Text {
                objectName: "rowTitle"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 15
                color: Theme.ink
            }
        }
    }
}
