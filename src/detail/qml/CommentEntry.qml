import QtQuick
import QtQuick.Layouts
import Velnor

// One comment of a discussion: the author's badge, then the author and the time above the body.
// The body's height follows its text; it is never cut.
RowLayout {
    id: entry

    required property string author
    required property string badgeName
    required property bool mine
    required property string timeText
    required property string bodyMarkup

    spacing: 10

    Avatar {
        Layout.alignment: Qt.AlignTop
        name: entry.badgeName
        size: 28
        mine: entry.mine
    }
    // A plain column: a layout would keep the rich text at a height it had at a narrower width.
    Column {
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        spacing: 3

        Row {
            spacing: 6

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.author
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.timeText !== ""
                text: entry.timeText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.inkFaint
            }
        }
        MentionText {
            objectName: "commentBody"
            width: parent.width
            markup: entry.bodyMarkup
        }
    }
}
