import QtQuick
import QtQuick.Controls
import Velnor

// A row of the app's menus: its title, with a check-mark column before it when `markable` (the
// mark follows `marked` alone, so a pick that changes nothing leaves it where it was).
MenuItem {
    id: item

    property bool markable: false
    property bool marked: false

    checkable: false
    implicitHeight: 30
    leftPadding: 8
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    Accessible.checked: marked
    arrow: null
    indicator: null

    background: Rectangle {
        radius: 6
        color: item.highlighted ? Theme.accentTint : "transparent"
    }
    contentItem: Row {
        spacing: 6

        Item {
            anchors.verticalCenter: parent.verticalCenter
            visible: item.markable
            width: 16
            height: label.implicitHeight

            SymbolImage {
                anchors.centerIn: parent
                visible: item.marked
                name: "checkmark"
                size: 12
                color: Theme.accentText
            }
        }
        Text {
            id: label

            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: item.enabled ? Theme.ink : Theme.inkFaint
        }
    }
}
