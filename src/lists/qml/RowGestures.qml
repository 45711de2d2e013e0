import QtQuick
import Velnor

// What the list attaches around one task row: the swipe, which moves the card over its edge's
// buttons (a horizontal two-finger scroll, or a touch drag), the clicks, and the drag of the task
// onto the sidebar's lists (a mouse press-drag, which is never a swipe). The row itself goes
// inside.
Item {
    id: gestures

    required property ShownListModel rows
    required property string taskId
    required property string title
    required property var filter
    /// The task row inside: its height is this item's.
    property Item row: null
    /// The card, moved by the swipe.
    default property alias content: card.data
    readonly property alias swipe: swipeController
    /// Where the swipe has moved the card.
    readonly property alias cardX: card.x
    /// The buttons of an edge are uncovered.
    readonly property bool open: swipeController.offset !== 0

    /// The swipe uncovered buttons (the list closes the other rows).
    signal opened()
    /// A click on the row, outside its own buttons.
    signal clicked(int modifiers)
    /// A right click on the row, at `point` in the row.
    signal menuRequested(point point)
    /// A mouse press-drag began to carry the task.
    signal dragStarted()
    /// The wheel turned while the mouse held the row, by `angleDelta` or `pixelDelta`.
    signal heldWheel(point angleDelta, point pixelDelta)

    /// A reused row starts closed and without the last task's check animation.
    function resetState() {
        swipeController.close();
        if (row)
            row.resetState();
    }

    implicitHeight: row ? row.implicitHeight : 0
    onOpenChanged: {
        if (open)
            opened();
    }

    SwipeController {
        id: swipeController

        store: Store
        taskId: gestures.taskId
        filter: gestures.filter
        width: gestures.width
    }

    Loader {
        // Built only while the card is off its place: a scrolling list makes and reuses many rows.
        anchors.fill: parent
        active: card.x !== 0 || swipeController.offset !== 0

        sourceComponent: SwipeBackdrop {
            swipe: swipeController
            cardX: card.x
        }
    }

    Item {
        id: card

        objectName: "swipeCard"
        width: gestures.width
        height: gestures.height
        x: swipeController.offset
        Behavior on x {
            enabled: !swipeController.active
            ContentSpring {}
        }
    }

    WheelHandler {
        objectName: "swipeWheel"
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        target: null
        // Takes no event without a sideways part unless a swipe is under way (a phased gesture
        // keeps the handler active until it ends, so its end always arrives).
        orientation: Qt.Horizontal
        // Only a mostly horizontal scroll is the row's: the list keeps every other one. A wheel
        // handler cannot hand an event back once it blocks, so it blocks only while a swipe is
        // under way; the first event of a swipe also reaches the list, which has nothing to do
        // with a sideways scroll.
        blocking: swipeController.active
        onWheel: event => swipeController.wheel(event.pixelDelta, event.angleDelta, event.phase, event.inverted)
    }
    DragHandler {
        objectName: "swipeTouch"
        acceptedDevices: PointerDevice.TouchScreen
        target: null
        // A vertical touch drag scrolls the list.
        yAxis.enabled: false
        onActiveChanged: {
            if (active) {
                swipeController.touchPressed(centroid.pressPosition.x);
                swipeController.touchMoved(centroid.position.x);
            } else {
                swipeController.touchReleased();
            }
        }
        onCentroidChanged: {
            if (active)
                swipeController.touchMoved(centroid.position.x);
        }
    }
    // The mouse: a click (picks or opens, with the event's modifiers), a right click (the menu),
    // and a press-drag past the drag distance, which carries the task whichever way it goes. The
    // list would flick on a vertical drag as soon as it passes that distance, so a mouse press
    // keeps the pointer from it (preventStealing) until the button is let go; the list stays
    // interactive, so the wheel scrolls it meanwhile. A touch still scrolls the list. Under the
    // row's own buttons, whose clicks are theirs. A list does not scroll by the wheel while a press
    // it saw is held, so the wheel turned then is handed on (`heldWheel`).
    MouseArea {
        id: pointer

        property point pressedAt
        // The press became a drag, or the list scrolled under it: its release is no click (the
        // row may show another task by then).
        property bool carried: false

        objectName: "rowPointer"
        anchors.fill: parent
        z: -1
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: function (mouse) {
            pressedAt = Qt.point(mouse.x, mouse.y)
            carried = false
            preventStealing = mouse.button === Qt.LeftButton && mouse.source === Qt.MouseEventNotSynthesized
        }
        onPositionChanged: function (mouse) {
            if (carried || !preventStealing)
                return
            if (Math.hypot(mouse.x - pressedAt.x, mouse.y - pressedAt.y) < Qt.styleHints.startDragDistance)
                return
            carried = true
            gestures.dragStarted()
            TaskDragSource.start(gestures, gestures.rows.draggedIds(gestures.taskId), gestures.title)
        }
        onWheel: function (wheel) {
            if (pressed) {
                carried = true
                gestures.heldWheel(wheel.angleDelta, wheel.pixelDelta)
            } else {
                wheel.accepted = false
            }
        }
        onClicked: function (mouse) {
            if (carried)
                return
            if (mouse.button === Qt.RightButton)
                gestures.menuRequested(Qt.point(mouse.x, mouse.y))
            else
                gestures.clicked(mouse.modifiers)
        }
    }
}
