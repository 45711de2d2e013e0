import QtQuick
import Velnor

// The list pane with the bottom bar floating over its foot, as the main window shows them, for the
// scroll probe: its glass blurs the rows scrolling behind it. Run under xvfb-run:
//   velnor-scroll-probe 50000 600 bench/scrollprobe/BarOverList.qml [--plain-glass] [--bulk-bar]
// "--plain-glass" leaves the blur out (the glass as it was without one), to compare side by side;
// "--bulk-bar" floats the multi-selection bar instead of the quick-add bar.
Item {
    id: root

    readonly property bool blurred: Qt.application.arguments.indexOf("--plain-glass") < 0
    readonly property bool bulk: Qt.application.arguments.indexOf("--bulk-bar") >= 0
    // What the probe scrolls and counts.
    property alias contentY: pane.contentY
    readonly property alias contentItem: pane.contentItem

    SplitRootState {
        id: navigation

        store: Store
    }
    Item {
        id: behindBar

        anchors.fill: parent

        CanvasBackground {
            anchors.fill: parent
        }
        SplitRootListPane {
            id: pane

            anchors.fill: parent
            windowState: navigation
            bottomInset: 90
        }
    }
    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(680, parent.width - 40)
        height: 60

        QuickAddBar {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: !root.bulk
            backdrop: root.blurred ? behindBar : null
        }
        Loader {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: root.bulk

            sourceComponent: BulkBar {
                windowState: navigation
                backdrop: root.blurred ? behindBar : null
            }
        }
    }
}
