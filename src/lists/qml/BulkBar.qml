import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The multi-selection bar: the count, "Select All" and "Done" over a row of action tiles that act
// on every picked task at once. Complete and Delete end the selection, as do Done and Escape.
Item {
    id: bar

    required property SplitRootState windowState
    readonly property alias controller: bulk
    /// Whether Escape ends the selection (something nearer may take it first).
    property bool escapeEnabled: true
    /// What the bar floats over (the list), blurred behind its glass.
    property Item backdrop: null

    implicitWidth: 680
    implicitHeight: content.implicitHeight + 20

    BulkBarController {
        id: bulk

        windowState: bar.windowState
    }

    Shortcut {
        sequence: StandardKey.Cancel
        // Not while a menu or a popover is open: Escape closes that first.
        enabled: bulk.pickedCount > 0 && bar.escapeEnabled
                 && !(bar.Overlay.overlay && bar.Overlay.overlay.children.length > 0)
        onActivated: bulk.done()
    }

    GlassBlur {
        id: blur

        anchors.fill: parent
        radius: 26
        backdrop: bar.backdrop
    }
    GlassShape {
        anchors.fill: parent
        radius: 26
    }
    Rectangle {
        // Frosts the glass enough for the count and the tiles to read over the blurred rows;
        // without the blur, rows would show through sharp, so the fill all but hides them.
        // Canvas-coloured, so the raised tiles stand out on it.
        anchors.fill: parent
        radius: 26
        color: Theme.faded(Theme.canvasBottom, blur.live ? 0.6 : 0.94)
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        RowLayout {
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 14

            Text {
                objectName: "bulkCount"
                text: bulk.countText
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.inkSecondary
            }
            Item {
                Layout.fillWidth: true
            }
            PressStyle {
                objectName: "bulkSelectAll"
                onClicked: bulk.selectAll()
                contentItem: Text {
                    text: qsTr("Select All")
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.accent
                }
            }
            PressStyle {
                objectName: "bulkDone"
                onClicked: bulk.done()
                contentItem: Text {
                    text: qsTr("Done")
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: Theme.accent
                }
            }
        }
        RowLayout {
            spacing: 6
            enabled: bulk.pickedCount > 0
            opacity: enabled ? 1 : 0.45

            Repeater {
                model: bulk.tiles

                delegate: PressStyle {
                    id: tile

                    required property var modelData

                    objectName: "bulkTile:" + (modelData.id || modelData.title)
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumHeight: 50
                    Accessible.name: modelData.title
                    onClicked: {
                        if (modelData.kind === "submenu")
                            tileMenu.popup(tile, 0, tile.height);
                        else
                            bulk.run(modelData.id);
                    }

                    contentItem: Item {
                        implicitHeight: 50

                        Rectangle {
                            anchors.fill: parent
                            radius: 14
                            color: Theme.faded(Theme.raised, 0.7)
                        }
                        Column {
                            anchors.centerIn: parent
                            spacing: 4

                            SymbolImage {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: tile.modelData.symbol
                                size: 15
                                color: OriginActions.actionTint(tile.modelData.tint, Theme.appearance)
                            }
                            TextMetrics {
                                id: titleLine

                                text: tile.modelData.title
                                font: titleText.font
                            }
                            Text {
                                id: titleText

                                anchors.horizontalCenter: parent.horizontalCenter
                                // From the title on one line at its own size: a shrinking text's
                                // implicit width follows its width.
                                width: Math.min(Math.ceil(titleLine.advanceWidth) + 1, tile.width - 6)
                                text: tile.modelData.title
                                textFormat: Text.PlainText
                                font.pixelSize: 10
                                font.weight: Font.DemiBold
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 8
                                elide: Text.ElideRight
                                color: Theme.inkSecondary
                            }
                        }
                    }

                    ActionMenu {
                        id: tileMenu

                        entries: tile.modelData.children
                        onChosen: action => bulk.run(action)
                    }
                }
            }
        }
    }
}
