import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// One row of the notifications panel: a due task or a feed entry, drawn as its slice of the
// section's card. The first row of a section carries the section's title above the card, the last
// one the gap to the next section.
Item {
    id: row

    required property int index
    required property string section
    required property string sectionTitle
    required property bool firstInSection
    required property bool lastInSection
    required property string itemId
    required property string symbol
    required property string title
    required property string subtitle
    required property bool late
    required property string actor
    required property string headline
    required property string time
    required property string taskLine
    required property string bodyMarkup
    required property bool unread

    readonly property bool due: section === "due"
    readonly property real titleSpace: firstInSection ? sectionLabel.implicitHeight + 8 : 0
    readonly property real cardRadius: 20
    // The width of a feed row's text column, known before any layout runs (the card's margins, the
    // face's padding, the avatar, the unread dot and the two gaps): a wrapped headline measured at
    // it has its true height at once. A layout does not follow a height that changes with the
    // width it hands out, and the lines below would cover the headline's second line.
    readonly property real feedTextWidth: width - 36 - 28 - 32 - 8 - 2 * 12

    signal activated

    objectName: "panelRow_" + itemId
    implicitHeight: titleSpace + face.implicitHeight + (lastInSection ? 18 : 0)

    Text {
        id: sectionLabel

        objectName: "sectionTitle"
        visible: row.firstInSection
        x: 18 + 6
        text: row.sectionTitle
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: 0.6
        font.capitalization: Font.AllUppercase
        color: Theme.inkFaint
        Accessible.role: Accessible.Heading
    }

    // The card is one per section; each row shows its slice, so the rounded ends and the shadows
    // belong only to the section's first and last rows.
    Item {
        readonly property real shadowRoom: 12

        y: row.titleSpace - (row.firstInSection ? shadowRoom : 0)
        width: row.width
        height: face.height + (row.firstInSection ? shadowRoom : 0) + (row.lastInSection ? shadowRoom : 0)
        clip: true

        PorcelainCard {
            x: 18
            width: parent.width - 36
            y: row.firstInSection ? parent.shadowRoom : -row.cardRadius * 2
            height: face.height + (row.firstInSection ? 0 : row.cardRadius * 2)
                    + (row.lastInSection ? 0 : row.cardRadius * 2)
            radius: row.cardRadius
        }
    }

    PressStyle {
        id: face

        objectName: row.due ? "dueRow" : "feedRow"
        x: 18
        y: row.titleSpace
        width: row.width - 36
        implicitHeight: (row.due ? dueFace.implicitHeight : feedFace.implicitHeight) + (row.due ? 22 : 24)
        Accessible.name: row.due ? row.title : row.actor + " " + row.taskLine
        onClicked: row.activated()

        contentItem: Item {
            Rectangle {
                visible: !row.firstInSection
                x: 56
                width: parent.width - 56
                height: 1
                color: Theme.faded(Theme.ink, 0.06)
            }

            RowLayout {
                id: dueFace

                visible: row.due
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                IconTile {
                    objectName: "dueIcon"
                    symbol: row.symbol
                    size: 32
                    color: row.late ? Theme.late : "#FF9500"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                    Text {
                        objectName: "dueSubtitle"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: row.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                        color: row.late ? Theme.late : Theme.inkTertiary
                    }
                }
                SymbolImage {
                    name: "chevron.right"
                    size: 11
                    color: Theme.inkFaint
                }
            }

            RowLayout {
                id: feedFace

                visible: !row.due
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 12
                spacing: 12

                Avatar {
                    Layout.alignment: Qt.AlignTop
                    name: row.actor
                    size: 32
                }
                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    spacing: 3

                    // A long name or a long translation wraps: the headline is read whole, and the
                    // time stays on its first line.
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: Math.max(headlineText.implicitHeight,
                                                 timeText.visible ? timeText.y + timeText.implicitHeight : 0)

                        Text {
                            id: headlineText

                            objectName: "headline"
                            width: row.feedTextWidth - (timeText.visible ? timeText.width + 6 : 0)
                            // The actor's name comes escaped from the model; only the bold is markup.
                            text: row.headline
                            textFormat: Text.StyledText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: Theme.ink
                        }
                        Text {
                            id: timeText

                            objectName: "time"
                            anchors.right: parent.right
                            y: headlineText.baselineOffset - baselineOffset
                            visible: text.length > 0
                            text: row.time
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            font.pixelSize: 11
                            color: Theme.inkFaint
                        }
                    }
                    Text {
                        objectName: "taskLine"
                        Layout.fillWidth: true
                        text: row.taskLine
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.inkSecondary
                    }
                    // The preview: two lines at most, ending in an ellipsis when the comment goes
                    // on (styled text: rich text cannot elide). Laid out at the column's known
                    // width, as the headline is, so that its second line has its room at once.
                    Item {
                        Layout.fillWidth: true
                        visible: row.bodyMarkup.length > 0
                        implicitHeight: bodyLine.implicitHeight

                        Text {
                            id: bodyLine

                            objectName: "bodyLine"
                            width: row.feedTextWidth
                            text: row.bodyMarkup
                            textFormat: Text.StyledText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: Theme.inkTertiary
                            linkColor: Theme.accent
                            onLinkActivated: link => UrlOpener.openLink(link)

                            HoverHandler {
                                enabled: bodyLine.hoveredLink !== ""
                                cursorShape: Qt.PointingHandCursor
                            }
                        }
                    }
                }
                Rectangle {
                    objectName: "unreadDot"
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 5
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    color: Theme.accent
                    opacity: row.unread ? 1 : 0
                }
            }
        }
    }
}
