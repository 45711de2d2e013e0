import QtQuick
import Velnor

// The round button at the end of a task row that opens the message the task was made from.
PressStyle {
    id: button

    /// The task's `Origin`.
    property var origin

    readonly property color tint: OriginActions.tint(origin, Theme.appearance)

    implicitWidth: 40
    implicitHeight: 40
    Accessible.name: OriginActions.openLabel(origin)
    onClicked: OriginActions.open(origin)

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.raised
            border.width: 1
            border.color: Theme.faded(button.tint, 0.18)
        }
        SymbolImage {
            anchors.centerIn: parent
            name: "arrow.up.right"
            size: 14
            color: button.tint
        }
    }
}
