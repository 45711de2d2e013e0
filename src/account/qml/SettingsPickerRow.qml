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
        TextMetrics {
            id: widest

            font.pixelSize: 14
            text: row.options.reduce((longest, option) => {
                const candidate = String(option.text)
                return candidate.length > longest.length ? candidate : longest
            }, "")
        }
        ComboBox {
            id: box

            objectName: "picker"
            model: row.options
            textRole: "text"
            valueRole: "value"
            // Found in the options themselves: indexOfValue answers -1 until the box has read its
            // model, and a binding on it is not evaluated again afterwards.
            currentIndex: row.options.findIndex(option => option.value === row.value)
            implicitHeight: 30
            // Wide enough for the longest option, so that choosing another keeps the row still.
            implicitWidth: Math.ceil(widest.advanceWidth) + 14 + leftPadding + rightPadding
            Accessible.name: row.label
            onActivated: index => row.chosen(row.options[index].value)

            contentItem: Text {
                leftPadding: 10
                rightPadding: 4
                verticalAlignment: Text.AlignVCenter
                text: box.displayText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 14
                color: Theme.ink
            }
            indicator: SymbolImage {
                x: box.width - width - 8
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.up.chevron.down"
                size: 10
                color: Theme.inkTertiary
            }
            leftPadding: 0
            rightPadding: 26
            background: Rectangle {
                radius: 7
                color: Theme.chipFill
                border.width: 1
                border.color: Theme.hairline
            }
            delegate: ItemDelegate {
                id: entry

                required property int index
                required property var modelData

                width: ListView.view ? ListView.view.width : implicitWidth
                highlighted: box.highlightedIndex === index
                contentItem: Text {
                    text: entry.modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: entry.index === box.currentIndex ? Font.DemiBold : Font.Normal
                    color: entry.highlighted ? Theme.surface : Theme.ink
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 5
                    color: entry.highlighted ? Theme.accent : "transparent"
                }
            }
            popup: Popup {
                y: box.height + 4
                width: Math.max(box.width, 160)
                padding: 4
                implicitHeight: contentItem.implicitHeight + 8

                contentItem: ListView {
                    clip: true
                    implicitHeight: contentHeight
                    model: box.popup.visible ? box.delegateModel : null
                    currentIndex: box.highlightedIndex
                }
                background: Rectangle {
                    radius: 9
                    color: Theme.raised
                    border.width: 1
                    border.color: Theme.hairline
                }
            }
        }
    }
}
