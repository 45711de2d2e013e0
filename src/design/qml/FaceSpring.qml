import QtQuick
import Velnor

// The completion circle's face: response 0.32 s, damping fraction 0.55 (it overshoots a little).
SpringAnimation {
    spring: Motion.faceSpring
    damping: Motion.faceDamping
    epsilon: 0.002
}
