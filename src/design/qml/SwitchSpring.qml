import QtQuick
import Velnor

// Switches: response 0.22 s, damping fraction 0.85.
SpringAnimation {
    spring: Motion.switchSpring
    damping: Motion.switchDamping
    epsilon: 0.005
}
