import QtQuick
import Velnor

// The caret of a text field, as its cursorDelegate: it blinks for a while after the last key or
// click, then stays lit (see CaretBlink).
Rectangle {
    id: caret

    readonly property Item field: parent

    objectName: "blinkingCaret"
    width: 1
    color: field && field.color !== undefined ? field.color : Theme.ink
    visible: field !== null && field.activeFocus && !field.readOnly && field.selectionStart === field.selectionEnd
    opacity: blink.lit ? 1 : 0

    CaretBlink {
        id: blink

        target: caret.field
    }
}
