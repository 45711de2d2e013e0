import QtQuick
import QtQuick.Window
import Velnor

// The server address form in its sheet over the sign-in screen.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — server"

    LoginView {
        id: view

        anchors.fill: parent
        Component.onCompleted: view.controller.showServerForm()
    }
}
