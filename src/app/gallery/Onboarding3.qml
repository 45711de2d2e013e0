import QtQuick
import QtQuick.Window
import Velnor

// The first-run dictation page, reached with Continue and Not now.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — welcome"

    Onboarding {
        id: view

        anchors.fill: parent
        Component.onCompleted: {
            view.controller.pressPrimary()
            view.controller.pressSecondary()
        }
    }
}
