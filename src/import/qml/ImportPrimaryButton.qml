import QtQuick
import QtQuick.Layouts
import Velnor

// The import sheet's main action: its label on the accent glass capsule, full width, with the
// accent's soft shadow below. Disabled, it fades to 40 %.
PressStyle {
    id: button

    Layout.fillWidth: true
    implicitHeight: 50
    opacity: enabled ? 1 : 0.4
    Accessible.name: text

    contentItem: Item {
        SoftShape {
            anchors.fill: parent
            anchors.margins: -extent
            radius: -1
            color: Theme.faded(Theme.accent, 0.22)
            blur: 10
            offsetY: 6
        }
        AccentGlassCapsule {
            anchors.fill: parent
        }
        Text {
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, implicitWidth)
            text: button.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.surface
        }
    }
}
