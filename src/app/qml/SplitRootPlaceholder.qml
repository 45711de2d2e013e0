import QtQuick
import Velnor

// Holds the place of a view of another part of the application, named after it, until that view
// exists. It shows the view's name and the arguments it would be built with, and does nothing.
Item {
    id: placeholder

    property string viewName
    /// The arguments the view is built with, one line.
    property string detail
    property real radius: 12

    objectName: viewName
    Accessible.role: Accessible.Pane
    Accessible.name: viewName

    Rectangle {
        anchors.fill: parent
        anchors.margins: 10
        radius: placeholder.radius
        color: Theme.faded(Theme.ink, 0.025)
        border.width: 1
        border.color: Theme.faded(Theme.ink, 0.09)
    }
    Column {
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 40)
        spacing: 4

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: placeholder.viewName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: "monospace"
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.inkTertiary
        }
        Text {
            width: parent.width
            visible: placeholder.detail.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: placeholder.detail
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: "monospace"
            font.pixelSize: 10
            color: Theme.inkFaint
        }
    }
}
