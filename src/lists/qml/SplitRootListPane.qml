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
    /// The row of the task among the rows shown now, or null. Rows in the pool still name their
    /// last task.
    function rowOf(taskId) {
        const items = pane.contentItem.children;
        for (let i = 0; i < items.length; ++i) {
            const item = items[i];
            if (item.kind === ShownListModel.TaskRow && item.taskId === taskId && item.visible)
                return item;
        }
        return null;
    }
    /// The task the keyboard's keys act on, and whose row it outlines: moved by Up and Down (and
    /// by a click), it is the one Space completes, Return opens and the menu key opens a menu for.
    /// While the inspector shows a task it follows the keys too.
    property string cursorTaskId
    /// The cursor's row is outlined: the list has the keyboard's focus and the keyboard is in use.
    readonly property bool keyed: InputMode.keyboard && activeFocus && cursorTaskId.length > 0
    /// The task a menu key opens the menu of: the keyboard's task while the list has the focus,
    /// else the one the inspector shows.
    readonly property string menuTaskId: activeFocus && cursorTaskId.length > 0 ? cursorTaskId
                                         : windowState.hasSelection ? windowState.selection : ""

    /// Asks for the task menu of `menuTaskId`, at its row when it is on screen.
    function requestMenuOnCurrent() {
        const id = menuTaskId
        if (id.length === 0)
            return;
        const slot = rowOf(id);
        const top = slot ? slot.mapToItem(pane, 0, 0).y : -1;
        if (slot && top >= 0 && top < pane.height) {
            const row = slot.loaded.row;
            contextMenuRequested(id, row, Qt.point(28, Math.min(row.height, 40)));
        } else {
            contextMenuRequested(id, pane, Qt.point(28, pane.topMargin));
        }
    }

    /// The row of the keyboard's task, or -1 when the list does not show it.
    function cursorRow() {
        return cursorTaskId.length > 0 ? shown.rowOfTask(cursorTaskId) : -1
    }
    function moveCursor(step) {
        let from = cursorRow()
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
        if (cursorRow() < 0)
            return
        if (!windowState.hasSelection || windowState.selection !== cursorTaskId)
            shown.open(cursorTaskId)
    }
    /// Completes or reopens the keyboard's task, with the check its row plays when on screen.
    function toggleCursor() {
        if (cursorRow() < 0)
            return
        const slot = rowOf(cursorTaskId)
        if (slot && slot.loaded)
            slot.loaded.row.toggleCompletion()
        else
            Store.toggleDone(cursorTaskId)
    }
    /// Scrolls as the wheel does, for a turn the list does not take itself (a row is held down):
    /// three lines of 20 points a notch, or the touchpad's own distance.
    function scrollByWheel(angleDelta, pixelDelta) {
        const distance = pixelDelta.y !== 0 ? pixelDelta.y : angleDelta.y / 120 * Qt.styleHints.wheelScrollLines * 20
        const top = originY - topMargin
        const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
        contentY = Math.max(top, Math.min(bottom, contentY - distance))
    }
    /// A click on a task's row: the keys act on it from then on, and no longer on the field that
    /// had them (the search field's Ctrl+Z would undo the search instead).
    function takeKeyboard(taskId) {
        cursorTaskId = taskId
        forceActiveFocus(Qt.MouseFocusReason)
    }
    /// Shows the task's row as a click on it does: the keyboard's task, in view.
    function showTask(taskId) {
        const row = shown.rowOfTask(taskId)
        if (row < 0)
            return
        cursorTaskId = taskId
        positionViewAtIndex(row, ListView.Contain)
    }
    Connections {
        target: pane.windowState
        function onTaskRequested(taskId) {
            pane.showTask(taskId)
        }
    }
    // When the keyboard's row leaves the list (completed with Space, say), the keyboard stays
    // where it was: on the row that takes its place, else the one above.
    property int leavingCursorRow: -1
    Connections {
        target: shown
        function onRowsAboutToBeRemoved(parent, first, last) {
            const row = pane.cursorRow()
            pane.leavingCursorRow = row >= first && row <= last ? first : -1
        }
        function onRowsRemoved(parent, first, last) {
            if (pane.leavingCursorRow < 0)
                return
            let next = shown.taskRowFrom(pane.leavingCursorRow - 1, 1)
            if (next < 0)
                next = shown.taskRowFrom(Math.min(pane.leavingCursorRow, shown.count), -1)
            pane.leavingCursorRow = -1
            pane.cursorTaskId = next < 0 ? "" : shown.taskIdAt(next)
        }
    }

    activeFocusOnTab: true
    keyNavigationEnabled: false
    Keys.onUpPressed: moveCursor(-1)
    Keys.onDownPressed: moveCursor(1)
    Keys.onReturnPressed: openCursor()
    Keys.onEnterPressed: openCursor()
    Keys.onSpacePressed: toggleCursor()
    // Coming in by Tab shows where the keyboard is: on the open task, else the first one.
    onActiveFocusChanged: {
        if (activeFocus && cursorRow() < 0) {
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

    // Rows that appear or move animate in their own delegate, not through the view's transitions:
    // a view transition that a second change, or a large page landing without animation, cuts
    // short can leave a reused row drawn where no row is, and rows it displaces keep their place
    // when a row above them grows. Rows that go leave the view at once and a copy fades where
    // they were (`LeavingRow`). So the view always lays out exactly the list's rows where they
    // belong; only what a row draws springs after its place.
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
        // Fade while the row appears.
        property real presence: 1
        readonly property bool animates: shown.animated

        width: ListView.view.width
        height: loader.item ? loader.item.implicitHeight + (kind === ShownListModel.TaskRow ? 13 : 0)
                              + (kind === ShownListModel.BriefRow ? 12 : 0) : 0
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
            presence = 1
            drawnY = y
        }

        ContentSpring {
            id: appear

            target: slot
            property: "presence"
            to: 1
        }

        ListView.onAdd: {
            if (!animates)
                return
            presence = 0
            appear.restart()
        }
        ListView.onRemove: {
            // Off screen, or landing at once: no one would see it go.
            const top = drawnY - pane.contentY
            if (!animates || top + height < 0 || top > pane.height || kind === ShownListModel.BriefRow)
                return
            const task = kind === ShownListModel.TaskRow
            leavingComponent.createObject(pane.contentItem, {
                kind: kind, x: loader.x, y: loader.y + y, width: loader.width, opacity: presence,
                taskId: taskId, title: title, done: done, important: important, area: area, hasLink: hasLink,
                link: link, origin: origin, preview: preview, chips: chips, chipsLine: chipsLine,
                selected: task && loader.item ? loader.item.row.selected : false,
                picking: task && loader.item ? loader.item.row.picking : undefined,
                cardX: task && loader.item ? loader.item.cardX : 0,
                headerTitle: headerTitle, headerCount: headerCount, headerPadded: headerPadded
            })
        }
        ListView.onPooled: {
            // Rows scrolled out of view, most of them, have nothing under way.
            if (appear.running || presence !== 1 || drawnY !== y)
                settle()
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
                }
                onClicked: function (modifiers) {
                    // A click first closes a row left open by a swipe.
                    if (pane.closeSwipe())
                        return
                    pane.takeKeyboard(slot.taskId)
                    shown.click(slot.taskId, modifiers)
                }
                onHeldWheel: (angleDelta, pixelDelta) => pane.scrollByWheel(angleDelta, pixelDelta)
                onMenuRequested: function (point) {
                    if (pane.closeSwipe())
                        return
                    pane.takeKeyboard(slot.taskId)
                    pane.contextMenuRequested(slot.taskId, taskRow, gestures.mapToItem(taskRow, point))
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

    Component {
        id: leavingComponent

        LeavingRow {}
    }
    Connections {
        target: shown
        // A large page lands at once: rows on their way out are gone with it.
        function onAnimatedChanged() {
            if (!shown.animated)
                pane.dropLeavingRows()
        }
    }
    function dropLeavingRows() {
        const items = pane.contentItem.children
        for (let i = items.length - 1; i >= 0; --i) {
            if (items[i].objectName === "leavingRow")
                items[i].destroy()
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
