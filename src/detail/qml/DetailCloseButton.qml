import QtQuick
import QtQuick.Controls
import Velnor

// The task detail's close button: a glass circle with a cross in the inspector, a "Close"
// capsule in a sheet.
PressStyle {
    id: close

    property bool inInspector: true

    Accessible.name: qsTr("Close")

    Hint {
        text: close.inInspector ? qsTr("Close (Esc)") : ""
    }

    contentItem: Item {
        implicitWidth: close.inInspector ? 32 : closeText.implicitWidth + 28
        implicitHeight: close.inInspector ? 32 : 36

        GlassCircle {
            anchors.fill: parent
            visible: close.inInspector
        }
        GlassCapsule {
            anchors.fill: parent
            visible: !close.inInspector
        }
        SymbolImage {
            anchors.centerIn: parent
            visible: close.inInspector
            name: "xmark"
            size: 13
            color: Theme.inkSecondary
        }
        Text {
            id: closeText

            anchors.centerIn: parent
            visible: !close.inInspector
            text: qsTr("Close")
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.Medium
            color: Theme.inkSecondary
        }
    }
}
