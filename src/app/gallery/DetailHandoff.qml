import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velnor

// The assistant's mark at three sizes and on an "Ask Claude" capsule, and the person badges of
// the discussion: the user's own, another member's, an unknown author's and an empty name.
Window {
    width: 760
    height: 420
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — hand-off and badges"

    CanvasBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 28

        SectionLabel {
            text: "Assistant mark"
        }
        RowLayout {
            spacing: 28

            ClaudeMark {
                size: 19
            }
            ClaudeMark {
                size: 38
            }
            ClaudeMark {
                size: 76
            }
            PressStyle {
                contentItem: Item {
                    implicitWidth: askRow.implicitWidth + 28
                    implicitHeight: 40

                    GlassCapsule {
                        anchors.fill: parent
                    }
                    Row {
                        id: askRow

                        anchors.centerIn: parent
                        spacing: 8

                        ClaudeMark {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 17
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Ask Claude"
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.inkSecondary
                        }
                    }
                }
            }
        }
        SectionLabel {
            text: "Badges"
        }
        RowLayout {
            spacing: 20

            Avatar {
                name: "Maren Okafor"
                mine: true
                size: 28
            }
            Avatar {
                name: "Tobias Lind"
                size: 28
            }
            Avatar {
                name: "Élodie"
                size: 40
            }
            Avatar {
                name: "?"
                size: 28
            }
            Avatar {
                name: ""
                size: 20
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
