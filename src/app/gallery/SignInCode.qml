import QtQuick
import QtQuick.Window
import Velnor

// The sign-in screen in its code step after the server refused the code: the code request was
// answered with a development code, then the exchange failed.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — sign in"

    LoginView {
        id: view

        anchors.fill: parent
        Component.onCompleted: {
            view.controller.email = "ana.moreau@example.com"
            view.controller.codeRequested("48210937")
            view.controller.requestFailed(LoginController.InvalidCode)
        }
    }
}
