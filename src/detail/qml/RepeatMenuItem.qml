import QtQuick
import QtQuick.Controls
import Velnor

// A row of the repeat menu: its title with a check mark drawn when it is the rule in force. The
// mark follows `marked` alone, so a pick that changes nothing leaves it where it was.
MenuItem {
    id: item

    property bool marked: false

    checkable: false
    Accessible.checked: marked
    background: Rectangle {
        implicitHeight: 28
        color: item.highlighted ? Theme.accentTint : "transparent"
        radius: 6
    }

    contentItem: Row {
        spacing: 6

        Item {
            width: 16
            height: label.implicitHeight

            SymbolImage {
                anchors.centerIn: parent
                visible: item.marked
                name: "checkmark"
                size: 12
                color: Theme.ink
            }
        }
        Text {
            id: label

            text: item.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: item.enabled ? Theme.ink : Theme.inkFaint
        }
    }
}
