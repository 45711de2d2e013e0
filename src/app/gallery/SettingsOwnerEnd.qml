import QtQuick
import QtQuick.Window
import Velnor

// The owner's settings sheet scrolled to its end: connections, sync and sign-out.
Window {
    width: 640
    height: 980
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — settings (owner, end)"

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
            id: view

            anchors.fill: parent
        }
    }
    // Follows the form's height as its layout settles, which takes a few frames.
    Binding {
        readonly property Flickable form: view.stack.currentItem as Flickable

        target: form
        when: form !== null
        property: "contentY"
        value: form ? Math.max(0, form.contentHeight - form.height) : 0
    }
}
