import QtQuick
import Velnor

// The @mention suggestion strip: while the served text ends in "@" and part of a name, the
// matching members as chips; a chip completes the name, and the text it gives back goes to
// `picked` for the field to take. Empty, it takes no room.
Item {
    id: strip

    objectName: "mentionStrip"
    property string text
    readonly property bool shown: controller.candidates.length > 0

    signal picked(string text)

    implicitHeight: shown ? chips.implicitHeight : 0
    implicitWidth: chips.implicitWidth
    clip: true
    opacity: shown ? 1 : 0

    Behavior on opacity {
        ContentSpring {}
    }
    Behavior on implicitHeight {
        ContentSpring {}
    }

    MentionSuggestionsController {
        id: controller

        store: Store
        text: strip.text
        onTextPicked: text => strip.picked(text)
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: chips.implicitWidth
        contentHeight: chips.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        // The strip rises from the bottom edge as it appears.
        contentY: strip.shown ? 0 : -chips.implicitHeight

        Row {
            id: chips

            spacing: 6

            Repeater {
                model: controller.candidates

                PressStyle {
                    id: chip

                    required property var modelData

                    objectName: "mentionChip"
                    Accessible.name: modelData.name
                    onClicked: controller.pick(modelData.id)

                    contentItem: Item {
                        implicitWidth: chipRow.implicitWidth + 14
                        implicitHeight: chipRow.implicitHeight + 8

                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: Theme.delegateTint
                        }
                        Row {
                            id: chipRow

                            x: 4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6

                            Avatar {
                                anchors.verticalCenter: parent.verticalCenter
                                name: chip.modelData.name
                                size: 20
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.name
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                        }
                    }
                }
            }
        }
    }
    SidewaysWheel {
        anchors.fill: flick
        flickable: flick
    }
}
