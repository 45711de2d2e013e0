import QtQuick
import QtQuick.Layouts
import Velnor

// The calendar in the main window's detail area: the shown day's title and "Plan my day", the week
// navigator, the reconnect banner, the strip of all-day events and tasks due that day, and the hour
// grid. A plan from the server comes up in the plan sheet.
Item {
    id: root

    readonly property alias controller: calendar
    /// Fetches from the server when it appears; previews turn it off and present a payload instead.
    property bool live: true

    implicitWidth: 720
    implicitHeight: 720

    CalendarController {
        id: calendar
    }

    CanvasBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "calendarHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 8

            ColumnLayout {
                Layout.alignment: Qt.AlignBottom
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "dayTitle"
                    Layout.fillWidth: true
                    text: calendar.dayTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.inkFaint
                }
                Text {
                    text: qsTr("Calendar")
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    font.weight: Font.ExtraBold
                    font.letterSpacing: -0.8
                    color: Theme.ink
                    style: Text.Raised
                    styleColor: Theme.sheen
                }
            }
            PressStyle {
                id: planButton

                objectName: "planButton"
                Layout.alignment: Qt.AlignBottom
                Layout.preferredHeight: 38
                enabled: calendar.canPlan
                opacity: enabled || calendar.planning ? 1 : 0.5
                Accessible.name: qsTr("Plan my day")
                onClicked: calendar.planDay()

                contentItem: Item {
                    implicitWidth: planLabel.implicitWidth + 28
                    implicitHeight: 38

                    AccentGlassCapsule {
                        anchors.fill: parent
                    }
                    Row {
                        id: planLabel

                        anchors.centerIn: parent
                        spacing: 6

                        Item {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 17
                            height: 17

                            SymbolImage {
                                anchors.centerIn: parent
                                visible: !calendar.planning
                                name: "wand.and.stars"
                                size: 13.5
                                color: Theme.surface
                            }
                            Spinner {
                                anchors.fill: parent
                                visible: calendar.planning
                                color: Theme.surface
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Plan my day")
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.surface
                        }
                    }
                }
            }
        }
        WeekNavigator {
            objectName: "weekNavigator"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 10
            controller: calendar
        }
        Rectangle {
            objectName: "reconnectBanner"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 8
            visible: calendar.reconnectText.length > 0
            implicitHeight: bannerRow.implicitHeight + 24
            radius: 14
            color: Theme.accentTint

            RowLayout {
                id: bannerRow

                anchors.fill: parent
                anchors.margins: 12
                spacing: 10

                SymbolImage {
                    Layout.alignment: Qt.AlignVCenter
                    name: "calendar.badge.exclamationmark"
                    size: 15
                    color: Theme.accent
                }
                Text {
                    objectName: "reconnectText"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: calendar.reconnectText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.inkSecondary
                }
            }
        }
        ListView {
            objectName: "allDayStrip"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            Layout.bottomMargin: 8
            visible: count > 0
            orientation: ListView.Horizontal
            spacing: 6
            leftMargin: 14
            rightMargin: 14
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: calendar.allDayItems

            delegate: PressStyle {
                id: chip

                required property var modelData
                readonly property bool isTask: modelData.kind === "task"

                objectName: modelData.kind + "Chip:" + modelData.id
                y: (ListView.view.height - height) / 2
                enabled: isTask
                Accessible.name: modelData.title
                onClicked: calendar.openTask(modelData.id)

                contentItem: Item {
                    implicitWidth: chipRow.implicitWidth + 20
                    implicitHeight: chipRow.implicitHeight + 12

                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Theme.chipFill
                    }
                    Row {
                        id: chipRow

                        anchors.centerIn: parent
                        spacing: 5

                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: chip.isTask ? "flag.checkered" : "calendar"
                            size: 11
                            color: chip.isTask ? Theme.soon : Theme.inkTertiary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.title
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: chip.isTask ? Theme.soon : Theme.inkTertiary
                        }
                    }
                }
            }
        }
        CalendarTimeline {
            objectName: "hourGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: calendar
        }
    }

    SplitRootSheet {
        objectName: "planSheet"
        presented: calendar.hasPlan
        sheetSize: Qt.size(Math.max(440, Math.min(560, root.width - 40)), Math.max(520, Math.min(680, root.height - 40)))
        onDismissed: calendar.dismissPlan()
        content: PlanSheet {
            calendarController: calendar
            onDismissRequested: calendar.dismissPlan()
        }
    }

    Component.onCompleted: {
        if (live)
            calendar.start()
    }
}
