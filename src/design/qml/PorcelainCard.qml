import QtQuick
import Velnor

// The raised card: a vertical gradient of its colour family, a hairline border, a highlight
// along the top that fades out by half height, and two soft shadows. Put it behind the content,
// filling it; it never changes the content's size.
Item {
    id: card

    property real radius: 20
    /// Picks the warm family when no tint is given.
    property bool warm: false
    /// Theme.Plain, Theme.Warm or Theme.Cool; undefined defers to `warm`.
    property var tint: undefined

    readonly property var gradientColors: Theme.cardGradient(Theme.appearance, warm, tint)

    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: card.radius
        color: Theme.faded(Theme.shadowTone, 0.08)
        blur: 6
        offsetY: 4
        // The card is opaque: this wide shadow never shows under it, so it is left out and not
        // drawn (the tight one below keeps the card's edge as it is).
        knockout: true
    }
    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: card.radius
        color: Theme.faded(Theme.shadowTone, 0.05)
        blur: 1.5
        offsetY: 1
    }
    Rectangle {
        anchors.fill: parent
        radius: Math.min(card.radius, Math.min(width, height) / 2)
        border.width: 1
        border.color: Theme.hairline
        gradient: Gradient {
            GradientStop {
                position: 0
                color: card.gradientColors[0]
            }
            GradientStop {
                position: 1
                color: card.gradientColors[1]
            }
        }
    }
    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: card.radius
        color: Theme.cardHighlight
        strokeWidth: 1
        fadeToCentre: true
    }
}
