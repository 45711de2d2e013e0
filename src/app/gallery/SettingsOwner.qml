import QtQuick
import QtQuick.Window
import Velnor

// The settings sheet of the account's owner (two assistants, Gmail and Slack connected,
// notifications on), from its top.
Window {
    width: 640
    height: 980
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — settings (owner)"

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
