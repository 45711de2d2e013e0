import QtQuick
import QtQuick.Layouts
import Velnor

// The morning brief at the head of Today: its headline and the day's counts on a warm card;
// a click opens the full brief. Absent while there is no brief.
Item {
    id: card

    /// A brief as JSON text shown instead of the server's (gallery previews); empty to fetch.
    property string preview

    implicitHeight: controller.shown ? button.implicitHeight : 0
    visible: controller.shown

    BriefCardController {
        id: controller
    }
    // Each appearance of the card fetches again.
    Component.onCompleted: preview.length > 0 ? controller.present(preview) : controller.load()
    onPreviewChanged: if (preview.length > 0) controller.present(preview)

    PressStyle {
        id: button

        width: card.width
        Accessible.name: controller.headline
        onClicked: Router.showBrief = true

        contentItem: Item {
            implicitHeight: content.implicitHeight + 28

            PorcelainCard {
                anchors.fill: parent
                radius: 20
                tint: Theme.Warm
            }
            RowLayout {
                id: content

                x: 14
                y: 14
                width: parent.width - 28
                spacing: 12

                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: 17
                    color: Theme.soonTint

                    SymbolImage {
                        anchors.centerIn: parent
                        name: "sun.horizon.fill"
                        size: 16
                        color: Theme.flag
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4

                    Text {
                        text: qsTr("Your day")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        font.letterSpacing: 0.6
                        font.capitalization: Font.AllUppercase
                        color: Theme.inkFaint
                    }
                    Text {
                        objectName: "briefHeadline"
                        Layout.fillWidth: true
                        text: controller.headline
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                    Row {
                        spacing: 10

                        BriefCount { symbol: "calendar"; count: controller.meetings }
                        BriefCount { symbol: "scope"; count: controller.focus }
                        BriefCount {
                            symbol: "exclamationmark.circle"
                            count: controller.late
                            visible: count !== 0
                            color: Theme.late
                        }
                        BriefCount { symbol: "tray"; count: controller.inbox; visible: count >= 1 }
                    }
                }
                SymbolImage {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 10
                    name: "chevron.right"
                    size: 11
                    color: Theme.inkFaint
                }
            }
        }
    }

    component BriefCount: Row {
        property string symbol
        property int count
        property color color: Theme.inkTertiary

        spacing: 4

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: parent.symbol
            size: 12
            color: parent.color
        }
        Text {
            text: parent.count
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: parent.color
        }
    }
}
