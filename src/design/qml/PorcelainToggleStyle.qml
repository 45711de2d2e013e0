import QtQuick
import QtQuick.Layouts
import Velnor

// A toggle row: its label, a flexible gap of at least 8 points, then the porcelain switch. The
// whole row takes clicks; the knob slides between the track's ends on the switch spring
// (response 0.22 s, damping fraction 0.85), and the track's fill, inner shadow and glow change
// within the same time.
PressStyle {
    id: control

    /// A custom leading view instead of `text`.
    property Component label: null

    readonly property bool on: checked
    readonly property color knobTop: Theme.dynamicColor(Theme.appearance, "#E9E8E5", "#FFFFFF")
    readonly property color knobBottom: Theme.dynamicColor(Theme.appearance, "#C9C7C2", "#EFF1F5")
    readonly property color offTrack: Theme.dynamicColor(Theme.appearance, "#2A2A31", "#E1E4EB")

    checkable: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.description: checked ? qsTr("On") : qsTr("Off")

    contentItem: RowLayout {
        spacing: 8

        Loader {
            Layout.alignment: Qt.AlignVCenter
            sourceComponent: control.label !== null ? control.label : textLabel
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        Item {
            id: track

            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 52
            implicitHeight: 32

            property real onness: control.on ? 1 : 0
            Behavior on onness {
                NumberAnimation {
                    duration: Motion.switchSettle
                    easing.type: Easing.OutCubic
                }
            }

            SoftShape {
                // The glow around the track when on.
                anchors.fill: parent
                anchors.margins: -extent
                radius: -1
                color: Theme.faded(Theme.accent, 0.25 * track.onness)
                blur: 6
                visible: track.onness > 0
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: control.offTrack
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                opacity: track.onness
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: Theme.accent
                    }
                    GradientStop {
                        position: 1
                        color: Theme.accentDeep
                    }
                }
            }
            SoftShape {
                anchors.fill: parent
                radius: -1
                color: Qt.rgba(0, 0, 0, 0.15 + 0.10 * track.onness)
                strokeWidth: 2
                blur: 1.5
                offsetY: 1
                clipToShape: true
            }
            Item {
                id: knob

                width: 26
                height: 26
                y: 3
                x: control.on ? track.width - width - 3 : 3
                Behavior on x {
                    SwitchSpring {}
                }

                SoftShape {
                    anchors.fill: parent
                    anchors.margins: -extent
                    radius: -1
                    color: Qt.rgba(0, 0, 0, 0.22)
                    blur: 2.5
                    offsetY: 2
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    gradient: Gradient {
                        GradientStop {
                            position: 0
                            color: control.knobTop
                        }
                        GradientStop {
                            position: 1
                            color: control.knobBottom
                        }
                    }
                }
            }
        }
    }

    Component {
        id: textLabel

        Text {
            text: control.text
            color: Theme.ink
            font.pixelSize: 13
        }
    }
}
