import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The header over the task list: the chosen list's title and its summary, the refine control and
// the notifications bell with its popover. The rows scroll beneath it and fade out under its
// gradient, which takes no clicks.
Item {
    id: header

    required property SplitRootState windowState

    implicitHeight: content.implicitHeight + 12 + 22

    ListSummary {
        id: summary

        store: Store
        filter: header.windowState.filter
    }

    Rectangle {
        anchors.fill: parent
        enabled: false
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.canvasTop
            }
            GradientStop {
                position: 0.62
                color: Theme.faded(Theme.canvasTop, 0.94)
            }
            GradientStop {
                position: 1
                color: Theme.faded(Theme.canvasTop, 0)
            }
        }
    }
    RowLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 12
        spacing: 12

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "listTitle"
                Layout.fillWidth: true
                text: header.windowState.listTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.6
                color: Theme.ink
                // The embossing of large titles: a copy one point below in sheen.
                style: Text.Raised
                styleColor: Theme.sheen
                Accessible.role: Accessible.Heading
            }
            Row {
                objectName: "listSummary"
                spacing: 4
                Accessible.name: summary.line

                Text {
                    objectName: "summaryLate"
                    visible: summary.late > 0
                    text: summary.lateText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.late
                }
                Text {
                    visible: summary.late > 0
                    text: summary.separator
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.inkTertiary
                }
                Text {
                    objectName: "summaryTotal"
                    text: summary.totalText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.inkTertiary
                }
            }
        }
        RefineMenu {
            Layout.alignment: Qt.AlignVCenter
            windowState: header.windowState
            size: 36
        }
        NotificationBell {
            id: bell

            // Made the first time the notifications show, not with every window, then kept.
            property Popup popover: null

            Layout.alignment: Qt.AlignVCenter
            size: 36
            onClicked: header.windowState.toggleNotifications()

            Component {
                id: popoverComponent

                Popup {
                    id: popover

                    objectName: "notificationsPopover"
                    parent: bell
                    y: bell.height + 8
                    x: bell.width - width + 6
                    width: 400
                    height: 520
                    padding: 0
                    focus: true
                    // A press on the bell toggles the popover itself; closing it first would reopen it.
                    // Escape is handled by the content: a popup that closes on Escape blocks every
                    // shortcut of the window, and Shift+Ctrl+N must close it again.
                    closePolicy: Popup.CloseOnPressOutsideParent
                    background: SheetBackground {}
                    // The feed is built only while it shows: closed, it follows no store change.
                    contentItem: Loader {
                        active: popover.visible
                        focus: true
                        Keys.onEscapePressed: popover.close()
                        sourceComponent: NotificationsPanel {
                            objectName: "NotificationsPanel"
                            focus: true
                            onDismissRequested: popover.close()
                        }
                    }
                    onClosed: header.windowState.showNotifications = false
                }
            }
            Connections {
                target: header.windowState

                function onShowNotificationsChanged() {
                    if (header.windowState.showNotifications) {
                        if (!bell.popover)
                            bell.popover = popoverComponent.createObject(bell)
                        bell.popover.open()
                    } else if (bell.popover) {
                        bell.popover.close()
                    }
                }
            }
        }
    }
}
