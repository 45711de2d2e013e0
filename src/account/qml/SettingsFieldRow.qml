import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// A text field of the settings form: its title on the leading side, the field filling the rest.
SettingsRow {
    id: row

    property string label
    property alias text: field.text
    property alias field: field

    signal textEdited

    verticalPadding: 4

    RowLayout {
        width: parent.width
        spacing: 10

        Text {
            Layout.preferredWidth: 64
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 14
            color: Theme.ink
        }
        TextField {
            id: field

            Layout.fillWidth: true
            leftPadding: 0
            rightPadding: 0
            placeholderText: row.label
            color: Theme.ink
            placeholderTextColor: Theme.inkFaint
            selectionColor: Theme.faded(Theme.accent, 0.35)
            selectedTextColor: Theme.ink
            cursorDelegate: BlinkingCaret {}
            font.pixelSize: 14
            horizontalAlignment: TextInput.AlignRight
            background: null
            Accessible.name: row.label
            onTextEdited: row.textEdited()
        }
    }
}
