import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The "Custom" repeat sheet: frequency and interval, then by frequency the weekdays, the days of
// the month or a position in it, or the months with an optional position, and the rule's summary
// as it stands. "Done" hands the cleaned rule to `saved` and asks to close; "Cancel" only asks
// to close. It never writes the store. Call `start` with the rule and its anchor when shown.
Control {
    id: editor

    /// The rule being composed.
    readonly property alias controller: editing

    signal saved(var rule)
    signal dismissRequested

    function start(rule, anchor) {
        editing.start(rule, anchor)
    }

    padding: 0
    focusPolicy: Qt.StrongFocus
    Keys.onEscapePressed: editor.dismissRequested()

    RepeatEditorController {
        id: editing

        onSaved: rule => {
            editor.saved(rule)
            editor.dismissRequested()
        }
    }

    component CardText: Text {
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.weight: Font.Medium
        color: Theme.ink
    }
    component Card: Item {
        default property alias content: cardColumn.data
        property real inset: 12
        property real spacing: 12

        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 2 * inset

        PorcelainCard {
            anchors.fill: parent
            radius: 20
        }
        ColumnLayout {
            id: cardColumn

            x: parent.inset
            y: parent.inset
            width: parent.width - 2 * parent.inset
            spacing: parent.spacing
        }
    }
    // A day or month cell: accent when chosen, recessed otherwise. A round cell is a 38-point
    // circle centred in its share of the row.
    component ChoiceCell: PressStyle {
        id: choice

        property string label
        property bool selected
        property real minimumHeight: 36
        property bool round: false

        Layout.fillWidth: true
        Accessible.selected: selected
        contentItem: Item {
            implicitWidth: choice.round ? 38 : 10
            implicitHeight: choice.round ? 38 : choice.minimumHeight

            Rectangle {
                objectName: "cellFace"
                anchors.centerIn: parent
                width: choice.round ? 38 : parent.width
                height: choice.round ? 38 : parent.height
                radius: choice.round ? width / 2 : 10
                color: choice.selected ? Theme.accent : Theme.wellFill
            }
            Text {
                anchors.centerIn: parent
                text: choice.label
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: choice.selected ? Theme.surface : Theme.inkSecondary
            }
        }
    }
    // A text button of the sheet's bar, in the accent.
    component BarButton: PressStyle {
        id: barButton

        property bool strong: false

        Accessible.name: text
        contentItem: Text {
            text: barButton.text
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: barButton.strong ? Font.DemiBold : Font.Normal
            color: Theme.accent
            padding: 6
        }
    }
    component PositionPickers: RowLayout {
        spacing: 8

        PorcelainComboBox {
            Accessible.name: qsTr("Which")
            model: editing.ordinalOptions
            textRole: "title"
            currentIndex: editing.ordinalIndex
            onActivated: index => editing.setOrdinalIndex(index)
        }
        PorcelainComboBox {
            Accessible.name: qsTr("Day")
            model: editing.kindTitles
            currentIndex: editing.kindIndex
            // The weekdays above, the kinds of day below.
            dividerBefore: 7
            onActivated: index => editing.setKindIndex(index)
        }
        Item {
            Layout.fillWidth: true
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // The navigation bar: Cancel, the title, Done.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12

            BarButton {
                text: qsTr("Cancel")
                onClicked: editor.dismissRequested()
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Custom")
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            BarButton {
                text: qsTr("Done")
                strong: true
                onClicked: editing.done()
            }
        }

        ScrollView {
            id: scroller

            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            ColumnLayout {
                width: scroller.availableWidth - 36
                x: 18
                y: 18
                spacing: 16

                Card {
                    inset: 0
                    spacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8

                        CardText {
                            text: qsTr("Frequency")
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        PorcelainComboBox {
                            objectName: "frequencyPicker"
                            Accessible.name: qsTr("Frequency")
                            model: editing.frequencyTitles
                            currentIndex: editing.freq
                            onActivated: index => editing.freq = index
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        implicitHeight: 1
                        color: Theme.faded(Theme.ink, 0.06)
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        Layout.topMargin: 10
                        Layout.bottomMargin: 10

                        CardText {
                            Layout.fillWidth: true
                            text: editing.intervalLabel
                        }
                        // The stepper shows a stored interval outside its range clamped, and the
                        // rule keeps it until the stepper is used.
                        PorcelainStepper {
                            objectName: "intervalStepper"
                            from: 1
                            to: 999
                            value: editing.interval
                            editable: false
                            Accessible.name: editing.intervalLabel
                            onValueModified: editing.setInterval(value)
                        }
                    }
                }

                Card {
                    visible: editing.freq === 2

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        Repeater {
                            model: editing.weekdayCells

                            ChoiceCell {
                                required property var modelData

                                objectName: "weekdayCell"
                                round: true
                                label: modelData.text
                                selected: modelData.selected
                                Accessible.name: modelData.name
                                onClicked: editing.toggleWeekday(modelData.value)
                            }
                        }
                    }
                }

                Card {
                    visible: editing.freq === 3

                    PorcelainSegmented {
                        id: monthlyMode

                        readonly property string each: qsTr("Each")
                        readonly property string onThe: qsTr("On the…")

                        options: [each, onThe]
                        selection: editing.hasSetPos ? onThe : each
                        // Every tap counts, the chosen segment's too: "On the…" again resets the
                        // position from the anchor.
                        onActivated: option => {
                            editing.setMonthlyPosition(option === onThe)
                            selection = Qt.binding(() => editing.hasSetPos ? monthlyMode.onThe : monthlyMode.each)
                        }
                    }
                    GridLayout {
                        visible: !editing.hasSetPos
                        Layout.fillWidth: true
                        columns: 7
                        columnSpacing: 6
                        rowSpacing: 6

                        Repeater {
                            model: editing.monthDayCells

                            ChoiceCell {
                                required property var modelData

                                Layout.minimumWidth: 10
                                label: modelData.text
                                selected: modelData.selected
                                onClicked: editing.toggleMonthDay(modelData.value)
                            }
                        }
                    }
                    PositionPickers {
                        visible: editing.hasSetPos
                        Layout.fillWidth: true
                    }
                }

                Card {
                    visible: editing.freq === 4

                    GridLayout {
                        Layout.fillWidth: true
                        columns: 4
                        columnSpacing: 6
                        rowSpacing: 6

                        Repeater {
                            model: editing.monthCells

                            ChoiceCell {
                                required property var modelData

                                Layout.minimumWidth: 10
                                minimumHeight: 38
                                label: modelData.text
                                selected: modelData.selected
                                Accessible.name: modelData.text
                                onClicked: editing.toggleMonth(modelData.value)
                            }
                        }
                    }
                    PorcelainToggleStyle {
                        Layout.fillWidth: true
                        text: qsTr("Days of Week")
                        checked: editing.hasSetPos
                        onToggled: {
                            editing.setYearlyDaysOfWeek(checked)
                            checked = Qt.binding(() => editing.hasSetPos)
                        }
                    }
                    PositionPickers {
                        visible: editing.hasSetPos
                        Layout.fillWidth: true
                    }
                }

                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 6
                    Layout.rightMargin: 6
                    Layout.bottomMargin: 18
                    text: editing.summary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.inkTertiary
                }
            }
        }
    }
}
