import QtQuick
import Velnor

// The round badge of a person: the first character of the name on a gradient disc, the accent
// for the signed-in user, violet otherwise. Decorative; the row around it names the person.
Item {
    id: avatar

    property string name
    property real size: 28
    property bool mine: false

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        gradient: Gradient {
            orientation: avatar.mine ? Gradient.Vertical : Gradient.Horizontal
            GradientStop {
                position: 0
                color: avatar.mine ? Theme.accent : Qt.rgba(0.65, 0.55, 0.94, 1)
            }
            GradientStop {
                position: 1
                color: avatar.mine ? Theme.accentDeep : Theme.delegate
            }
        }
        // The other person's gradient runs from the top-leading to the bottom-trailing corner.
        rotation: avatar.mine ? 0 : 45
        antialiasing: true
    }
    Text {
        anchors.centerIn: parent
        text: Mentions.initials(avatar.name)
        textFormat: Text.PlainText
        font.pixelSize: Math.round(avatar.size * 0.4)
        font.weight: Font.Bold
        color: avatar.mine ? Theme.surface : "white"
    }
}
