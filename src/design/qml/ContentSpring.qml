import QtQuick
import Velnor

// The shared content spring (response 0.5 s, damping fraction 0.85): choosing a list, showing the
// calendar, bulk actions, drops, completion from a row. Motion explains the conversion.
SpringAnimation {
    spring: Motion.contentSpring
    damping: Motion.contentDamping
    epsilon: 0.005
}
