import QtQuick
import Velnor

// The list pane of the main window: the chosen list's tasks, searched and refined, with the Late
// section and the rest under header rows, the brief card first on Today, and the list's empty
// state over it when no task is left. Rows come from one C++ model; a click picks or opens
// through it, so the view keeps no selection logic of its own.
ListView {
    id: pane

    required property SplitRootState windowState
    /// Room kept free above the first row and below the last, for the header and the bottom bar.
    property real topInset: 6
    property real bottomInset: 90
    /// A brief as JSON text for the brief card instead of the server's (gallery previews).
    property string briefPreview

    /// A row asked for the task's context menu at `point` (in the row).
    signal contextMenuRequested(string taskId, Item row, point point)
    /// A row's origin button was clicked.
    signal originOpenRequested(string taskId, var origin)

    /// The row whose swipe buttons are open: one at a time.
    property SwipeController openSwipe: null
    readonly property bool swipeOpen: openSwipe !== null && openSwipe.offset !== 0

    function swipeOpened(swipe) {
        if (openSwipe && openSwipe !== swipe)
            openSwipe.close();
        openSwipe = swipe;
    }
    /// Closes a row left open by a swipe; returns whether there was one.
    function closeSwipe() {
        if (!openSwipe || openSwipe.offset === 0)
            return false;
        openSwipe.close();
        return true;
    }
    /// The row of the task among the rows shown now, or null. Rows in the pool and rows on
    /// their way out still name their last task.
    function rowOf(taskId) {
        const items = pane.contentItem.children;
        for (let i = 0; i < items.length; ++i) {
            const item = items[i];
            if (item.kind === ShownListModel.TaskRow && item.taskId === taskId && item.visible && !item.leaving)
                return item;
        }
        return null;
    }
    /// Asks for the task menu of the selected task, at its row when it is on screen.
    function requestMenuOnSelection() {
        if (!windowState.hasSelection)
            return;
        const id = windowState.selection;
        const slot = rowOf(id);
        const top = slot ? slot.mapToItem(pane, 0, 0).y : -1;
        if (slot && top >= 0 && top < pane.height) {
            const row = slot.loaded.row;
            contextMenuRequested(id, row, Qt.point(28, Math.min(row.height, 40)));
        } else {
            contextMenuRequested(id, pane, Qt.point(28, pane.topMargin));
        }
    }

    /// The task the keyboard is on: Up and Down move it through the task rows, keeping it in
    /// view, and Return opens it. While the inspector shows a task it follows the keys too.
    property string cursorTaskId
    readonly property bool keyed: activeFocus && cursorTaskId.length > 0

    function moveCursor(step) {
        let from = shown.rowOfTask(cursorTaskId)
        if (from < 0 && windowState.hasSelection)
            from = shown.rowOfTask(windowState.selection)
        const next = from < 0 ? shown.taskRowFrom(-1, 1) : shown.taskRowFrom(from, step)
        if (next < 0)
            return
        cursorTaskId = shown.taskIdAt(next)
        positionViewAtIndex(next, ListView.Contain)
        if (windowState.hasSelection && windowState.selection !== cursorTaskId)
            windowState.selection = cursorTaskId
    }
    function openCursor() {
        if (shown.rowOfTask(cursorTaskId) < 0)
            return
        if (!windowState.hasSelection || windowState.selection !== cursorTaskId)
            shown.open(cursorTaskId)
    }

    activeFocusOnTab: true
    keyNavigationEnabled: false
    Keys.onUpPressed: moveCursor(-1)
    Keys.onDownPressed: moveCursor(1)
    Keys.onReturnPressed: openCursor()
    Keys.onEnterPressed: openCursor()
    // Coming in by Tab shows where the keyboard is: on the open task, else the first one.
    onActiveFocusChanged: {
        if (activeFocus && shown.rowOfTask(cursorTaskId) < 0) {
            cursorTaskId = windowState.hasSelection ? windowState.selection : shown.taskIdAt(shown.taskRowFrom(-1, 1))
        }
    }

    // Pulling past the top by touch, or wheeling up at the top, refreshes.
    property real pullDistance: 0
    readonly property real refreshThreshold: 64

    objectName: "listPane"
    clip: true
    topMargin: topInset
    bottomMargin: bottomInset
    reuseItems: true
    // No rows made ahead beyond the view: rows that scroll in are taken from the pool of those
    // that scrolled out, and every row made ahead is made again at each list switch, large sync
    // and start (where it cost more memory and time than it ever saved in scrolling).
    cacheBuffer: 0
    boundsBehavior: Flickable.DragOverBounds
    model: ShownListModel {
        id: shown

        windowState: pane.windowState
        // The first row lays out the new rows' place; the top margin comes back into view too.
        onRowsReplaced: {
            pane.positionViewAtBeginning()
            pane.contentY = pane.originY - pane.topMargin
        }
    }
    Accessible.role: Accessible.List

    onDragEnded: {
        if (verticalOvershoot < -refreshThreshold)
            shown.refresh()
    }

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        // Only upward wheeling at the very top counts; the list scrolls as usual otherwise. It
        // only watches: a blocking handler would keep the list from scrolling down from the top.
        enabled: pane.atYBeginning
        blocking: false
        onWheel: function (event) {
            if (event.angleDelta.y <= 0) {
                pane.pullDistance = 0
                event.accepted = false
                return
            }
            pane.pullDistance += event.angleDelta.y / 8
            if (pane.pullDistance >= pane.refreshThreshold) {
                pane.pullDistance = 0
                shown.refresh()
            }
            event.accepted = false
        }
    }
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        onActivated: shown.refresh()
    }
    Shortcut {
        // While the inspector is open Escape is its own: two shortcuts on one key would both fail.
        sequence: "Escape"
        enabled: pane.swipeOpen && !pane.windowState.hasSelection
        onActivated: pane.openSwipe.close()
    }

    header: Item {
        width: ListView.view.width
        height: shown.refreshing ? 28 : 0

        Spinner {
            anchors.centerIn: parent
            visible: shown.refreshing
        }
    }

    // Rows that appear, vanish or move animate in their own delegate, not through the view's
    // transitions: a view transition that a second change, or a large page landing without
    // animation, cuts short can leave a reused row drawn where no row is, and rows it displaces
    // keep their place when a row above them grows. Here the view always lays the rows out where
    // they belong; only what a row draws springs after its place.
    delegate: Item {
        id: slot

        required property int index
        required property int kind
        required property string taskId
        required property string title
        required property bool done
        required property bool important
        required property string area
        required property bool hasLink
        required property var link
        required property var origin
        required property var preview
        required property var chips
        required property bool chipsLine
        required property bool selected
        required property bool picked
        required property string headerTitle
        required property int headerCount
        required property bool headerPadded
        readonly property alias loaded: loader.item

        // Where the row's content is drawn: it follows the row's place with the spring once the
        // row stands in the list, so a row that moves, or that a row above pushes, glides there.
        property real drawnY: 0
        // The row has had a place since it was made or taken from the pool: its first one is
        // taken at once.
        property bool placed: false
        // Fade and height share while the row appears or vanishes.
        property real presence: 1
        property real extent: 1
        // Removed from the model: the view keeps the row until it has vanished.
        property bool leaving: false
        readonly property bool animates: shown.animated

        width: ListView.view.width
        height: (loader.item ? loader.item.implicitHeight + (kind === ShownListModel.TaskRow ? 13 : 0)
                               + (kind === ShownListModel.BriefRow ? 12 : 0) : 0) * extent
        opacity: presence

        Behavior on drawnY {
            enabled: slot.placed && slot.animates
            ContentSpring {}
        }
        onYChanged: {
            drawnY = y
            placed = true
        }
        // A large page lands at once: whatever is under way ends where it would have.
        onAnimatesChanged: {
            if (!animates)
                settle()
        }

        function settle() {
            appear.stop()
            vanish.stop()
            presence = 1
            drawnY = y
        }

        ContentSpring {
            id: appear

            target: slot
            property: "presence"
            to: 1
        }
        ParallelAnimation {
            id: vanish

            ContentSpring { target: slot; property: "presence"; to: 0 }
            ContentSpring { target: slot; property: "extent"; to: 0 }
            // The view lets the row go when it has faded and closed up (or was cut short).
            onRunningChanged: if (!running) slot.ListView.delayRemove = false
        }

        ListView.onAdd: {
            if (!animates)
                return
            presence = 0
            appear.restart()
        }
        ListView.onRemove: {
            // Off screen, or landing at once: no one would see it go.
            const top = y - pane.contentY
            if (!animates || top + height < 0 || top > pane.height)
                return
            appear.stop()
            leaving = true
            ListView.delayRemove = true
            vanish.restart()
        }
        ListView.onPooled: {
            // A row let go while the mouse held it (its task went) must not keep the list still.
            if (!pane.interactive)
                pane.interactive = true
            // Rows scrolled out of view, most of them, have nothing under way.
            if (appear.running || vanish.running || presence !== 1 || drawnY !== y)
                settle()
            extent = 1
            leaving = false
            placed = false
        }
        ListView.onReused: {
            if (kind === ShownListModel.TaskRow && loader.item)
                loader.item.resetState()
        }

        Loader {
            id: loader

            x: 14
            y: (slot.kind === ShownListModel.TaskRow ? 2 : 0) + slot.drawnY - slot.y
            width: slot.width - 28
            sourceComponent: slot.kind === ShownListModel.TaskRow ? taskComponent
                           : slot.kind === ShownListModel.BriefRow ? briefComponent : headerComponent
        }

        Component {
            id: taskComponent

            RowGestures {
                id: gestures

                rows: shown
                list: pane
                taskId: slot.taskId
                title: slot.title
                filter: pane.windowState.filter
                row: taskRow
                onOpened: pane.swipeOpened(gestures.swipe)

                TaskRow {
                    id: taskRow

                    objectName: "taskRow-" + slot.taskId
                    width: gestures.width
                    taskId: slot.taskId
                    title: slot.title
                    done: slot.done
                    important: slot.important
                    area: slot.area
                    hasLink: slot.hasLink
                    link: slot.link
                    origin: slot.origin
                    preview: slot.preview
                    chips: slot.chips
                    chipsLine: slot.chipsLine
                    selected: slot.selected || (pane.keyed && pane.cursorTaskId === slot.taskId)
                    picking: shown.picking ? slot.picked : undefined
                    onOriginOpenRequested: pane.originOpenRequested(slot.taskId, slot.origin)

                    // Under the row's own buttons: a click on the circle or the thumbnail is theirs.
                    MouseArea {
                        anchors.fill: parent
                        z: -1
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        // Only a real mouse holds the list still: a touch drag still scrolls it.
                        onPressed: function (mouse) {
                            if (mouse.button === Qt.LeftButton && mouse.source === Qt.MouseEventNotSynthesized)
                                gestures.holdList(true)
                        }
                        // A drag that takes the press over cancels it: the drag's end lets go.
                        onReleased: gestures.holdList(false)
                        onClicked: function (mouse) {
                            // A click first closes a row left open by a swipe.
                            if (pane.closeSwipe())
                                return;
                            pane.cursorTaskId = slot.taskId
                            if (mouse.button === Qt.RightButton)
                                pane.contextMenuRequested(slot.taskId, parent, Qt.point(mouse.x, mouse.y))
                            else
                                shown.click(slot.taskId, mouse.modifiers)
                        }
                    }
                }
            }
        }
        Component {
            id: headerComponent

            ListSectionHeader {
                title: slot.headerTitle
                count: slot.headerCount
                color: slot.kind === ShownListModel.LateHeaderRow ? Theme.late : Theme.inkFaint
                extraTop: slot.headerPadded ? 8 : 0
            }
        }
        Component {
            id: briefComponent

            BriefCard {
                preview: pane.briefPreview
            }
        }
    }

    EmptyState {
        objectName: "emptyState"
        // Over the list, not scrolled with its rows.
        parent: pane
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -pane.bottomInset / 4
        visible: shown.empty
        width: Math.min(implicitWidth, pane.width)
        symbol: shown.emptySymbol
        title: shown.emptyTitle
        message: shown.emptyMessage
    }
}
