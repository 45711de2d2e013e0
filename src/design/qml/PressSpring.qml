import QtQuick
import Velnor

// Pressed feedback: response 0.18 s, damping fraction 0.85.
SpringAnimation {
    spring: Motion.pressSpring
    damping: Motion.pressDamping
    epsilon: 0.0005
}
