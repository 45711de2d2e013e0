import QtQuick
import QtQuick.Controls
// Unused here: the main view's modules. A module's plugin is initialised on this thread, so the
// main view's types, loaded ahead on the engine's loader thread while the window is made, would
// otherwise wait for the window to be done before they could go on.
import QtQuick.Layouts
import QtQuick.Window
import QtQuick.Shapes
import QtQuick.Templates as T
import QtQml.Models
import Velnor

// One window of the application: the root view on the canvas, with the window's commands. The
// application runs the window's start-up and polling tasks for as long as it exists.
ApplicationWindow {
    id: window

    /// The user asked for another window.
    signal newWindowRequested
    /// The user asked to end the application, not only this window.
    signal quitRequested

    width: 1100
    height: 720
    // The main window needs room for its columns and the whole sidebar.
    minimumWidth: Math.ceil(rootView.minimumSize.width)
    minimumHeight: Math.ceil(rootView.minimumSize.height)
    visible: true
    title: qsTr("Velnor")
    // The tint of every control in the window.
    palette.highlight: Theme.accent

    background: CanvasBackground {}

    RootView {
        id: rootView

        anchors.fill: parent
        focus: true
    }

    // "Dictate a Task"
    Shortcut {
        objectName: "dictateShortcut"
        sequence: "Shift+Ctrl+D"
        onActivated: Router.showVoice = true
    }

    // "New Window"
    Shortcut {
        objectName: "newWindowShortcut"
        sequence: StandardKey.New
        onActivated: window.newWindowRequested()
    }

    // "Quit": closing the window leaves the application running while a user is signed in.
    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        onActivated: window.quitRequested()
    }
}
