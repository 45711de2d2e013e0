import QtQuick
import Velnor

// The help text of the control it is declared in, shown on the app's tooltip while the control is
// hovered: `Hint { text: qsTr("Flag") }`. Every control's tooltip goes through it (Qt's attached
// ToolTip would draw the stock one). The tooltip is made the first time it is wanted, then kept.
Loader {
    id: hint

    /// The help text; none when empty.
    property string text
    /// Whether the control is hovered: its own `hovered`, unless bound to another source (a
    /// disabled control reports no hovering).
    property bool hovered: parent !== null && parent.hovered === true
    readonly property bool wanted: hovered && text.length > 0

    active: false
    onWantedChanged: {
        if (wanted)
            active = true
    }

    sourceComponent: PorcelainToolTip {
        id: tip

        parent: hint.parent
        text: hint.text
        // Bound once made, so that the first showing waits for the hover delay as later ones do.
        Component.onCompleted: tip.visible = Qt.binding(() => hint.wanted)
    }
}
