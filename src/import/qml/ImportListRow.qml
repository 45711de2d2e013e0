import QtQuick
import QtQuick.Layouts
import Velnor

// One list of the import sheet: its tick, title and count (a press anywhere there ticks or
// unticks it), and the Work / Personal picker of the tag its tasks get. The picker stays usable
// on an unticked list, only dimmed.
Item {
    id: row

    required property var controller
    required property string listId
    required property string title
    required property string countText
    required property bool chosen
    required property var area

    implicitHeight: layout.implicitHeight + 20

    RowLayout {
        id: layout

        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        PressStyle {
            id: tick

            objectName: "tick"
            Layout.fillWidth: true
            implicitHeight: tickRow.implicitHeight
            Accessible.role: Accessible.CheckBox
            Accessible.name: row.title
            Accessible.checked: row.chosen
            onClicked: row.controller.setChosen(row.listId, !row.chosen)

            contentItem: RowLayout {
                id: tickRow

                spacing: 12

                CompletionButton {
                    objectName: "circle"
                    size: 24
                    done: row.chosen
                    // Bound now: a tick lands 0.56 s later, whatever the row shows by then.
                    action: row.controller.setChosen.bind(row.controller, row.listId, !row.chosen)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1

                    Text {
                        objectName: "listTitle"
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                    Text {
                        objectName: "listCount"
                        Layout.fillWidth: true
                        text: row.countText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: Theme.inkTertiary
                    }
                }
                Item {
                    Layout.minimumWidth: 6
                }
            }
        }
        PorcelainSegmented {
            id: picker

            objectName: "areaPicker"
            // The segments' own width: capped, "Personal" came out cut ("Perso…").
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: implicitWidth
            opacity: row.chosen ? 1 : 0.4
            options: ["work", "perso"]
            selection: row.area
            pixelSize: 12
            label: option => option === "work" ? qsTr("Work") : qsTr("Personal")
            dot: option => option === "work" ? Theme.work : Theme.personal
            onActivated: option => {
                row.controller.setArea(row.listId, option)
                // The picker wrote its own selection; the list's tag decides what it shows.
                selection = Qt.binding(() => row.area)
            }
        }
    }
}
