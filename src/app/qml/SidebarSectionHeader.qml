import QtQuick
import Velnor

// A section title of the sidebar ("Lists", "Connected"), in capitals.
Text {
    /// Stands 14 points further from what precedes it.
    property bool spaced: false

    leftPadding: 10
    rightPadding: 10
    topPadding: 4 + (spaced ? 14 : 0)
    bottomPadding: 4
    textFormat: Text.PlainText
    font.family: "monospace"
    font.pixelSize: 10
    font.weight: Font.Medium
    font.letterSpacing: 1.2
    font.capitalization: Font.AllUppercase
    color: Theme.faded(Theme.inkSecondary, 0.55)
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
}
