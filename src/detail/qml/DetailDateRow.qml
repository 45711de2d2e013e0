import QtQuick
import QtQuick.Layouts
import Velnor

// A date row of a task detail card: an icon tile, the title with the date below it as a button
// (when there is a date), and a switch. Tapping the date opens or closes the row's picker
// through `valueTapped`; the switch reports through `toggled` and shows `checked` as its owner
// decides.
Item {
    id: row

    property string symbol
    property color tint: Theme.accent
    property string title
    /// The date as shown; empty for none (no button, no room kept for it).
    property string value
    property color valueColor: Theme.inkSecondary
    property bool checked: false

    signal valueTapped
    signal toggled(bool on)

    implicitWidth: layout.implicitWidth + 28
    implicitHeight: layout.implicitHeight + 20

    RowLayout {
        id: layout

        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        IconTile {
            symbol: row.symbol
            color: row.tint
            size: 30
        }
        ColumnLayout {
            spacing: 1

            Text {
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.Medium
                color: Theme.ink
            }
            PressStyle {
                visible: row.value !== ""
                Accessible.name: row.value
                onClicked: row.valueTapped()

                contentItem: Text {
                    text: row.value
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: row.valueColor
                }
            }
        }
        Item {
            Layout.fillWidth: true
        }
        PorcelainToggleStyle {
            id: toggle

            Accessible.name: row.title
            checked: row.checked
            onToggled: {
                row.toggled(checked)
                // The owner decides what the switch shows.
                checked = Qt.binding(() => row.checked)
            }
        }
    }
}
