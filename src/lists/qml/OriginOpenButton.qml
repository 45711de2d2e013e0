import QtQuick
import Velnor

// The round button at the end of a row whose task came from an e-mail or a Slack message: an
// arrow in the provider's colour on a raised disc with a faint ring of the same colour.
PressStyle {
    id: button

    /// The task's `Origin`.
    property var origin

    readonly property color tint: origin ? OriginActions.tint(origin, Theme.appearance) : Theme.accent

    Accessible.name: origin ? OriginActions.openLabel(origin) : ""
    onClicked: if (origin) OriginActions.open(origin)

    contentItem: Item {
        implicitWidth: 40
        implicitHeight: 40

        SoftShape {
            anchors.fill: parent
            anchors.margins: -extent
            radius: -1
            color: Qt.rgba(0, 0, 0, 0.08)
            blur: 3
            offsetY: 2
        }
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
