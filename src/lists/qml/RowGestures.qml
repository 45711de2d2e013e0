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
    /// The task row inside: its height is this item's.
    property Item row: null
    /// The card, moved by the swipe.
    default property alias content: card.data
    readonly property alias swipe: swipe
    /// The buttons of an edge are uncovered.
    readonly property bool open: swipe.offset !== 0

    /// The swipe uncovered buttons (the list closes the other rows).
    signal opened()

    /// A reused row starts closed and without the last task's check animation.
    function resetState() {
        swipe.close();
        if (row)
            row.resetState();
    }

    implicitHeight: row ? row.implicitHeight : 0
    onOpenChanged: {
        if (open)
            opened();
    }

    SwipeController {
        id: swipe

        store: Store
        taskId: gestures.taskId
        filter: gestures.filter
        width: gestures.width
    }

    SwipeBackdrop {
        anchors.fill: parent
        swipe: swipe
        cardX: card.x
    }

    Item {
        id: card

        objectName: "swipeCard"
        width: gestures.width
        height: gestures.height
        x: swipe.offset
        Behavior on x {
            enabled: !swipe.active
            ContentSpring {}
        }
    }

    WheelHandler {
        objectName: "swipeWheel"
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        target: null
        // Only a mostly horizontal scroll is the row's: the list keeps every other one.
        onWheel: event => {
            event.accepted = swipe.wheel(event.pixelDelta, event.angleDelta, event.phase);
        }
    }
    DragHandler {
        objectName: "swipeTouch"
        acceptedDevices: PointerDevice.TouchScreen
        target: null
        // A vertical touch drag scrolls the list.
        yAxis.enabled: false
        onActiveChanged: {
            if (active) {
                swipe.touchPressed(centroid.pressPosition.x);
                swipe.touchMoved(centroid.position.x);
            } else {
                swipe.touchReleased();
            }
        }
        onCentroidChanged: {
            if (active)
                swipe.touchMoved(centroid.position.x);
        }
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
            TaskDragSource.start(gestures, gestures.rows.draggedIds(gestures.taskId), gestures.title);
            // The system drag takes the release: let go of the press here so it ends clean.
            enabled = false;
            enabled = true;
        }
    }
}
