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
