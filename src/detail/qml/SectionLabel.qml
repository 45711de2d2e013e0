import QtQuick
import Velnor

// The small upper-case title above a section of the task detail.
Text {
    textFormat: Text.PlainText
    font.pixelSize: 11
    font.weight: Font.Bold
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 0.9
    color: Theme.inkFaint
    leftPadding: 6
    rightPadding: 6
}
