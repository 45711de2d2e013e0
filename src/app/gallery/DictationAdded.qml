import QtQuick
import QtQuick.Window
import Velnor

// The dictation sheet over the Work list just after Add: the card with what was understood, and
// Close in place of Cancel and Add.
Window {
    width: 560
    height: 700
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — dictation added"

    SheetBackground {
        anchors.centerIn: parent
        width: 460
        height: 600
    }
    DictationSheet {
        id: sheet

        anchors.centerIn: parent
        width: 460
        height: 600
        area: "work"
    }
    Connections {
        // Adds once the whole sentence has been heard.
        target: sheet.controller.voice

        function onTranscriptChanged() {
            if (sheet.controller.voice.transcript.endsWith("9 am"))
                sheet.controller.add()
        }
    }
}
