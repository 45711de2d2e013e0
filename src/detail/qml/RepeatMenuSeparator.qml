import QtQuick
import QtQuick.Controls
import Velnor

// A hairline between groups of the repeat menu.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.hairline
    }
}
