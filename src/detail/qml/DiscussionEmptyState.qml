import QtQuick
import QtQuick.Layouts
import Velnor

// The discussion of a task without comments: a recessed disc with two speech bubbles, and who
// to write to.
RowLayout {
    id: empty

    property string text

    spacing: 12

    Item {
        implicitWidth: 38
        implicitHeight: 38
        Accessible.ignored: true

        Well {
            anchors.fill: parent
            radius: 19
        }
        SymbolImage {
            anchors.centerIn: parent
            name: "bubble.left.and.bubble.right"
            size: 15
            color: Theme.inkFaint
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        Text {
            Layout.fillWidth: true
            text: qsTr("No messages yet")
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.ink
        }
        Text {
            Layout.fillWidth: true
            text: empty.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.inkTertiary
        }
    }
}
