import QtQuick
import Velnor

// What lies behind a piece of glass, blurred, as the platform's glass shows it: a live copy of the
// region of `backdrop` under this item, blurred and cut to the glass's rounded shape. Put it under
// the glass (GlassShape) and its tint. The copy covers only that region and the margin the blur
// reaches into, and it is drawn and blurred at a quarter of its size, so a list scrolling behind
// the glass costs two small passes and one cheap full-size one more per frame. Where shaders do
// not run (the software renderer) it draws nothing and `live` is false: the glass's owner then
// keeps its tint opaque enough to read on.
Item {
    id: blur

    /// What the glass floats over. It must not hold the glass itself.
    property Item backdrop: null
    /// Corner radius; negative for a capsule.
    property real radius: -1
    /// Whether the blur is drawn.
    readonly property bool live: backdrop !== null && GraphicsInfo.api !== GraphicsInfo.Software
                                 && GraphicsInfo.api !== GraphicsInfo.Unknown

    /// How far past the glass the blur reads, in points.
    readonly property real margin: 16
    /// The copy is drawn at 1/scaleDown of its size: the blur needs no more detail.
    readonly property real scaleDown: 4

    // The translations on the way from `item` up to the window (the bars slide in and out by
    // one), gathered once: a binding cannot follow an item's list of transforms, and no item
    // here changes its list.
    function translationsAbove(item) {
        const found = []
        for (let step = item; step; step = step.parent) {
            const transforms = step.transform
            for (let i = 0; i < transforms.length; ++i) {
                if (transforms[i].x !== undefined && transforms[i].y !== undefined)
                    found.push(transforms[i])
            }
        }
        return found
    }
    // Where `item`'s origin lies in the window, read so that a binding follows every move: the x
    // and y of each ancestor and of the `translations` above it. Scaling and rotating ancestors
    // are not expected here.
    function windowOrigin(item, translations) {
        let x = 0
        let y = 0
        for (let step = item; step; step = step.parent) {
            x += step.x
            y += step.y
        }
        for (const translation of translations) {
            x += translation.x
            y += translation.y
        }
        return Qt.point(x, y)
    }

    Loader {
        anchors.fill: parent
        active: blur.live

        sourceComponent: Item {
            ShaderEffectSource {
                id: region

                property var glassTranslations: []
                property var backdropTranslations: []
                readonly property point origin: {
                    const glass = blur.windowOrigin(blur, glassTranslations)
                    const under = blur.windowOrigin(blur.backdrop, backdropTranslations)
                    return Qt.point(glass.x - under.x, glass.y - under.y)
                }

                sourceItem: blur.backdrop
                sourceRect: Qt.rect(origin.x - blur.margin, origin.y - blur.margin, blur.width + 2 * blur.margin,
                                    blur.height + 2 * blur.margin)
                textureSize: Qt.size(Math.max(1, Math.ceil(sourceRect.width / blur.scaleDown)),
                                     Math.max(1, Math.ceil(sourceRect.height / blur.scaleDown)))
                live: true
                hideSource: false
                smooth: true
                visible: false

                function gatherTranslations() {
                    glassTranslations = blur.translationsAbove(blur)
                    backdropTranslations = blur.translationsAbove(blur.backdrop)
                }

                Component.onCompleted: gatherTranslations()
                Connections {
                    target: blur

                    function onBackdropChanged() {
                        region.gatherTranslations()
                    }
                }
            }
            // The blur, drawn at the small size of the copy: the full-size pass below only
            // stretches it and cuts it to shape.
            ShaderEffect {
                id: blurPass

                readonly property var source: region
                readonly property point texel: Qt.point(1 / region.textureSize.width, 1 / region.textureSize.height)

                width: region.textureSize.width
                height: region.textureSize.height
                fragmentShader: "qrc:/qt/qml/Velnor/shaders/glassblur.frag.qsb"
            }
            ShaderEffectSource {
                id: blurred

                sourceItem: blurPass
                textureSize: region.textureSize
                hideSource: true
                smooth: true
                visible: false
            }
            ShaderEffect {
                readonly property var source: blurred
                readonly property size itemSize: Qt.size(width, height)
                readonly property real margin: blur.margin
                readonly property real cornerRadius: blur.radius < 0 ? Math.min(width, height) / 2 : blur.radius

                anchors.fill: parent
                fragmentShader: "qrc:/qt/qml/Velnor/shaders/glasscut.frag.qsb"
            }
        }
    }
}
