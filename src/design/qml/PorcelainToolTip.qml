import QtQuick
import QtQuick.Controls
import Velnor

// The app's tooltip: a short line of secondary text on the raised surface, after the usual
// hover delay. Show it with `visible: hovered` on the control it explains.
ToolTip {
    id: tip

    delay: 600
    padding: 6
    leftPadding: 9
    rightPadding: 9
    margins: 8
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.inkSecondary
    }
    background: PorcelainPopupSurface {
        radius: 7
    }
}
