import QtQuick
import QtQuick.Layouts
import Velnor

// The hairline between the rows of a task detail card, starting under the rows' titles.
Rectangle {
    Layout.fillWidth: true
    Layout.leftMargin: 56
    implicitHeight: 1
    color: Theme.faded(Theme.ink, 0.06)
}
