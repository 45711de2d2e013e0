import QtQuick
import QtQuick.Window
import Velnor

// The settings sheet of an assistant: no Team and no Connections; notifications not yet allowed.
Window {
    width: 640
    height: 980
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — settings (assistant)"

    Item {
        anchors.centerIn: parent
        width: 480
        height: 900

        SheetBackground {
            anchors.fill: parent
        }

        SettingsView {
            anchors.fill: parent
        }
    }
}
