import QtQuick
import QtQuick.Layouts
import Velnor

// The discussion at the foot of the task detail: the title with the comment count, then a card
// with the server's summary, the comments (or an empty state), the @mention strip and the
// composer. Everything but the unsent message follows the store.
ColumnLayout {
    id: section

    property string taskId
    /// The discussion's state; its `comment` is the unsent message.
    readonly property DiscussionController controller: discussion

    spacing: 8

    DiscussionController {
        id: discussion

        store: Store
        taskId: section.taskId
    }

    RowLayout {
        Layout.fillWidth: true

        SectionLabel {
            text: qsTr("Discussion")
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            visible: discussion.count >= 1
            text: Number(discussion.count).toLocaleString(Qt.locale(), "f", 0)
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.Bold
            color: Theme.inkFaint
            rightPadding: 6
        }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight

        PorcelainCard {
            anchors.fill: parent
            radius: 20
        }
        ColumnLayout {
            id: body

            width: parent.width
            spacing: 0

            SummaryBubble {
                visible: discussion.showsSummary
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: 14
                Layout.bottomMargin: discussion.count === 0 ? 14 : 0
                summary: discussion.summary
                title: discussion.summaryTitle
                symbol: discussion.summarySymbol
            }
            ColumnLayout {
                visible: discussion.count > 0
                Layout.fillWidth: true
                Layout.margins: 14
                spacing: 14

                Repeater {
                    model: discussion.comments

                    CommentEntry {
                        Layout.fillWidth: true
                    }
                }
            }
            DiscussionEmptyState {
                visible: discussion.showsEmptyState
                Layout.fillWidth: true
                Layout.margins: 14
                text: discussion.emptyStateText
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.faded(Theme.ink, 0.06)
            }
            MentionSuggestions {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: shown ? 8 : 0
                text: discussion.comment
                onPicked: text => {
                    discussion.comment = text
                    composer.moveCursorToEnd()
                }
            }
            DiscussionComposer {
                id: composer

                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 10
                Layout.topMargin: 9
                Layout.bottomMargin: 9
                controller: discussion
            }
        }
    }
}
