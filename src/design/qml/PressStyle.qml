import QtQuick
import QtQuick.Templates as T
import Velnor

// A button drawn as its content item alone, with the pressed feedback of every custom button:
// while down it shrinks to 95 % about its centre and darkens slightly, and springs back on
// release (response 0.18 s, damping fraction 0.85).
T.AbstractButton {
    id: control

    property real brightness: down ? -0.03 : 0

    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button

    scale: down ? 0.95 : 1
    Behavior on scale {
        PressSpring {}
    }
    Behavior on brightness {
        PressSpring {}
    }

    // The layer exists only while the button is darkened; its rectangle reaches past the bounds
    // so that shadows drawn around the content are not cut off.
    layer.enabled: brightness < -0.0005
    layer.sourceRect: Qt.rect(-24, -24, width + 48, height + 48)
    layer.smooth: true
    layer.effect: ShaderEffect {
        readonly property real brightness: control.brightness

        fragmentShader: "qrc:/qt/qml/Velnor/shaders/darken.frag.qsb"
    }

    // The keyboard's place: shown only when the focus came by Tab or a shortcut, never on a click,
    // and gone as soon as the mouse is used.
    // The app's buttons are capsules and circles, so the ring is one too, just outside the button.
    Rectangle {
        objectName: "focusRing"
        z: 1
        anchors.fill: parent
        anchors.margins: -3
        radius: Math.min(width, height) / 2
        color: "transparent"
        border.width: 2
        border.color: Theme.accent
        visible: InputMode.keyboard && control.visualFocus
    }
}
