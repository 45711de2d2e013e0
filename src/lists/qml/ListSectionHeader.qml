import QtQuick
import Velnor

// A section's header row in the task list: its title in small bold capitals and its count, in
// the section's colour. It scrolls with the tasks.
Item {
    id: header

    property string title
    property int count: 0
    property color color: Theme.inkFaint
    /// Extra room above, when a section stands over this one.
    property real extraTop: 0

    implicitHeight: extraTop + 8 + label.implicitHeight + 6
    Accessible.role: Accessible.Heading
    Accessible.name: title

    Text {
        id: label

        x: 6
        y: header.extraTop + 8
        text: header.title
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.bold: true
        font.letterSpacing: 0.9
        font.capitalization: Font.AllUppercase
        color: header.color
    }
    Row {
        // Each digit in a cell as wide as the widest digit, whatever the font's own digits are:
        // a count keeps its width while it changes, like tabular figures.
        objectName: "count"
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: label.y
        spacing: 0.9
        Accessible.role: Accessible.StaticText
        Accessible.name: digits.text

        Repeater {
            model: digits.text.length

            Text {
                required property int index

                width: digits.cellWidth
                horizontalAlignment: Text.AlignHCenter
                text: digits.text.charAt(index)
                textFormat: Text.PlainText
                font: digits.font
                color: header.color
            }
        }
    }
    FontMetrics {
        id: digits

        readonly property string text: header.count.toString()
        readonly property real cellWidth: Math.max(advanceWidth("0"), advanceWidth("1"), advanceWidth("2"),
                                                   advanceWidth("3"), advanceWidth("4"), advanceWidth("5"),
                                                   advanceWidth("6"), advanceWidth("7"), advanceWidth("8"),
                                                   advanceWidth("9"))

        font.pixelSize: 11
        font.bold: true
    }
}
