import QtQuick
import Velnor

// The glass under circular and pill-shaped controls, in two recipes: neutral (secondary controls)
// and accent (the one primary action of a bar or sheet; its content draws in `foreground`).
// Qt 6.4 has no live backdrop-blur material, so glass is a translucent tinted fill with a
// hairline, a top sheen and a soft shadow. Size it to the content and put it behind it.
Item {
    id: glass

    /// Corner radius; negative for a circle or capsule.
    property real radius: -1
    property bool accent: false
    /// The colour of glyphs and text drawn on this glass.
    readonly property color foreground: accent ? Theme.surface : Theme.inkSecondary

    readonly property real cornerRadius: radius < 0 ? Math.min(width, height) / 2 : radius

    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: glass.radius
        color: glass.accent ? Theme.faded(Theme.accent, 0.22) : Theme.faded(Theme.shadowTone, Theme.dark ? 0.45 : 0.12)
        blur: glass.accent ? 10 : 2.5
        offsetY: glass.accent ? 6 : 1
        // A shadow seen through a translucent neutral fill would grey it.
        knockout: !glass.accent
    }
    Rectangle {
        anchors.fill: parent
        radius: glass.cornerRadius
        color: glass.accent ? Theme.faded(Theme.accent, 0.7) : Theme.glassTint
        border.width: glass.accent ? 0 : 1
        border.color: Theme.hairline
    }
    SoftShape {
        // The sheen along the upper rim.
        anchors.fill: parent
        radius: glass.radius
        color: Qt.rgba(1, 1, 1, glass.accent ? 0.35 : (Theme.dark ? 0.10 : 0.7))
        strokeWidth: 1.5
        clipToShape: true
        fadeToCentre: true
    }
}
