import QtQuick

// The accent glass in a circle (give it a square size); draw its content in `foreground`.
GlassShape {
    radius: -1
    accent: true
}
