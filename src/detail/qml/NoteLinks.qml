import QtQuick
import QtQuick.Layouts
import Velnor

// The links of the notes as typed, one capsule each (host and path), without the task's own
// link. A click opens the link through the guarded opener. Without links it takes no room.
ColumnLayout {
    id: links

    required property TaskDetailController controller

    visible: repeater.count > 0
    spacing: 6

    Repeater {
        id: repeater

        model: links.controller.noteLinks

        PressStyle {
            id: button

            required property var modelData
            required property int index

            objectName: "noteLink"
            Layout.topMargin: button.index === 0 ? 2 : 0
            Accessible.name: modelData.text
            onClicked: links.controller.openNoteLink(modelData.url)

            contentItem: Item {
                implicitWidth: face.implicitWidth + 20
                implicitHeight: face.implicitHeight + 12

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Theme.faded(Theme.accent, 0.08)
                }
                RowLayout {
                    id: face

                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 5

                    SymbolImage {
                        name: "link"
                        size: 12
                        color: Theme.accent
                    }
                    Text {
                        // Layouts round sizes to whole pixels: ceil keeps a text that fits from eliding.
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        Layout.maximumWidth: 240
                        text: button.modelData.text
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.accent
                    }
                }
            }
        }
    }
}
