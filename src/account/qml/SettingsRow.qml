import QtQuick
import Velnor

// The frame of a row of the settings form: its content with the form's margins, and a hairline
// above it unless it is the first row shown on its card.
Item {
    id: row

    default property alias content: holder.data
    property real verticalPadding: 11

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(40, holder.childrenRect.height + 2 * verticalPadding)

    Rectangle {
        visible: row.y > 0
        x: 14
        width: parent.width - 14
        height: 1
        color: Theme.faded(Theme.ink, 0.06)
    }
    Item {
        id: holder

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        height: childrenRect.height
    }
}
