import QtQuick
import Velnor

// A system symbol ("sun.max", "xmark", ...) drawn as a glyph of the icon font and tinted by
// `color`. A change of `name` plays the replace effect as a short cross-fade. A name without a
// glyph gets a drawn stand-in (a rounded square), so a missing icon never leaves a hole.
Item {
    id: root

    property string name
    property color color: Theme.ink
    /// The size the symbol is set at, like a font size in points.
    property real size: 13

    // Material glyphs fill about 20 of their 24 units and are drawn light; 1.25 brings them to the
    // optical size of a symbol set at `size`.
    readonly property real glyphPixels: size * 1.25
    readonly property real slashLength: glyphPixels * 0.95
    readonly property real slashWidth: Math.max(1.5, size * 0.12)

    property string _shown: name
    property string _previous: ""

    implicitWidth: glyphPixels
    implicitHeight: glyphPixels
    Accessible.ignored: true

    onNameChanged: {
        if (name === _shown)
            return
        _previous = _shown
        _shown = name
        replace.restart()
    }

    /// Shows the current symbol at once. The replace effect is for a change on an item that stays;
    /// a list delegate reused for another row calls this, or it would fade in while it scrolls.
    function settle() {
        replace.complete()
    }

    // The glyph alone, in most cases: a symbol is drawn in lists of thousands of rows.
    component Glyph: Text {
        id: glyph

        property string symbol
        readonly property bool standIn: symbol.length > 0 && text.length === 0

        anchors.centerIn: parent
        text: Symbols.glyph(symbol)
        font.family: Symbols.fontFamily
        font.pixelSize: Math.round(root.glyphPixels)
        color: root.color
        textFormat: Text.PlainText
        renderType: Text.QtRendering

        // The font has no crossed-out form of some glyphs: the stroke is drawn over them, with a
        // clear band cut out on each side so that it shows over a filled glyph of its own colour.
        // The software renderer runs no shader: there the stroke is laid over the glyph alone.
        readonly property bool slashed: text.length > 0 && Symbols.slashed(symbol)
        readonly property bool cuts: slashed && GraphicsInfo.api !== GraphicsInfo.Software
        layer.enabled: cuts
        layer.effect: ShaderEffect {
            readonly property color strokeColor: root.color
            readonly property size size: Qt.size(width, height)
            readonly property real halfWidth: root.slashWidth / 2
            readonly property real gap: Math.max(1, root.size * 0.08)
            readonly property real halfLength: root.slashLength / 2
            fragmentShader: "qrc:/qt/qml/Velnor/shaders/slash.frag.qsb"
        }

        Loader {
            anchors.centerIn: parent
            active: glyph.standIn || (glyph.slashed && !glyph.cuts)
            sourceComponent: glyph.standIn ? standInShape : slash
        }
    }
    Component {
        id: standInShape

        Rectangle {
            width: root.glyphPixels * 0.62
            height: width
            radius: width * 0.25
            color: "transparent"
            border.color: root.color
            border.width: Math.max(1, root.size * 0.1)

            Rectangle {
                anchors.centerIn: parent
                width: parent.width * 0.28
                height: width
                radius: width / 2
                color: root.color
            }
        }
    }
    Component {
        id: slash

        Rectangle {
            width: root.slashLength
            height: root.slashWidth
            radius: height / 2
            rotation: 45
            color: root.color
        }
    }

    Loader {
        id: previousGlyph

        objectName: "previousGlyph"
        // Only while the replace effect plays.
        anchors.fill: parent
        active: replace.running
        opacity: 0
        sourceComponent: Glyph {
            symbol: root._previous
        }
    }
    Glyph {
        id: currentGlyph
        symbol: root._shown
    }

    ParallelAnimation {
        id: replace

        NumberAnimation {
            target: currentGlyph
            property: "opacity"
            from: 0
            to: 1
            duration: 180
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: previousGlyph
            property: "opacity"
            from: 1
            to: 0
            duration: 180
            easing.type: Easing.OutCubic
        }
    }
}
