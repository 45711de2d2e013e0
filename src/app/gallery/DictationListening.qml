import QtQuick
import QtQuick.Window
import Velnor

// The dictation sheet over the Today list while it listens: the level bars move with the voice
// and the transcript grows word by word.
Window {
    width: 560
    height: 700
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — dictation"

    SheetBackground {
        anchors.centerIn: parent
        width: 460
        height: 600
    }
    DictationSheet {
        anchors.centerIn: parent
        width: 460
        height: 600
        today: true
    }
}
