import QtQuick
import QtQuick.Controls
import Velnor

// The calendar's hour grid: one row per hour from 07:00 to 22:00 with its label and line, the day's
// event cards and task blocks over them, and the current-time marker over everything. It opens
// scrolled to the hour before the current one.
Flickable {
    id: grid

    required property CalendarController controller
    // The first scroll happens once, when the grid first has a height.
    property bool scrolledToNow: false

    function scrollToNow() {
        if (scrolledToNow || height <= 0)
            return
        scrolledToNow = true
        contentY = Math.max(0, Math.min(controller.firstScrollY(), contentHeight - height))
    }

    clip: true
    contentWidth: width
    contentHeight: layers.y + layers.height + 40
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Item {
        id: layers

        x: 14
        // Room above the first hour for its label, which sits 7 points above its line.
        y: 8
        width: grid.width - 28
        height: grid.controller.gridHeight

        Binding {
            target: grid.controller
            property: "gridWidth"
            value: layers.width
        }

        Repeater {
            model: grid.controller.hourLabels

            Item {
                required property string modelData
                required property int index

                y: index * grid.controller.hourHeight
                width: layers.width
                height: grid.controller.hourHeight

                Text {
                    objectName: "hourLabel"
                    y: -7
                    width: 44
                    horizontalAlignment: Text.AlignRight
                    text: parent.modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.inkFaint
                }
                Rectangle {
                    x: 52
                    width: parent.width - x
                    height: 1
                    color: Theme.hairline
                }
            }
        }
        Repeater {
            model: grid.controller.blocks

            TimelineBlock {
                required property var modelData

                objectName: modelData.kind + "Block:" + modelData.id
                entry: modelData
                onClicked: grid.controller.openTask(modelData.id)
            }
        }
        Row {
            objectName: "nowMarker"
            visible: grid.controller.nowMarker.shown
            x: grid.controller.nowMarker.x
            y: grid.controller.nowMarker.y
            width: grid.controller.nowMarker.width
            height: 8

            Rectangle {
                width: 8
                height: 8
                radius: 4
                color: Theme.late
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 8
                height: 1.5
                color: Theme.late
            }
        }
        Item {
            // Over the layers while nothing has been loaded yet.
            y: (parent.height - height) / 2
            width: parent.width
            height: Math.min(200, parent.height)
            visible: grid.controller.loading

            Spinner {
                objectName: "loadingIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22
                height: 22
            }
        }
    }

    onHeightChanged: scrollToNow()
    Component.onCompleted: scrollToNow()
}
