import QtQuick
import QtQuick.Layouts
import Velnor

// The "Plan my day" sheet: the tasks the server placed in the day with their start times and
// lengths, the ones that did not fit, and the switch that also puts the blocks into the user's
// calendar. "Apply" (or Return) sends the plan; the sheet closes once the calendar has caught up.
SheetFrame {
    id: frame

    /// The calendar whose plan is shown and reloaded after applying.
    property alias calendarController: sheet.calendar
    readonly property alias controller: sheet

    title: qsTr("Plan my day")
    maxWidth: 560

    actions: PressStyle {
        id: applyButton

        objectName: "applyButton"
        enabled: sheet.canApply
        opacity: enabled || sheet.applying ? 1 : 0.5
        Accessible.name: qsTr("Apply")
        onClicked: sheet.startApply()

        contentItem: Item {
            implicitWidth: Math.max(applyLabel.implicitWidth, 17) + 32
            implicitHeight: 34

            AccentGlassCapsule {
                anchors.fill: parent
            }
            Text {
                id: applyLabel

                anchors.centerIn: parent
                visible: !sheet.applying
                text: qsTr("Apply")
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.surface
            }
            Spinner {
                anchors.centerIn: parent
                visible: sheet.applying
                color: Theme.surface
            }
        }
    }

    PlanSheetController {
        id: sheet

        onDismissRequested: frame.dismiss()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.canApply
        onActivated: sheet.startApply()
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14

        Item {
            objectName: "itemsCard"
            Layout.fillWidth: true
            visible: sheet.items.length > 0
            implicitHeight: rows.height

            PorcelainCard {
                anchors.fill: parent
                radius: 20
            }
            // Rows placed by bindings, not by a layout: the sheet's column arrives 0 wide, and a
            // layout keeps the height a wrapped title had at that width.
            Column {
                id: rows

                // Every start time whole, "10:15 AM" too, and the titles in one column.
                readonly property real timeWidth: {
                    let widest = 62
                    for (const item of sheet.items)
                        widest = Math.max(widest, Math.ceil(timeMetrics.advanceWidth(item.time)))
                    return widest
                }

                width: parent.width

                FontMetrics {
                    id: timeMetrics

                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: sheet.items

                    Item {
                        id: planRow

                        required property var modelData
                        readonly property real ruleHeight: modelData.separator ? 1 : 0

                        objectName: "planItem"
                        width: rows.width
                        height: ruleHeight + Math.max(timeText.implicitHeight, texts.height) + 20

                        Rectangle {
                            id: separator

                            // Under the titles, however wide the times.
                            x: texts.x
                            width: parent.width - x
                            height: 1
                            visible: planRow.modelData.separator
                            color: Theme.hairline
                        }
                        Text {
                            id: timeText

                            objectName: "planTime"
                            x: 14
                            y: planRow.ruleHeight + (planRow.height - planRow.ruleHeight - height) / 2
                            width: rows.timeWidth
                            text: planRow.modelData.time
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.accentText
                        }
                        Column {
                            id: texts

                            x: timeText.x + timeText.width + 12
                            y: planRow.ruleHeight + (planRow.height - planRow.ruleHeight - height) / 2
                            width: Math.max(0, planRow.width - x - 14)
                            spacing: 2

                            Text {
                                objectName: "planTitle"
                                width: parent.width
                                text: planRow.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                            Text {
                                objectName: "planLength"
                                text: planRow.modelData.length
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.inkTertiary
                            }
                        }
                    }
                }
            }
        }
        Text {
            objectName: "emptyText"
            Layout.fillWidth: true
            visible: sheet.emptyText.length > 0
            text: sheet.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.inkTertiary
        }
        Text {
            objectName: "unplacedHeading"
            visible: sheet.unplaced.length > 0
            text: qsTr("Doesn’t fit today")
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            font.letterSpacing: 0.6
            font.capitalization: Font.AllUppercase
            color: Theme.inkFaint
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: sheet.unplaced.length > 0
            spacing: 6

            Repeater {
                model: sheet.unplaced

                Text {
                    required property string modelData

                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Theme.inkSecondary
                }
            }
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: calendarToggle.implicitHeight + 28

            PorcelainCard {
                anchors.fill: parent
                radius: 20
            }
            PorcelainToggleStyle {
                id: calendarToggle

                objectName: "calendarToggle"
                anchors.fill: parent
                anchors.margins: 14
                text: qsTr("Add to Google Calendar")
                checked: sheet.addToCalendar
                onToggled: sheet.addToCalendar = checked
                label: Component {
                    ColumnLayout {
                        spacing: 2

                        Text {
                            text: qsTr("Add to Google Calendar")
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            color: Theme.ink
                        }
                        Text {
                            text: qsTr("Blocks your time so meetings don’t land on it.")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: Theme.inkTertiary
                        }
                    }
                }
            }
        }
    }
}
