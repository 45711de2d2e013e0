import QtQuick
import QtQuick.Controls
import Velnor

// One entry of an `ActionMenu`: its symbol and title, a check mark for the chosen option of a
// picker, the late colour for a destructive action, or the small title of a section.
MenuItem {
    id: item

    property var entry: ({})

    text: entry.title ?? ""
    Accessible.checked: entry.checked ?? false
    background: Rectangle {
        implicitHeight: 28
        implicitWidth: 200
        color: item.highlighted ? Theme.accentTint : "transparent"
        radius: 6
    }

    arrow: SymbolImage {
        x: item.width - width - 8
        y: (item.height - height) / 2
        visible: item.subMenu !== null
        name: "chevron.right"
        size: 10
        color: Theme.inkTertiary
    }

    contentItem: Row {
        spacing: 6

        Item {
            width: 16
            height: label.implicitHeight
            visible: item.entry.kind === "option"

            SymbolImage {
                anchors.centerIn: parent
                visible: item.entry.checked ?? false
                name: "checkmark"
                size: 12
                color: Theme.ink
            }
        }
        Item {
            width: 18
            height: label.implicitHeight

            SymbolImage {
                anchors.centerIn: parent
                visible: (item.entry.symbol ?? "") !== ""
                name: item.entry.symbol ?? ""
                size: 13
                color: label.color
            }
        }
        Text {
            id: label

            text: item.text
            textFormat: Text.PlainText
            font.pixelSize: item.entry.kind === "section" ? 11 : 13
            font.weight: item.entry.kind === "section" ? Font.DemiBold : Font.Normal
            color: item.entry.kind === "section" ? Theme.inkTertiary : item.entry.destructive ? Theme.late : Theme.ink
        }
    }
}
