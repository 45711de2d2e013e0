import QtQuick
import QtQuick.Layouts
import Velnor

// A labelled value of the settings form: the label on the leading side, the value (with an
// optional symbol before it) on the trailing side; not editable.
SettingsRow {
    id: row

    property string label
    property string value
    property string symbol
    property color symbolColor: Theme.inkTertiary

    RowLayout {
        width: parent.width
        spacing: 10

        Text {
            text: row.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.ink
        }
        Item {
            Layout.fillWidth: true
        }
        SymbolImage {
            visible: row.symbol.length > 0
            name: row.symbol
            size: 13
            color: row.symbolColor
        }
        Text {
            objectName: "value"
            Layout.maximumWidth: row.width * 0.6
            text: row.value
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: 14
            color: Theme.inkTertiary
        }
    }
}
