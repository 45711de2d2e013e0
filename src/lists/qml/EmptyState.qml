import QtQuick
import Velnor

// What an empty list shows: a symbol in a sunken round well, a title and, for most lists, one
// sentence on how tasks get there.
Column {
    id: state

    property string symbol
    property string title
    /// Empty: no message line.
    property string message

    spacing: 14
    leftPadding: 32
    rightPadding: 32

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72

        Well {
            anchors.fill: parent
            radius: 36
        }
        SymbolImage {
            anchors.centerIn: parent
            name: state.symbol
            size: 26
            color: Theme.inkFaint
        }
    }
    Text {
        objectName: "emptyTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: state.title
        textFormat: Text.PlainText
        font.pixelSize: 19
        font.bold: true
        font.letterSpacing: -0.3
        color: Theme.ink
        style: Text.Raised
        styleColor: Theme.sheen
    }
    Text {
        objectName: "emptyMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: state.message.length > 0
        width: Math.min(implicitWidth, 280)
        text: state.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 14
        color: Theme.inkTertiary
    }
}
