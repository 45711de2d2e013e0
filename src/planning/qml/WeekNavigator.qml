import QtQuick
import QtQuick.Layouts
import Velnor

// The calendar's week row: a previous-week button, the seven days of the shown week (the chosen
// one on an accent pill, today's number in the accent colour), and a next-week button.
RowLayout {
    id: navigator

    required property CalendarController controller

    spacing: 6

    component WeekButton: PressStyle {
        id: weekButton

        property string symbol

        Layout.preferredWidth: 26
        Layout.preferredHeight: 44
        Accessible.name: symbol === "chevron.left" ? qsTr("Previous week") : qsTr("Next week")

        contentItem: Item {
            SymbolImage {
                anchors.centerIn: parent
                name: weekButton.symbol
                size: 15
                color: Theme.inkTertiary
            }
        }
    }

    WeekButton {
        objectName: "previousWeek"
        symbol: "chevron.left"
        onClicked: navigator.controller.shiftDay(-7)
    }
    Repeater {
        model: navigator.controller.weekDays

        PressStyle {
            id: cell

            required property var modelData
            required property int index

            objectName: "weekDay:" + index
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: 50
            Accessible.name: modelData.weekday + " " + modelData.number
            Accessible.selected: modelData.selected
            onClicked: navigator.controller.selectDay(index)

            contentItem: Item {
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: Theme.accent
                    opacity: cell.modelData.selected ? 1 : 0
                    Behavior on opacity {
                        ContentSpring {}
                    }
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 3

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.modelData.weekday
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: cell.modelData.selected ? Theme.faded(Theme.surface, 0.85) : Theme.inkFaint
                    }
                    Text {
                        objectName: "dayNumber"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.modelData.number
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        font.weight: cell.modelData.selected || cell.modelData.today ? Font.Bold : Font.Medium
                        color: cell.modelData.selected ? Theme.surface : (cell.modelData.today ? Theme.accent : Theme.ink)
                    }
                }
            }
        }
    }
    WeekButton {
        objectName: "nextWeek"
        symbol: "chevron.right"
        onClicked: navigator.controller.shiftDay(7)
    }
}
