import QtQuick
import QtQuick.Layouts
import Velnor

// A button of the settings form spanning its row: an optional symbol, the title in the accent
// colour (the late colour when destructive), and a spinner at the trailing edge while busy.
SettingsRow {
    id: row

    property string text
    property string symbol
    property bool destructive: false
    property bool busy: false
    /// A chevron at the trailing edge: the row leads to another page.
    property bool navigates: false
    property color tint: destructive ? Theme.late : (navigates ? Theme.ink : Theme.accentText)

    signal clicked

    opacity: enabled ? 1 : 0.45

    PressStyle {
        id: button

        width: parent.width
        implicitHeight: Math.max(22, line.implicitHeight)
        text: row.text
        Accessible.name: row.text
        onClicked: row.clicked()

        contentItem: RowLayout {
            id: line

            spacing: 8

            SymbolImage {
                visible: row.symbol.length > 0
                name: row.symbol
                size: 13
                color: row.tint
            }
            Text {
                Layout.fillWidth: true
                text: row.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 14
                color: row.tint
            }
            Spinner {
                objectName: "busySpinner"
                visible: row.busy
            }
            SymbolImage {
                visible: row.navigates
                name: "chevron.right"
                size: 11
                color: Theme.inkFaint
            }
        }
    }
}
