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

    Item {
        anchors.centerIn: parent
        width: 480
        height: 900

        SheetBackground {
            anchors.fill: parent
        }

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
