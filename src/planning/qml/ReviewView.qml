import QtQuick
import QtQuick.Layouts
import Velnor

// The period review sheet: the period control (week, month, semester) above what the server wrote
// about that period, its six figures and its sections. Once a review has arrived it stays until
// another one replaces it; before that a progress indicator stands in.
SheetFrame {
    id: frame

    readonly property alias controller: review
    /// Fetches from the server when it appears; previews turn it off and present a payload instead.
    property bool live: true

    title: qsTr("Review")
    maxWidth: 640

    actions: HeaderButton {
        objectName: "refreshButton"
        symbol: "arrow.clockwise"
        label: qsTr("Refresh")
        busy: review.loading
        onClicked: review.startRefresh()
    }

    ReviewController {
        id: review

        onDismissRequested: frame.dismiss()
    }
    PlanningTones {
        id: toneColors
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 16

        PorcelainSegmented {
            objectName: "periodControl"
            Layout.fillWidth: true
            options: review.periods
            selection: review.period
            label: option => review.periodTitle(option)
            onActivated: option => review.period = option
        }
        Item {
            objectName: "progress"
            Layout.fillWidth: true
            implicitHeight: 60 + spinner.height
            visible: !review.hasReview

            Spinner {
                id: spinner

                anchors.horizontalCenter: parent.horizontalCenter
                y: 60
                width: 22
                height: 22
            }
        }
        ColumnLayout {
            objectName: "reviewContent"
            Layout.fillWidth: true
            visible: review.hasReview
            spacing: 16

            Text {
                objectName: "headline"
                Layout.fillWidth: true
                text: review.headline
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.5
                color: Theme.ink
            }
            GridLayout {
                objectName: "statsGrid"
                Layout.fillWidth: true
                columns: 3
                columnSpacing: 10
                rowSpacing: 10

                Repeater {
                    model: review.tiles

                    StatTile {
                        required property var modelData

                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        symbol: modelData.symbol
                        tint: toneColors.color(modelData.tone)
                        value: modelData.value
                        label: modelData.label
                    }
                }
            }
            Repeater {
                model: review.sections

                BriefSection {
                    required property var modelData

                    objectName: "section:" + modelData.key
                    title: modelData.title
                    symbol: modelData.symbol
                    rows: modelData.rows
                    tones: toneColors
                    onTaskActivated: taskId => review.openTask(taskId)
                }
            }
            RowLayout {
                objectName: "busiestDay"
                visible: review.busiestDayLine.length > 0
                spacing: 6

                SymbolImage {
                    Layout.alignment: Qt.AlignVCenter
                    name: "chart.bar.fill"
                    size: 13
                    color: Theme.inkTertiary
                }
                Text {
                    Layout.fillWidth: true
                    text: review.busiestDayLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.inkTertiary
                }
            }
        }
    }

    Component.onCompleted: {
        if (live)
            review.start()
    }
}
