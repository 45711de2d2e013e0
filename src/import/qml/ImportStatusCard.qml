import QtQuick
import QtQuick.Layouts
import Velnor

// The import sheet's card for a state without choices (no access, nothing to import, the result):
// a symbol in a round well, a title and a centred message.
ColumnLayout {
    id: card

    property string symbol
    property string title
    property string message

    spacing: 10

    Item {
        Layout.topMargin: 30
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 56
        implicitHeight: 56

        Well {
            anchors.fill: parent
            radius: 28
        }
        // On a dark canvas the well's fill and inner shadow all but vanish: a light rim and a
        // lifted fill keep the circle's edge in sight.
        Rectangle {
            objectName: "wellRim"
            anchors.fill: parent
            visible: Theme.dark
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.05)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.14)
        }
        SymbolImage {
            anchors.centerIn: parent
            name: card.symbol
            size: 22
            color: Theme.inkFaint
        }
    }
    Text {
        objectName: "statusTitle"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: card.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 17
        font.weight: Font.Bold
        color: Theme.ink
    }
    Text {
        objectName: "statusMessage"
        Layout.fillWidth: true
        Layout.bottomMargin: 30
        horizontalAlignment: Text.AlignHCenter
        text: card.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.inkTertiary
    }
}
