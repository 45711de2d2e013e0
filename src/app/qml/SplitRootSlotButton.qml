import QtQuick
import QtQuick.Controls
import Velnor

// A round glass button that holds the place of a header control of another part of the
// application until that control exists. Its object name is the control's type name, for tests;
// people see only its label and its help text.
PressStyle {
    id: button

    /// The type name of the control it stands for.
    property string viewName
    /// What accessibility reads.
    property string label
    /// The tooltip; none when empty.
    property string help
    property string symbol
    property real size: 36

    objectName: viewName
    implicitWidth: size
    implicitHeight: size
    opacity: enabled ? 1 : 0.45
    Accessible.name: label

    Hint {
        text: button.help
    }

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
