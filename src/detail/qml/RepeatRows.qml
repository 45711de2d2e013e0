import QtQuick
import QtQuick.Layouts
import Velnor

// The repeat part of the task detail's schedule card: the repeat row, whose whole face opens the
// repeat menu, and for a repeating task the end of repeat with its switch and its calendar.
// Every change is written to the task at once. "Custom…" asks the page for the custom sheet
// through `customRequested`; `controller` gives that sheet its rule, anchor and save.
ColumnLayout {
    id: section

    property string taskId
    readonly property RepeatRowsController controller: rows

    signal customRequested
    /// The end-of-repeat calendar opened (inline, so it may open below the fold).
    signal pickerOpened(Item picker)

    spacing: 0

    RepeatRowsController {
        id: rows

        store: Store
        taskId: section.taskId
    }

    RepeatMenu {
        Layout.fillWidth: true
        rule: rows.rule
        onPicked: rule => rows.pickRepeat(rule)
        onCustomRequested: section.customRequested()
        label: DetailRow {
            symbol: "repeat"
            tint: Theme.systemGray
            title: qsTr("Repeat")
            value: RowLayout {
                spacing: 4

                Text {
                    // Layouts round sizes to whole pixels: ceil keeps a text that fits from eliding.
                    Layout.fillWidth: true
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    text: rows.repeatLabel
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    color: rows.hasRule ? Theme.inkSecondary : Theme.inkFaint
                }
                SymbolImage {
                    name: "chevron.up.chevron.down"
                    size: 10
                    color: Theme.inkFaint
                }
            }
        }
    }

    DetailSeparator {
        visible: rows.hasRule
    }
    DetailDateRow {
        visible: rows.hasRule
        Layout.fillWidth: true
        symbol: "calendar.badge.checkmark"
        tint: Theme.systemGray
        title: qsTr("End Repeat")
        value: rows.endLabel
        valueColor: Theme.inkSecondary
        checked: rows.hasEndDate
        onValueTapped: rows.editingRepeatEnd = !rows.editingRepeatEnd
        onToggled: on => rows.setRepeatEnd(on)
    }
    GraphicalDatePicker {
        id: endPicker

        objectName: "repeatEndPicker"
        visible: rows.hasRule && rows.hasEndDate && rows.editingRepeatEnd
        onVisibleChanged: if (visible) section.pickerOpened(endPicker)
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        Layout.bottomMargin: 10
        selectedDay: rows.endDay
        minimumDay: rows.minimumEndDay
        onPicked: day => rows.setRepeatUntil(day)
    }
}
