import QtQuick
import QtQuick.Layouts
import Velnor

// The segmented picker: one segment per option in a well, the chosen one on a raised pill.
// Choosing a segment writes `selection` (and reports it through `activated`) on the content
// spring. A selection that is none of the options shows no pill.
Item {
    id: picker

    property var options: []
    property var selection
    /// The text shown for an option.
    property var label: option => String(option)
    /// A colour for a 6-point dot before an option's text, or null for none.
    property var dot: null
    property real pixelSize: 13

    readonly property bool dotted: typeof dot === "function"

    signal activated(var option)

    function select(option) {
        selection = option
        activated(option)
    }

    // Every segment is as wide as the widest label would like, so that they share the track equally.
    readonly property real segmentWidth: {
        let widest = 0
        for (let i = 0; i < options.length; ++i)
            widest = Math.max(widest, metrics.advanceWidth(label(options[i])))
        return Math.ceil(widest) + 24 + (dotted ? 10 : 0)
    }

    implicitWidth: options.length * segmentWidth + Math.max(0, options.length - 1) * 3 + 6
    implicitHeight: row.implicitHeight + 6

    FontMetrics {
        id: metrics

        font.pixelSize: picker.pixelSize
        font.weight: Font.DemiBold
    }

    Well {
        anchors.fill: parent
        radius: 16
    }
    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 3
        spacing: 3

        Repeater {
            model: picker.options

            PressStyle {
                id: segment

                required property var modelData
                readonly property bool selected: modelData === picker.selection

                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: picker.segmentWidth
                Layout.minimumWidth: 36
                Accessible.name: title.text
                Accessible.selected: selected
                onClicked: picker.select(modelData)

                contentItem: Item {
                    implicitWidth: title.implicitWidth + 24
                    implicitHeight: title.implicitHeight + 12

                    Item {
                        id: pill

                        anchors.fill: parent
                        opacity: segment.selected ? 1 : 0
                        visible: opacity > 0.001
                        Behavior on opacity {
                            ContentSpring {}
                        }

                        SoftShape {
                            anchors.fill: parent
                            anchors.margins: -extent
                            radius: 13
                            color: Qt.rgba(0, 0, 0, 0.12)
                            blur: 3
                            offsetY: 2
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 13
                            gradient: Gradient {
                                GradientStop {
                                    position: 0
                                    color: Theme.raised
                                }
                                GradientStop {
                                    position: 1
                                    color: Theme.segmentTrack
                                }
                            }
                        }
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 4

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: picker.dotted
                            width: 6
                            height: 6
                            radius: 3
                            color: picker.dotted ? picker.dot(segment.modelData) : "transparent"
                        }
                        Text {
                            id: title

                            // A dotted label gives up some of its margins before it shrinks.
                            width: Math.min(implicitWidth, segment.width - (picker.dotted ? 22 : 24))
                            height: segment.height - 12
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: picker.label(segment.modelData)
                            maximumLineCount: 1
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            // Shrinks down to 80 % of its size before it is cut.
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: Math.round(picker.pixelSize * 0.8)
                            font.pixelSize: picker.pixelSize
                            font.weight: segment.selected ? Font.DemiBold : Font.Normal
                            color: segment.selected ? Theme.ink : Theme.inkTertiary
                        }
                    }
                }
            }
        }
    }
}
