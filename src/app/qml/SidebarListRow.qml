import QtQuick
import QtQuick.Layouts
import Velnor

// One list of the sidebar: its icon, title, colour dot and count chip. It shows selected while its
// list is the chosen one and the calendar is not shown, and outlined in the list's tint while a
// dragged task hovers it. A click chooses the list; dropping task ids on it applies the list to
// those tasks (All, Starred emails and Slack refuse drops).
PressStyle {
    id: row

    required property SplitRootState windowState
    required property SidebarModel rows
    required property var filter
    required property string identity
    required property string title
    required property string symbol
    required property string logo
    required property string initial
    required property string countText
    required property bool hasDot

    readonly property bool selected: windowState.selectedIdentity === identity
    readonly property bool dropTargeted: windowState.dropTargetIdentity === identity
    readonly property int tone: rows.rowTone(filter, selected)
    readonly property int chipTone: rows.chipTone(filter, selected)
    readonly property color tint: rows.tintColor(filter, Theme.appearance)
    readonly property color foreground: tone === SidebarModel.Selected ? Theme.accentText
                                      : tone === SidebarModel.Muted ? Theme.inkTertiary : Theme.inkSecondary

    implicitHeight: 30
    Accessible.name: title
    Accessible.selected: selected
    Accessible.selectable: true
    onClicked: windowState.chooseList(filter)
    // A row is a place to go: Return goes there, as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    TaskDropTarget {
        id: dropTarget

        windowState: row.windowState
        filter: row.filter
    }
    DropArea {
        objectName: "taskDropArea"
        anchors.fill: parent
        keys: ["text/plain"]
        // Copy only: a source in another application that saw a move accepted would delete
        // the dragged text on its side.
        onEntered: drag => {
            if (!dropTarget.accepts) {
                drag.accepted = false;
                return;
            }
            drag.accept(Qt.CopyAction);
            dropTarget.enter();
        }
        onExited: dropTarget.exit()
        onDropped: drop => {
            if (!dropTarget.drop(drop.text)) {
                drop.accepted = false;
                return;
            }
            drop.accept(Qt.CopyAction);
        }
    }

    contentItem: Item {
        Rectangle {
            // The selected background, with its marker in the sidebar's margin.
            anchors.fill: parent
            radius: 8
            color: Theme.faded(Theme.accent, 0.09)
            border.width: 0.5
            border.color: Theme.faded(Theme.accent, 0.25)
            opacity: row.selected ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                ContentSpring {}
            }

            Rectangle {
                x: -10
                y: 7
                width: 3
                height: parent.height - 14
                radius: 1.5
                color: Theme.accent
            }
        }
        Rectangle {
            // The drop highlight.
            anchors.fill: parent
            visible: row.dropTargeted
            radius: 8
            color: Theme.faded(row.tint, 0.08)
            border.width: 1.5
            border.color: row.tint
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 10

            Item {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Layout.alignment: Qt.AlignVCenter

                SymbolImage {
                    anchors.centerIn: parent
                    visible: row.symbol.length > 0
                    name: row.symbol
                    size: 13
                    color: row.foreground
                }
                LogoImage {
                    anchors.centerIn: parent
                    visible: row.logo.length > 0
                    width: 15
                    height: 15
                    name: row.logo
                }
                Item {
                    // An assistant's initial on a violet disc.
                    anchors.fill: parent
                    visible: row.initial.length > 0

                    Rectangle {
                        id: disc

                        // A gradient from the square's top left corner to its bottom right one:
                        // the disc's own top-to-bottom gradient turned an eighth to the left, its
                        // ends taking the colours where the diagonal crosses the disc's edge.
                        readonly property color startColor: Qt.rgba(0.65, 0.55, 0.94, 1)
                        // Where the edge meets the diagonal, as a fraction of it: (1 - 1/√2) / 2.
                        readonly property real edge: 0.1464

                        anchors.fill: parent
                        radius: width / 2
                        rotation: -45
                        gradient: Gradient {
                            GradientStop {
                                position: 0
                                color: Qt.tint(disc.startColor, Theme.faded(Theme.delegate, disc.edge))
                            }
                            GradientStop {
                                position: 1
                                color: Qt.tint(disc.startColor, Theme.faded(Theme.delegate, 1 - disc.edge))
                            }
                        }
                    }
                    Text {
                        anchors.centerIn: parent
                        text: row.initial
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        color: "white"
                    }
                }
            }
            Text {
                Layout.alignment: Qt.AlignVCenter
                // Layouts round sizes to whole pixels; a width below the text's own would elide it.
                Layout.fillWidth: true
                Layout.preferredWidth: Math.ceil(implicitWidth)
                Layout.maximumWidth: Math.ceil(implicitWidth)
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: row.selected ? Font.DemiBold : Font.Normal
                color: row.foreground
            }
            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                visible: row.hasDot
                width: 6
                height: 6
                radius: 3
                color: row.tint
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                Layout.alignment: Qt.AlignVCenter
                text: row.countText
                textFormat: Text.PlainText
                leftPadding: 6
                rightPadding: 6
                topPadding: 1
                bottomPadding: 1
                font.family: "monospace"
                font.pixelSize: 11
                font.weight: row.selected ? Font.DemiBold : Font.Normal
                color: row.chipTone === SidebarModel.Flag ? Theme.soon
                     : row.chipTone === SidebarModel.Solid ? Theme.surface : Theme.inkTertiary

                Rectangle {
                    anchors.fill: parent
                    z: -1
                    radius: 5
                    color: row.chipTone === SidebarModel.Flag ? Theme.faded(Theme.flag, 0.14)
                         : row.chipTone === SidebarModel.Solid ? Theme.accent : Theme.faded(Theme.ink, 0.06)
                }
            }
        }
    }
}
