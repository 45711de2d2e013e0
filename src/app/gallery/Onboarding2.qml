import QtQuick
import QtQuick.Window
import Velnor

// The first-run notifications page, reached with Continue.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — welcome"

    Onboarding {
        id: view

        anchors.fill: parent
        Component.onCompleted: view.controller.advance()
    }
}
