import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The first row of the task detail: the close button (a glass circle in the inspector, a
// "Close" capsule in a sheet; both save first), the meta line midway (the tag's dot and name,
// then when the task was created), and the "More actions" menu with the task's commands.
RowLayout {
    id: header

    required property TaskDetailController controller
    property bool inInspector: true

    spacing: 8

    DetailCloseButton {
        objectName: "inspectorClose"
        inInspector: header.inInspector
        onClicked: header.controller.saveAndClose()
    }
    Item {
        Layout.fillWidth: true
    }
    RowLayout {
        objectName: "metaLine"
        spacing: 4

        Rectangle {
            visible: header.controller.area !== ""
            implicitWidth: 7
            implicitHeight: 7
            radius: 3.5
            color: header.controller.area === "work" ? Theme.work : Theme.personal
        }
        Text {
            visible: header.controller.area !== ""
            text: header.controller.area === "work" ? qsTr("Work") : qsTr("Personal")
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.inkFaint
        }
        Text {
            visible: header.controller.area !== ""
            text: "·"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.inkFaint
        }
        Text {
            visible: text !== ""
            text: header.controller.createdLabel
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.inkFaint
        }
    }
    Item {
        Layout.fillWidth: true
    }
    PressStyle {
        id: more

        objectName: "moreActions"
        Accessible.name: qsTr("More actions")
        onClicked: taskMenu.openFor(header.controller.taskId, more, 0, more.height)

        TaskMenu {
            id: taskMenu

            store: Store
        }

        contentItem: Item {
            implicitWidth: 36
            implicitHeight: 36

            GlassCircle {
                anchors.fill: parent
            }
            SymbolImage {
                anchors.centerIn: parent
                name: "ellipsis"
                size: 16
                color: Theme.inkSecondary
            }
        }
    }
}
