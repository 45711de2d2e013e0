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
    /// How far the shadows reach beyond the card on every side.
    readonly property real shadowExtent: shadow.extent

    SoftShape {
        id: shadow
        // Both shadows in one picture. The card is opaque: the wide shadow is left out under it,
        // and the tight one shows only through the card's border and edge.
        anchors.fill: parent
        anchors.margins: -extent
        radius: card.radius
        color: Theme.faded(Theme.shadowTone, 0.08)
        blur: 6
        offsetY: 4
        knockout: true
        contactColor: Theme.faded(Theme.shadowTone, 0.05)
        contactBlur: 1.5
        contactOffsetY: 1
    }
    SoftShape {
        // The face as a picture stretched across: a rounded rectangle is cut into many thin
        // slivers along its corners, which cost a software rasteriser far more than their area.
        // The highlight along its top is part of the picture.
        objectName: "cardFace"
        anchors.fill: parent
        anchors.margins: -extent
        radius: card.radius
        color: card.gradientColors[0]
        bottomColor: card.gradientColors[1]
        borderColor: Theme.hairline
        highlightColor: Theme.cardHighlight
    }
}
