import QtQuick
import Velnor

// The list pane of the main window: the chosen list's task titles, in list order, under the list
// header. It stands in for the task list until that view exists: a click opens the task in the
// inspector (and closes it when it is the one shown).
ListView {
    id: pane

    required property SplitRootState windowState
    /// Room kept free above the first row and below the last, for the header and the bottom bar.
    property real topInset: 6
    property real bottomInset: 90

    objectName: "listPane"
    clip: true
    topMargin: topInset
    bottomMargin: bottomInset
    boundsBehavior: Flickable.StopAtBounds
    model: TaskListModel {
        store: Store
        filter: pane.windowState.filter
    }
    Accessible.role: Accessible.List

    delegate: Item {
        id: taskRow

        required property string taskId
        required property string title
        required property bool done

        readonly property bool selected: pane.windowState.selection === taskId

        width: ListView.view.width
        height: 40
        Accessible.role: Accessible.ListItem
        Accessible.name: title

        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            radius: 8
            color: taskRow.selected ? Theme.faded(Theme.accent, 0.09)
                                    : hover.hovered ? Theme.faded(Theme.ink, 0.035) : "transparent"
        }
        Text {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            text: taskRow.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 14
            color: taskRow.done ? Theme.inkTertiary : Theme.ink
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            height: 1
            color: Theme.hairline
        }
        HoverHandler {
            id: hover
        }
        TapHandler {
            onTapped: pane.windowState.openTask(taskRow.taskId)
        }
    }
}
