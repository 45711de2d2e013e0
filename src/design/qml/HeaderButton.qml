import QtQuick
import QtQuick.Controls
import Velnor

// The small circular icon button among a sheet's header actions. While `busy` it shows a spinner
// instead of its symbol and ignores clicks; its label stays its accessible name and tool tip.
Item {
    id: root

    property string symbol
    property string label
    property bool busy: false

    signal clicked

    implicitWidth: 34
    implicitHeight: 34
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: label

    Hint {
        text: root.label
        hovered: hover.hovered
    }

    // On the wrapper, not the button: a disabled button would no longer report hovering.
    HoverHandler {
        id: hover
    }

    PressStyle {
        id: button

        anchors.fill: parent
        enabled: !root.busy
        Accessible.name: root.label
        onClicked: root.clicked()

        contentItem: Item {
            GlassCircle {
                anchors.fill: parent
            }
            SymbolImage {
                anchors.centerIn: parent
                visible: !root.busy
                name: root.symbol
                size: 13
                color: Theme.inkSecondary
            }
            Spinner {
                anchors.centerIn: parent
                visible: root.busy
                color: Theme.inkSecondary
            }
        }
    }
}
