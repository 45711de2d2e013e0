import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// One block of an article: an image, a heading, a quote, a list item or a paragraph. Text blocks
// offer "Turn into a task" and "Copy" on a right-click or a long press.
Item {
    id: block

    /// {kind: "img" | "h" | "q" | "li" | "p", text, imageUrl}
    required property var entry
    readonly property bool isText: entry.kind !== "img"

    signal turnIntoTask(string text)
    signal copy(string text)

    component SymbolMenuItem: PorcelainMenuItem {
        id: menuItem

        property string symbol

        contentItem: RowLayout {
            spacing: 8

            SymbolImage {
                Layout.alignment: Qt.AlignVCenter
                name: menuItem.symbol
                size: 13
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: menuItem.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.ink
            }
        }
    }

    Layout.fillWidth: true
    implicitHeight: entry.kind === "img" ? image.height : (entry.kind === "h" ? heading.implicitHeight + 6
                                                                             : textColumn.implicitHeight)

    RemoteImage {
        id: image

        visible: block.entry.kind === "img"
        width: parent.width
        // As tall as the image's own shape asks at this width, at most 320 points.
        height: visible ? (loaded ? Math.min(320, width * imageSize.height / Math.max(1, imageSize.width)) : 1) : 0
        url: block.entry.imageUrl
        maxPixels: 1400
        fillMode: RemoteImage.Fit
        radius: 12
    }
    Text {
        id: heading

        y: 6
        width: parent.width
        visible: block.entry.kind === "h"
        text: block.entry.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: "serif"
        font.pixelSize: 20
        font.bold: true
        color: Theme.ink
    }
    RowLayout {
        id: textColumn

        width: parent.width
        visible: block.entry.kind === "q" || block.entry.kind === "li" || block.entry.kind === "p"
        spacing: block.entry.kind === "q" ? 12 : 10

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 3
            visible: block.entry.kind === "q"
            color: Theme.faded(Theme.accent, 0.5)
        }
        Text {
            Layout.alignment: Qt.AlignTop
            visible: block.entry.kind === "li"
            text: "•"
            textFormat: Text.PlainText
            font.pixelSize: 17
            color: Theme.inkFaint
        }
        Text {
            objectName: "blockText"
            Layout.fillWidth: true
            text: block.entry.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: "serif"
            font.pixelSize: block.entry.kind === "p" ? 17.5 : 17
            font.italic: block.entry.kind === "q"
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.2 + (block.entry.kind === "p" ? 6 : 5)
            color: block.entry.kind === "q" ? Theme.inkSecondary : Theme.ink
        }
    }

    TapHandler {
        enabled: block.isText
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => menu.popup()
    }
    TapHandler {
        enabled: block.isText
        acceptedDevices: PointerDevice.TouchScreen
        onLongPressed: menu.popup()
    }
    PorcelainMenu {
        id: menu

        objectName: "blockMenu"

        SymbolMenuItem {
            text: qsTr("Turn into a task")
            symbol: "checklist"
            onTriggered: block.turnIntoTask(block.entry.text)
        }
        SymbolMenuItem {
            text: qsTr("Copy")
            symbol: "doc.on.doc"
            onTriggered: block.copy(block.entry.text)
        }
    }
}
