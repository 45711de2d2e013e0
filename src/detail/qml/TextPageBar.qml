import QtQuick
import QtQuick.Layouts
import Velnor

// Under an editor whose text is longer than one page: where the shown page lies in the whole
// text, and the buttons to the page before and the page after. A text that fits takes no room.
RowLayout {
    id: bar

    required property TextPages pages

    visible: pages.paged
    spacing: 6

    Text {
        objectName: "pagePosition"
        Layout.fillWidth: true
        text: bar.pages.position
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.inkFaint
    }

    Repeater {
        model: [
            { "name": "previousPage", "symbol": "chevron.left", "text": qsTr("Previous"), "next": false },
            { "name": "nextPage", "symbol": "chevron.right", "text": qsTr("Next"), "next": true }
        ]

        PressStyle {
            id: button

            required property var modelData

            objectName: modelData.name
            enabled: modelData.next ? bar.pages.hasNext : bar.pages.hasPrevious
            opacity: enabled ? 1 : 0.4
            Accessible.name: modelData.text
            onClicked: modelData.next ? bar.pages.showNext() : bar.pages.showPrevious()

            contentItem: Item {
                implicitWidth: face.implicitWidth + 20
                implicitHeight: face.implicitHeight + 10

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Theme.faded(Theme.accent, 0.08)
                }
                RowLayout {
                    id: face

                    anchors.centerIn: parent
                    spacing: 4
                    layoutDirection: button.modelData.next ? Qt.RightToLeft : Qt.LeftToRight

                    SymbolImage {
                        name: button.modelData.symbol
                        size: 11
                        color: Theme.accent
                    }
                    Text {
                        text: button.modelData.text
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.accent
                    }
                }
            }
        }
    }
}
