import QtQuick
import QtQuick.Shapes
import Velnor

// The square face of a link: its preview image over a gradient of its network, with the first
// letter of its source while no image shows, so a link without an image still has a face.
Item {
    id: thumbnail

    /// A LinkPreview (or any object with kind, siteName and imageUrl).
    property var link
    /// Side of the square in points.
    property real size: 52

    readonly property string kind: link && link.kind ? link.kind : ""
    readonly property string source: LinkFace.displaySource(kind, link && link.siteName ? link.siteName : "")
    readonly property url imageUrl: LinkFace.imageUrl(link ? link.imageUrl : undefined)
    readonly property var stops: LinkFace.fallbackGradient(kind)
    readonly property real cornerRadius: size * 0.25

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    SoftShape {
        anchors.fill: parent
        anchors.margins: -extent
        radius: thumbnail.cornerRadius
        color: Qt.rgba(0, 0, 0, 0.16)
        blur: 6
        offsetY: 5
    }
    Shape {
        anchors.fill: parent

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: thumbnail.width
                y2: thumbnail.height

                GradientStop {
                    position: 0
                    color: thumbnail.stops[0]
                }
                GradientStop {
                    position: thumbnail.stops.length > 2 ? 0.5 : 1
                    color: thumbnail.stops[1]
                }
                GradientStop {
                    position: 1
                    color: thumbnail.stops[thumbnail.stops.length - 1]
                }
            }
            PathSvg {
                readonly property real w: thumbnail.width
                readonly property real h: thumbnail.height
                readonly property real r: Math.min(thumbnail.cornerRadius, w / 2, h / 2)

                path: `M ${r} 0 H ${w - r} A ${r} ${r} 0 0 1 ${w} ${r} V ${h - r} A ${r} ${r} 0 0 1 ${w - r} ${h} H ${r} A ${r} ${r} 0 0 1 0 ${h - r} V ${r} A ${r} ${r} 0 0 1 ${r} 0 Z`
            }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: !image.loaded
        text: LinkFace.initial(thumbnail.source)
        textFormat: Text.PlainText
        font.pixelSize: Math.round(thumbnail.size * 0.4)
        font.bold: true
        color: "white"
    }
    RemoteImage {
        id: image

        anchors.fill: parent
        url: thumbnail.imageUrl
        maxPixels: 360
        fillMode: RemoteImage.Fill
        radius: thumbnail.cornerRadius
    }
}
