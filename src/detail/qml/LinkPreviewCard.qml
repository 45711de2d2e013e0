import QtQuick
import QtQuick.Layouts
import Velnor

// The unfurled link of a task: its thumbnail, title, summary (the server's summary of the task
// when there is one) and site. A click opens the page; only web pages open.
PressStyle {
    id: card

    required property TaskDetailController controller
    readonly property var link: controller.link

    objectName: "linkPreviewCard"
    Accessible.name: link ? link.title : ""
    onClicked: card.controller.openLinkCard()

    contentItem: Item {
        implicitHeight: row.implicitHeight + 24
        implicitWidth: row.implicitWidth + 24

        PorcelainCard {
            anchors.fill: parent
            radius: 20
        }
        RowLayout {
            id: row

            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            LinkThumbnail {
                link: card.link
                size: 60
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                Text {
                    Layout.fillWidth: true
                    text: card.link ? card.link.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Text {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: card.controller.linkSummary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: Theme.inkTertiary
                }
                RowLayout {
                    spacing: 4

                    Text {
                        text: card.link ? card.link.siteName : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.inkFaint
                    }
                    SymbolImage {
                        name: "arrow.up.right"
                        size: 10
                        color: Theme.inkFaint
                    }
                }
            }
        }
    }
}
