import QtQuick
import QtQuick.Layouts
import Velnor

// A sidebar row that leads somewhere other than a list: the invite row, Calendar and Review. It
// has the list rows' metrics; Calendar looks selected while the calendar is shown.
PressStyle {
    id: row

    property string symbol
    property string title
    /// The shortcut shown at the trailing edge; empty for none.
    property string hint
    property bool selected: false
    property color foreground: Theme.inkSecondary

    implicitHeight: 30
    Accessible.name: title
    Accessible.selected: selected
    // A row is a place to go: Return goes there, as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.faded(Theme.accent, 0.09)
            border.width: 0.5
            border.color: Theme.faded(Theme.accent, 0.25)
            opacity: row.selected ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                ContentSpring {}
            }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 10

            Item {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Layout.alignment: Qt.AlignVCenter

                SymbolImage {
                    anchors.centerIn: parent
                    name: row.symbol
                    size: 13
                    color: row.foreground
                }
            }
            Text {
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: row.selected ? Font.DemiBold : Font.Normal
                color: row.foreground
            }
            Text {
                Layout.alignment: Qt.AlignVCenter
                visible: row.hint.length > 0
                text: row.hint
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 11
                color: Theme.faded(Theme.inkFaint, 0.8)
            }
        }
    }
}
