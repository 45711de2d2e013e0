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

    Rectangle {
        anchors.centerIn: parent
        width: 480
        height: 900
        radius: 12
        clip: true
        color: "transparent"
        border.width: 1
        border.color: Theme.hairline

        SettingsView {
            anchors.fill: parent
        }
    }
}
