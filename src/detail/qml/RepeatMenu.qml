import QtQuick
import QtQuick.Controls
import Velnor

// The menu of repeat choices behind a face of the caller's (`label`): "Never", the ten presets,
// the rule in force when it is no preset, and "Custom…". The rule in force is marked. A pick
// hands the chosen rule to `picked` (undefined for "Never"); "Custom…" asks for the editor.
// The menu stores nothing.
Item {
    id: repeatMenu

    /// The rule in force: a `RepeatRule`, or undefined.
    property var rule
    /// The face of the menu; the whole face opens it.
    property Component label: null
    readonly property alias menu: popup

    signal picked(var rule)
    signal customRequested

    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight

    RepeatMenuController {
        id: choices

        rule: repeatMenu.rule
        onPicked: rule => repeatMenu.picked(rule)
    }

    PressStyle {
        id: face

        anchors.fill: parent
        Accessible.role: Accessible.ButtonMenu
        onClicked: popup.popup(face, 0, face.height)

        contentItem: Loader {
            sourceComponent: repeatMenu.label
        }
    }

    PorcelainMenu {
        id: popup

        // Wide enough for the custom rule's summary.
        width: Math.max(implicitWidth, customWidth.advanceWidth + 64)

        TextMetrics {
            id: customWidth

            font.pixelSize: 13
            text: choices.customTitle
        }
        Instantiator {
            model: choices.options

            delegate: PorcelainMenuItem {
                required property var modelData
                required property int index

                objectName: "repeat-" + modelData.tag
                markable: true
                text: modelData.title
                marked: modelData.tag === choices.selectionTag
                onTriggered: choices.select(modelData.tag)
            }
            onObjectAdded: (index, item) => popup.insertItem(index, item)
            onObjectRemoved: (index, item) => popup.removeItem(item)
        }
        // The rule in force when it is no preset: marked, and picking it changes nothing.
        PorcelainMenuSeparator {
            visible: choices.customTitle !== ""
            height: visible ? implicitHeight : 0
        }
        PorcelainMenuItem {
            objectName: "repeat-custom"
            markable: true
            visible: choices.customTitle !== ""
            height: visible ? implicitHeight : 0
            text: choices.customTitle
            marked: true
            onTriggered: choices.select("custom")
        }
        PorcelainMenuSeparator {}
        PorcelainMenuItem {
            objectName: "repeat-customEditor"
            markable: true
            text: qsTr("Custom…")
            onTriggered: repeatMenu.customRequested()
        }
    }
}
