import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The card at the foot of the sidebar: the signed-in user's avatar and name, whether the data is
// synced, and the settings button. Above them, while it holds: why edits cannot be saved (for as
// long as it lasts), or the one-time notice that some local data could not be read.
Item {
    id: card

    required property SplitRootState windowState

    readonly property color systemGreen: Theme.dynamicColor(Theme.appearance, "#30D158", "#34C759")

    implicitHeight: content.implicitHeight + 20

    SidebarFooter {
        id: footer

        store: Store
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.faded(Theme.raised, 0.45)
        border.width: 0.5
        border.color: Theme.faded(Theme.ink, 0.1)
    }
    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        RowLayout {
            objectName: "footerAlert"
            Layout.fillWidth: true
            visible: alertText.text.length > 0
            spacing: 6

            SymbolImage {
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark.circle.fill"
                size: 12
                color: footer.saveProblemText.length > 0 ? Theme.late : Theme.accent
            }
            Text {
                id: alertText

                objectName: "footerAlertText"
                Layout.fillWidth: true
                text: footer.saveProblemText.length > 0 ? footer.saveProblemText : footer.noticeText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: Theme.inkSecondary
            }
            PressStyle {
                objectName: "dismissNoticeButton"
                Layout.alignment: Qt.AlignTop
                visible: footer.saveProblemText.length === 0
                implicitWidth: 16
                implicitHeight: 16
                Accessible.name: qsTr("Dismiss")
                onClicked: footer.dismissNotice()

                contentItem: Item {
                    SymbolImage {
                        anchors.centerIn: parent
                        name: "xmark"
                        size: 10
                        color: Theme.inkFaint
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 9

            Rectangle {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                Layout.alignment: Qt.AlignVCenter
                radius: 13
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: Theme.inkSecondary
                    }
                    GradientStop {
                        position: 1
                        color: Theme.ink
                    }
                }
                Accessible.ignored: true

                Text {
                    anchors.centerIn: parent
                    text: footer.avatarText
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    color: Theme.canvasTop
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: true
                spacing: 1

                Text {
                    Layout.fillWidth: true
                    text: footer.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                RowLayout {
                    spacing: 4

                    Rectangle {
                        Layout.alignment: Qt.AlignVCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: footer.online ? card.systemGreen : Theme.accent
                    }
                    Text {
                        Layout.alignment: Qt.AlignVCenter
                        text: footer.statusText
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.pixelSize: 10
                        color: Theme.inkTertiary
                    }
                }
            }
            PressStyle {
                objectName: "settingsButton"
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 24
                implicitHeight: 24
                Accessible.name: qsTr("Settings")
                onClicked: card.windowState.openSettings()

                Hint {
                    text: qsTr("Settings")
                }

                contentItem: Item {
                    SymbolImage {
                        anchors.centerIn: parent
                        name: "gearshape"
                        size: 13
                        color: Theme.inkFaint
                    }
                }
            }
        }
    }
}
