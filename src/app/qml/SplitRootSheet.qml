import QtQuick
import QtQuick.Controls
import Velnor

// One of the main window's sheets: shown while `presented` is true, centred over the window at
// `sheetSize`. However it closes (Escape, a press beside it, its own controls), it emits
// `dismissed` so that its owner clears what presented it. Its content is built afresh each time
// it opens, also when it opens again while still fading out.
Popup {
    id: sheet

    property bool presented: false
    property size sheetSize: Qt.size(400, 400)
    property Component content
    /// Counts the openings: content can tell whether the presentation it belongs to is still shown.
    property int presentation: 0

    signal dismissed

    anchors.centerIn: parent
    width: sheetSize.width
    height: sheetSize.height
    modal: true
    dim: true
    // Escape closes a popup only while it holds the keyboard focus.
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle {
        color: Theme.dark ? Qt.rgba(0, 0, 0, 0.45) : Qt.rgba(0.08, 0.1, 0.16, 0.22)
    }
    background: SheetBackground {}
    contentItem: Loader {
        id: loader

        active: sheet.visible
        sourceComponent: sheet.content
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 180
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            property: "scale"
            from: 0.97
            to: 1
            duration: 220
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: 140
            easing.type: Easing.InCubic
        }
    }

    onAboutToShow: {
        presentation += 1
        loader.active = false
        loader.active = Qt.binding(() => sheet.visible)
    }
    onPresentedChanged: presented ? open() : close()
    Component.onCompleted: {
        if (presented)
            open()
    }
    onClosed: {
        if (presented)
            dismissed()
    }
}
