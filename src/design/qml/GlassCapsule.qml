import QtQuick

// The neutral glass in a capsule.
GlassShape {
    radius: -1
}
