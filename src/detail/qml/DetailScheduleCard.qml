import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The owner's schedule card: the reminder and the deadline, each with its switch, a tappable
// value that opens its picker, and quick-date chips while the picker is closed; then the repeat
// rows. Every choice writes the task once: a picked day, a picked hour, a chip, a switch.
Item {
    id: card

    required property TaskDetailController controller

    /// A date picker opened (inline, so it may open below the fold): the page brings it into view.
    signal pickerOpened(Item picker)

    implicitHeight: rows.implicitHeight

    PorcelainCard {
        anchors.fill: parent
        radius: 20
    }
    ColumnLayout {
        id: rows

        width: parent.width
        spacing: 0

        DetailDateRow {
            objectName: "reminderRow"
            Layout.fillWidth: true
            symbol: "bell.fill"
            tint: Theme.accent
            title: qsTr("Remind me")
            value: card.controller.reminderLabel
            valueColor: card.controller.reminderLate ? Theme.late : Theme.accent
            checked: card.controller.hasReminder
            onValueTapped: card.controller.editingReminder = !card.controller.editingReminder
            onToggled: on => card.controller.setReminderEnabled(on)
        }
        ColumnLayout {
            id: reminderPicker

            objectName: "reminderPicker"
            visible: card.controller.hasReminder && card.controller.editingReminder
            onVisibleChanged: if (visible) card.pickerOpened(reminderPicker)
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 10
            spacing: 6

            GraphicalDatePicker {
                Layout.fillWidth: true
                selectedDay: card.controller.reminderDay
                onPicked: day => card.controller.pickReminderDay(day)
            }
            // One write per choice, never while a list scrolls.
            PorcelainTimePicker {
                objectName: "reminderTime"
                Layout.alignment: Qt.AlignHCenter
                hour: card.controller.reminderHour
                minute: card.controller.reminderMinute
                onPicked: (hour, minute) => card.controller.pickReminderTime(hour, minute)
            }
        }
        QuickDateChips {
            objectName: "reminderChips"
            visible: card.controller.hasReminder && !card.controller.editingReminder
            Layout.fillWidth: true
            labels: card.controller.reminderChips
            onChosen: index => card.controller.applyReminderChip(index)
        }
        DetailSeparator {}
        DetailDateRow {
            objectName: "deadlineRow"
            Layout.fillWidth: true
            symbol: "calendar"
            tint: Theme.systemOrange
            title: qsTr("Deadline")
            value: card.controller.deadlineLabel
            valueColor: card.controller.deadlineOverdue ? Theme.late : Theme.soon
            checked: card.controller.hasDeadline
            onValueTapped: card.controller.editingDeadline = !card.controller.editingDeadline
            onToggled: on => card.controller.setDeadlineEnabled(on)
        }
        GraphicalDatePicker {
            id: deadlinePicker

            objectName: "deadlinePicker"
            visible: card.controller.hasDeadline && card.controller.editingDeadline
            onVisibleChanged: if (visible) card.pickerOpened(deadlinePicker)
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 10
            selectedDay: card.controller.deadlineDay
            onPicked: day => card.controller.pickDeadlineDay(day)
        }
        QuickDateChips {
            objectName: "deadlineChips"
            visible: card.controller.hasDeadline && !card.controller.editingDeadline
            Layout.fillWidth: true
            labels: card.controller.deadlineChips
            onChosen: index => card.controller.applyDeadlineChip(index)
        }
        DetailSeparator {}
        RepeatRows {
            id: repeatRows

            Layout.fillWidth: true
            taskId: card.controller.taskId
            onCustomRequested: customSheet.open()
            onPickerOpened: picker => card.pickerOpened(picker)
        }
    }

    Popup {
        id: customSheet

        objectName: "customRepeatSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, parent ? parent.width - 40 : 440)
        height: Math.min(640, parent ? parent.height - 40 : 640)
        modal: true
        dim: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle {
            color: Theme.dark ? Qt.rgba(0, 0, 0, 0.45) : Qt.rgba(0.08, 0.1, 0.16, 0.22)
        }
        background: SheetBackground {}
        contentItem: Loader {
            active: customSheet.visible
            sourceComponent: RepeatEditor {
                Component.onCompleted: start(repeatRows.controller.editorRule(), repeatRows.controller.editorAnchor())
                onSaved: rule => repeatRows.controller.saveCustomRepeat(rule)
                onDismissRequested: customSheet.close()
            }
        }
    }
}
