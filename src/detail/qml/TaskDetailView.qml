import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The task detail page: the header, the completion circle with the title and notes, the origin
// or link card, the owner's schedule and tag cards (an assistant's read-only deadline instead),
// the progress of a delegated task and the discussion, with the action bar pinned below. The
// title and notes are saved at the save points (Return in the title, closing, another task, the
// page going away); every other control writes the task at once. A task that is not stored, or
// nobody signed in, reads "Task deleted", with the close button and Escape still there.
Item {
    id: page

    property string taskId
    /// The window's inspector shows the page (Escape closes it); false for a sheet.
    property bool inInspector: true
    /// Whether Ctrl+Return completes the task here; the host turns it off while another field
    /// (the quick-add bar) owns that key.
    property bool completeShortcutEnabled: true
    readonly property TaskDetailController controller: detail

    /// Closing was asked for (close button, Escape, delete, complete); the host closes the page.
    signal closeRequested

    implicitWidth: 390

    TaskDetailController {
        id: detail

        store: Store
        taskId: page.taskId
        onCloseRequested: page.closeRequested()
    }

    CanvasBackground {
        anchors.fill: parent
    }

    Shortcut {
        // Not while a sheet, a menu or a popover is open: Escape is theirs then.
        sequence: "Escape"
        enabled: page.inInspector && !(page.Overlay.overlay && page.Overlay.overlay.children.length > 0)
        onActivated: detail.saveAndClose()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: page.completeShortcutEnabled && detail.exists
        onActivated: detail.completeAndClose()
    }

    DetailCloseButton {
        objectName: "deletedClose"
        x: 16
        y: page.inInspector ? 12 : 10
        visible: !detail.exists
        inInspector: page.inInspector
        onClicked: detail.saveAndClose()
    }
    ColumnLayout {
        objectName: "taskDeleted"
        anchors.centerIn: parent
        visible: !detail.exists
        spacing: 10

        SymbolImage {
            Layout.alignment: Qt.AlignHCenter
            name: "trash"
            size: 34
            color: Theme.inkFaint
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Task deleted")
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.Bold
            color: Theme.inkSecondary
        }
    }

    // The caret of the field being typed in stays in view: a field that grows under the action
    // bar, or a line added below the visible ones, scrolls the page (and the field's own
    // scroller) just enough. Scrolling the page by hand stops the following until the caret
    // moves again.
    readonly property Item typingField: {
        const item = page.Window.activeFocusItem
        if (!item || item.cursorRectangle === undefined)
            return null
        for (let p = item.parent; p; p = p.parent) {
            if (p === scroller.contentItem)
                return item
        }
        return null
    }
    property bool followsCaret: false

    // Where `flickable` must stand to show `rect` (in its content) with `margin` around it, moving
    // as little as it can; the top wins when the rect is taller than the view.
    function scrolledToShow(flickable, rect, margin) {
        const last = Math.max(0, flickable.contentHeight - flickable.height)
        let y = flickable.contentY
        if (rect.y + rect.height + margin > y + flickable.height)
            y = rect.y + rect.height + margin - flickable.height
        if (rect.y - margin < y)
            y = rect.y - margin
        return Math.min(last, Math.max(0, y))
    }

    function revealCaret() {
        const field = page.typingField
        if (!field || !page.followsCaret)
            return
        // Innermost first: a field's own scroller, then the page.
        for (let p = field.parent; p; p = p.parent) {
            if (p.contentItem === undefined || p.contentY === undefined || p.flick === undefined)
                continue
            const y = page.scrolledToShow(p, field.mapToItem(p.contentItem, field.cursorRectangle), 8)
            if (y !== p.contentY)
                p.contentY = y
            if (p === scroller)
                break
        }
    }
    onTypingFieldChanged: followsCaret = false
    Connections {
        target: page.typingField
        ignoreUnknownSignals: true

        function onCursorRectangleChanged() {
            page.followsCaret = true
            page.revealCaret()
        }
        function onHeightChanged() {
            page.revealCaret()
        }
    }
    Connections {
        // A field grows before the page does: the caret is revealed again once the page has.
        target: page.typingField ? scroller : null

        function onContentHeightChanged() {
            page.revealCaret()
        }
        function onHeightChanged() {
            page.revealCaret()
        }
        function onMovementStarted() {
            page.followsCaret = false
        }
    }

    // A date picker opens inline, maybe below the fold under the action bar: the page brings it
    // into view, and keeps it there while its rows are laid out, until the page is scrolled by hand
    // or the picker closes.
    property Item openedPicker: null

    function revealPicker() {
        const picker = page.openedPicker
        if (!picker || !picker.visible)
            return
        const y = page.scrolledToShow(scroller, picker.mapToItem(scroller.contentItem, 0, 0, picker.width,
                                                                 picker.height), 12)
        if (y !== scroller.contentY)
            scroller.contentY = y
    }
    Connections {
        target: page.openedPicker

        function onVisibleChanged() {
            if (!page.openedPicker.visible)
                page.openedPicker = null
        }
        function onHeightChanged() {
            page.revealPicker()
        }
        function onYChanged() {
            page.revealPicker()
        }
    }
    Connections {
        target: page.openedPicker ? scroller : null

        function onContentHeightChanged() {
            page.revealPicker()
        }
        function onHeightChanged() {
            page.revealPicker()
        }
        function onMovementStarted() {
            page.openedPicker = null
        }
    }

    Flickable {
        id: scroller

        objectName: "detailScroller"
        visible: detail.exists
        anchors.fill: parent
        anchors.bottomMargin: actionBar.height
        contentWidth: width
        contentHeight: sections.implicitHeight + sections.anchors.topMargin + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: sections

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: page.inInspector ? 12 : 10
            spacing: 16

            DetailHeader {
                Layout.fillWidth: true
                controller: detail
                inInspector: page.inInspector
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                CompletionButton {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 3
                    size: 28
                    done: detail.done
                    action: () => detail.toggleDone()
                }
                DetailEditors {
                    Layout.fillWidth: true
                    controller: detail
                }
            }
            OriginCard {
                objectName: "originCardSlot"
                Layout.fillWidth: true
                visible: detail.showsOriginCard
                origin: detail.showsOriginCard ? detail.origin : undefined
            }
            LinkPreviewCard {
                Layout.fillWidth: true
                visible: detail.showsLinkCard
                controller: detail
            }
            DetailScheduleCard {
                Layout.fillWidth: true
                visible: detail.showsScheduleCards
                controller: detail
                onPickerOpened: picker => {
                    page.openedPicker = picker
                    page.revealPicker()
                }
            }
            DetailTagCard {
                Layout.fillWidth: true
                visible: detail.showsScheduleCards
                controller: detail
            }
            Loader {
                // Made only when shown: a row laid out at no width cannot settle.
                Layout.fillWidth: true
                active: detail.showsReadOnlyDeadline
                visible: active
                sourceComponent: Item {
                    objectName: "readOnlyDeadline"
                    implicitHeight: deadlineRow.implicitHeight

                    PorcelainCard {
                        anchors.fill: parent
                        radius: 20
                    }
                    DetailRow {
                        id: deadlineRow

                        anchors.fill: parent
                        symbol: "calendar"
                        tint: Theme.systemOrange
                        title: qsTr("Deadline")
                        value: Text {
                            text: detail.deadlineDayLabel
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: detail.deadlineOverdue ? Theme.late : Theme.inkTertiary
                        }
                    }
                }
            }
            DetailProgress {
                Layout.fillWidth: true
                visible: detail.showsProgress
                controller: detail
            }
            DiscussionSection {
                Layout.fillWidth: true
                taskId: detail.exists ? page.taskId : ""
            }
        }
    }

    DetailActionBar {
        id: actionBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: detail.exists
        controller: detail
    }
}
