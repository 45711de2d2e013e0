import QtQuick

// The neutral glass in a circle (give it a square size).
GlassShape {
    radius: -1
}
