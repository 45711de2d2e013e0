import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// A picker of the settings form: its title on the leading side and a pop-up menu of `options`
// ([{value, text}]) showing `value` on the trailing side. Choosing an entry reports its value
// through `chosen`, also when it is the one shown.
SettingsRow {
    id: row

    property string label
    property var options: []
    property var value

    signal chosen(var value)

    verticalPadding: 5

    RowLayout {
        width: parent.width
        spacing: 10

        Text {
            Layout.fillWidth: true
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 14
            color: Theme.ink
        }
        PorcelainComboBox {
            id: box

            objectName: "picker"
            model: row.options
            textRole: "text"
            valueRole: "value"
            // Found in the options themselves: indexOfValue answers -1 until the box has read its
            // model, and a binding on it is not evaluated again afterwards.
            currentIndex: row.options.findIndex(option => option.value === row.value)
            Accessible.name: row.label
            onActivated: index => row.chosen(row.options[index].value)
        }
    }
}
