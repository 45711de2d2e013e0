import QtQuick
import QtQuick.Window
import Velnor

// The sign-in screen in its e-mail step, an address typed.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — sign in"

    LoginView {
        id: view

        anchors.fill: parent
        Component.onCompleted: view.controller.email = "ana.moreau@example.com"
    }
}
