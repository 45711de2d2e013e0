import QtQuick
import QtQuick.Controls
import Velnor

// A round glass button that holds the place of a header control of another part of the
// application, named after it, until that control exists.
PressStyle {
    id: button

    property string viewName
    property string symbol
    property real size: 36

    objectName: viewName
    implicitWidth: size
    implicitHeight: size
    opacity: enabled ? 1 : 0.45
    Accessible.name: viewName

    ToolTip.text: viewName
    ToolTip.visible: hovered
    ToolTip.delay: 600

    contentItem: Item {
        GlassCircle {
            anchors.fill: parent
        }
        SymbolImage {
            anchors.centerIn: parent
            name: button.symbol
            size: 14
            color: Theme.inkSecondary
        }
    }
}
