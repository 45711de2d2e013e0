import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// A month calendar to pick a day: the month and year with buttons to the previous and next
// month, the weekday initials, and the days. Days before `minimumDay` cannot be picked. Days
// travel as "yyyy-MM-dd" text, so no time zone shifts them.
ColumnLayout {
    id: picker

    /// The picked day, or "".
    property string selectedDay
    /// The first day that can be picked, or "" for no limit.
    property string minimumDay
    property color tint: Theme.accent

    signal picked(string day)

    function key(year, month, day) {
        return String(year).padStart(4, "0") + "-" + String(month).padStart(2, "0") + "-" + String(day).padStart(2, "0")
    }
    function parts(day) {
        const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day)
        return match ? [Number(match[1]), Number(match[2]), Number(match[3])] : null
    }
    function showMonthOf(day) {
        const found = parts(day)
        if (found) {
            shownYear = found[0]
            shownMonth = found[1]
        }
    }

    // The month on display (month 1 to 12).
    property int shownYear: new Date().getFullYear()
    property int shownMonth: new Date().getMonth() + 1

    Component.onCompleted: showMonthOf(selectedDay !== "" ? selectedDay : minimumDay)
    onSelectedDayChanged: showMonthOf(selectedDay)

    spacing: 6

    RowLayout {
        Layout.fillWidth: true

        Text {
            Layout.fillWidth: true
            leftPadding: 6
            text: Qt.locale().standaloneMonthName(picker.shownMonth - 1, Locale.LongFormat) + " " + picker.shownYear
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ink
        }
        Repeater {
            model: [{symbol: "chevron.left", step: -1, name: qsTr("Previous month")},
                {symbol: "chevron.right", step: 1, name: qsTr("Next month")}]

            PressStyle {
                id: stepButton

                required property var modelData

                Accessible.name: modelData.name
                onClicked: {
                    const month = picker.shownYear * 12 + picker.shownMonth - 1 + modelData.step
                    picker.shownYear = Math.floor(month / 12)
                    picker.shownMonth = month % 12 + 1
                }
                contentItem: Item {
                    implicitWidth: 30
                    implicitHeight: 30

                    SymbolImage {
                        anchors.centerIn: parent
                        name: stepButton.modelData.symbol
                        size: 14
                        color: picker.tint
                    }
                }
            }
        }
    }
    // The weekday initials and the days share one column width.
    Item {
        id: days

        readonly property real cellWidth: width / 7
        readonly property real cellHeight: 32
        readonly property int firstWeekday: Qt.locale().firstDayOfWeek
        // Only the weeks that hold days of the shown month: never a row of other months' days.
        readonly property var cells: {
            const first = new Date(picker.shownYear, picker.shownMonth - 1, 1, 12)
            const offset = (first.getDay() - firstWeekday + 7) % 7
            const length = new Date(picker.shownYear, picker.shownMonth, 0, 12).getDate()
            const list = []
            for (let i = 0; i < Math.ceil((offset + length) / 7) * 7; ++i) {
                const date = new Date(picker.shownYear, picker.shownMonth - 1, 1 - offset + i, 12)
                list.push({
                    day: date.getDate(),
                    month: date.getMonth() + 1,
                    year: date.getFullYear()
                })
            }
            return list
        }

        Layout.fillWidth: true
        implicitWidth: 7 * 32
        implicitHeight: initials.height + 4 + Math.ceil(cells.length / 7) * cellHeight

        Row {
            id: initials

            Repeater {
                model: 7

                Text {
                    required property int index

                    objectName: "weekdayInitial"
                    width: days.cellWidth
                    // The standalone letter: the C locale writes the other narrow form as a digit.
                    text: Qt.locale().standaloneDayName((days.firstWeekday + index) % 7, Locale.NarrowFormat)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.inkFaint
                }
            }
        }
        Repeater {
            model: days.cells

            delegate: PressStyle {
                id: cell

                required property var modelData
                required property int index
                readonly property int day: modelData.day
                readonly property string dayKey: picker.key(modelData.year, modelData.month, modelData.day)
                readonly property bool inMonth: modelData.month === picker.shownMonth
                readonly property bool selected: dayKey === picker.selectedDay

                x: (index % 7) * days.cellWidth
                y: initials.height + 4 + Math.floor(index / 7) * days.cellHeight
                width: days.cellWidth
                height: days.cellHeight
                enabled: inMonth && (picker.minimumDay === "" || dayKey >= picker.minimumDay)
                opacity: inMonth ? 1 : 0
                Accessible.name: dayKey
                Accessible.selected: selected
                onClicked: picker.picked(dayKey)

                contentItem: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        radius: 15
                        color: picker.tint
                        visible: cell.selected
                    }
                    Text {
                        anchors.centerIn: parent
                        text: cell.day
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: cell.selected ? Font.DemiBold : Font.Normal
                        color: cell.selected ? Theme.surface : (cell.enabled ? Theme.ink : Theme.inkFaint)
                    }
                }
            }
        }
    }
}
