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
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: label.y
        text: header.count
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.bold: true
        color: header.color
    }
}
