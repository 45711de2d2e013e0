import QtQuick
import QtQuick.Layouts
import Velnor

// A titled card of the brief and the review: the title in small capitals with its symbol above a
// porcelain card holding the rows (tasks, meetings or plain lines), or the empty line when there
// are none. A task row reports its id through `taskActivated`.
ColumnLayout {
    id: section

    property string title
    property string symbol
    /// [{kind, id, title, number, dot, tone, time, length}]
    property var rows: []
    property string emptyText
    property PlanningTones tones: PlanningTones {}

    // The meeting times as the server wrote them ("4:00 PM" too), whole and in one column.
    readonly property real timeWidth: {
        let widest = 52
        for (const row of rows) {
            if (row.kind === "meeting")
                widest = Math.max(widest, Math.ceil(timeMetrics.advanceWidth(row.time)))
        }
        return widest
    }

    signal taskActivated(string taskId)

    Layout.fillWidth: true
    spacing: 8

    FontMetrics {
        id: timeMetrics

        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    RowLayout {
        Layout.leftMargin: 4
        spacing: 5

        SymbolImage {
            Layout.alignment: Qt.AlignVCenter
            name: section.symbol
            size: 11.5
            color: Theme.inkFaint
        }
        Text {
            Layout.alignment: Qt.AlignVCenter
            text: section.title
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            font.letterSpacing: 0.6
            font.capitalization: Font.AllUppercase
            color: Theme.inkFaint
        }
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 8

        PorcelainCard {
            anchors.fill: parent
            radius: 18
        }
        ColumnLayout {
            id: card

            y: 4
            width: parent.width
            spacing: 0

            Text {
                objectName: "emptyLine"
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: 9
                Layout.bottomMargin: 9
                visible: section.rows.length === 0
                text: section.emptyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Theme.inkTertiary
            }
            Repeater {
                model: section.rows

                delegate: ColumnLayout {
                    id: entry

                    required property var modelData

                    Layout.fillWidth: true
                    spacing: 0

                    BriefRow {
                        objectName: "briefRow"
                        visible: entry.modelData.kind === "item"
                        number: entry.modelData.number
                        dot: entry.modelData.dot
                        markerColor: section.tones.color(entry.modelData.tone)
                        title: entry.modelData.title
                        onClicked: section.taskActivated(entry.modelData.id)
                    }
                    RowLayout {
                        objectName: "meetingRow"
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        Layout.topMargin: 9
                        Layout.bottomMargin: 9
                        visible: entry.modelData.kind === "meeting"
                        spacing: 8

                        Text {
                            objectName: "meetingTime"
                            Layout.preferredWidth: section.timeWidth
                            Layout.minimumWidth: section.timeWidth
                            Layout.alignment: Qt.AlignVCenter
                            text: entry.modelData.time
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.accentText
                        }
                        Text {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            text: entry.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 15
                            color: Theme.ink
                        }
                        Text {
                            Layout.alignment: Qt.AlignVCenter
                            text: entry.modelData.length
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.inkFaint
                        }
                    }
                    Text {
                        objectName: "lineRow"
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        Layout.topMargin: 6
                        Layout.bottomMargin: 6
                        visible: entry.modelData.kind === "line"
                        text: entry.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 14
                        color: Theme.inkSecondary
                    }
                }
            }
        }
    }
}
