import QtQuick
import QtQuick.Controls
import Velnor

// A hairline between groups of rows in the app's menus.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 8
    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.hairline
    }
}
