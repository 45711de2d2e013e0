import QtQuick
import QtQuick.Layouts
import Velnor

// A summary under a small title, led by a round accent badge holding a symbol: the server's
// summary of a task in the detail. It has no background or padding of its own.
RowLayout {
    id: bubble

    property string summary
    property string title
    property string symbol

    spacing: 10

    Item {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 28
        implicitHeight: 28
        Accessible.ignored: true

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Theme.accent
                }
                GradientStop {
                    position: 1
                    color: Theme.accentDeep
                }
            }
        }
        SymbolImage {
            anchors.centerIn: parent
            name: bubble.symbol
            size: 12
            color: Theme.surface
        }
    }
    ColumnLayout {
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        spacing: 4

        Text {
            Layout.fillWidth: true
            text: bubble.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.ink
        }
        Text {
            Layout.fillWidth: true
            text: bubble.summary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: Theme.inkSecondary
        }
    }
}
