import QtQuick
import QtQuick.Window
import Velnor

// The first-run welcome page.
Window {
    width: 1100
    height: 720
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — welcome"

    Onboarding {
        id: view

        anchors.fill: parent
    }
}
