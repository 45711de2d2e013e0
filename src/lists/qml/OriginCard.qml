import QtQuick
import QtQuick.Layouts
import Velnor

// The card of the message a task was made from: the sender, the subject and date, and a wide
// button that opens the message where it belongs.
PorcelainCard {
    id: card

    /// The task's `Origin`.
    property var origin

    readonly property color tint: OriginActions.tint(origin, Theme.appearance)
    readonly property var detail: OriginActions.detailLine(origin)

    radius: 20
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 28

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        RowLayout {
            spacing: 12

            IconTile {
                symbol: card.origin && card.origin.provider === 1 ? "number" : "envelope.fill"
                color: card.tint
                size: 36
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    Layout.fillWidth: true
                    text: card.origin ? card.origin.from : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                RowLayout {
                    objectName: "originDetail"
                    Layout.fillWidth: true
                    spacing: 5
                    visible: card.detail.length > 0

                    Repeater {
                        model: card.detail

                        delegate: Text {
                            required property string modelData
                            required property int index

                            Layout.fillWidth: index === 0 && card.detail.length > 1
                            text: modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 13
                            color: Theme.inkTertiary
                        }
                    }
                }
            }
        }
        PressStyle {
            objectName: "originOpen"
            Layout.fillWidth: true
            Accessible.name: label.text
            onClicked: OriginActions.open(card.origin)

            contentItem: AccentGlassCapsule {
                implicitHeight: 42

                Row {
                    anchors.centerIn: parent
                    spacing: 6

                    Text {
                        id: label

                        text: OriginActions.openLabel(card.origin)
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.surface
                    }
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.up.right"
                        size: 14
                        color: Theme.surface
                    }
                }
            }
        }
    }
}
