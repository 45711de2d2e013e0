import QtQuick

// The accent glass in a capsule; draw its content in `foreground`.
GlassShape {
    radius: -1
    accent: true
}
