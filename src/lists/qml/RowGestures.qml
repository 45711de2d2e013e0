import QtQuick
import Velnor

// What the list attaches around one task row: the swipe, which moves the card over its edge's
// buttons (a horizontal two-finger scroll, or a touch drag), and the drag of the task onto the
// sidebar's lists (a mouse press-drag, which is never a swipe). The row itself goes inside.
Item {
    id: gestures

    required property ShownListModel rows
    required property string taskId
    required property string title
    required property var filter
    /// The list around the row: it keeps still while the mouse holds the row.
    property Flickable list: null
    /// The task row inside: its height is this item's.
    property Item row: null
    /// The card, moved by the swipe.
    default property alias content: card.data
    readonly property alias swipe: swipeController
    /// The buttons of an edge are uncovered.
    readonly property bool open: swipeController.offset !== 0

    /// The swipe uncovered buttons (the list closes the other rows).
    signal opened()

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
    // A list flicks with a vertical mouse drag as soon as it passes the drag distance, before any
    // handler in a row could claim it: while the mouse holds a row the list keeps still, so the
    // drag carries the task whichever way it goes. The wheel and touch still scroll the list.
    /// The mouse pressed (true) or let go of (false) the row.
    function holdList(held) {
        if (list)
            list.interactive = !held
    }
    Connections {
        target: TaskDragSource
        // The system drag keeps the button's release to itself.
        function onFinished() { gestures.holdList(false) }
        enabled: gestures.list !== null && !gestures.list.interactive
    }

    DragHandler {
        id: mouseDrag

        objectName: "taskDrag"
        acceptedDevices: PointerDevice.Mouse | PointerDevice.Stylus
        acceptedButtons: Qt.LeftButton
        target: null
        // Keeps the press from the list: a mouse drag carries the task, it does not flick.
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (!active)
                return;
            gestures.holdList(true);
            TaskDragSource.start(gestures, gestures.rows.draggedIds(gestures.taskId), gestures.title);
        }
    }
}
