import QtQuick

// A mouse wheel turns vertically, so over a strip that only moves sideways the wheel moves it; at
// either end the wheel goes on to whatever scrolls below. Wheel only: presses and hovers reach the
// strip's content.
MouseArea {
    id: wheelArea

    required property Flickable flickable

    acceptedButtons: Qt.NoButton
    onWheel: wheel => {
        const pixels = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
        const dx = pixels ? wheel.pixelDelta.x : wheel.angleDelta.x / 2
        const dy = pixels ? wheel.pixelDelta.y : wheel.angleDelta.y / 2
        // The larger movement wins; down and right both move toward the later content.
        const delta = Math.abs(dy) > Math.abs(dx) ? dy : dx
        const last = Math.max(0, flickable.contentWidth - flickable.width)
        const target = Math.min(last, Math.max(0, flickable.contentX - delta))
        if (target === flickable.contentX) {
            wheel.accepted = false
            return
        }
        flickable.contentX = target
    }
}
