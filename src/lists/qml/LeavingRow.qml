import QtQuick
import Velnor

// What a row of the list pane looked like when the list let go of it on screen: drawn where the
// row was, under the rows that close up over it, it fades and goes. The view forgets the row at
// once, so it never lays out a row that is no longer in the list: a view that keeps such rows in
// its layout until they have faded (delayRemove) can lose track of where the rows after them
// stand, and then adds and drops the same rows at the bottom of the viewport without end.
Item {
    id: leaving

    /// `ShownListModel.TaskRow`, or a header kind.
    property int kind: ShownListModel.TaskRow
    /// The row's values when it left, copied: the row item they came from shows another row now.
    property string taskId
    property string title
    property bool done: false
    property bool important: false
    property string area
    property bool hasLink: false
    property var link
    property var origin
    property var preview: ({})
    property var chips: []
    property bool chipsLine: false
    property bool selected: false
    property var picking: undefined
    /// Where a swipe had moved the card.
    property real cardX: 0
    property string headerTitle
    property int headerCount: 0
    property bool headerPadded: false

    objectName: "leavingRow"
    // Under the list's rows (at 1), which close up over it.
    z: 0
    height: content.item ? content.item.implicitHeight : 0
    enabled: false
    Accessible.ignored: true

    Loader {
        id: content

        x: leaving.kind === ShownListModel.TaskRow ? leaving.cardX : 0
        width: leaving.width
        sourceComponent: leaving.kind === ShownListModel.TaskRow ? taskComponent : headerComponent
    }
    Component {
        id: taskComponent

        TaskRow {
            taskId: leaving.taskId
            title: leaving.title
            done: leaving.done
            important: leaving.important
            area: leaving.area
            hasLink: leaving.hasLink
            link: leaving.link
            origin: leaving.origin
            preview: leaving.preview
            chips: leaving.chips
            chipsLine: leaving.chipsLine
            selected: leaving.selected
            picking: leaving.picking
        }
    }
    Component {
        id: headerComponent

        ListSectionHeader {
            title: leaving.headerTitle
            count: leaving.headerCount
            color: leaving.kind === ShownListModel.LateHeaderRow ? Theme.late : Theme.inkFaint
            extraTop: leaving.headerPadded ? 8 : 0
        }
    }

    ContentSpring {
        target: leaving
        property: "opacity"
        to: 0
        running: true
        onFinished: leaving.destroy()
    }
}
