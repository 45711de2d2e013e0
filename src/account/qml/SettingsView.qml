import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The settings sheet: one grouped form (account, team, voice, notifications, import, connections,
// sync, sign-out) under a header with Done, in a stack that the "Server" row pushes the server
// form onto. Its state lives as long as the sheet; the host closes it on `dismissRequested`.
FocusScope {
    id: view

    /// The sheet's state and operations.
    readonly property alias controller: settings
    /// The Team section's invitation form.
    readonly property alias invitation: invite
    /// The Connections section.
    readonly property alias connections: accounts
    /// The navigation stack: the form, and the server form above it while pushed.
    readonly property alias stack: stack

    readonly property color systemGreen: Theme.dynamicColor(Theme.appearance, "#30D158", "#34C759")

    signal dismissRequested

    /// The "Server" row: the server form, which goes back when it is done.
    function showServerForm() {
        stack.push(serverPage)
    }

    implicitWidth: 480
    implicitHeight: 640
    focus: true

    SettingsController {
        id: settings

        onDismissRequested: view.dismissRequested()
    }
    InviteController {
        id: invite
    }
    ConnectionsController {
        id: accounts
    }
    Component.onCompleted: settings.appeared()

    Item {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52

        PressStyle {
            id: backButton

            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: stack.depth > 1
            implicitHeight: 32
            implicitWidth: backRow.implicitWidth + 8
            text: qsTr("Settings")
            Accessible.name: qsTr("Back")
            onClicked: stack.pop()

            contentItem: Row {
                id: backRow

                spacing: 2

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.left"
                    size: 14
                    color: Theme.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: backButton.text
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.accent
                }
            }
        }
        Text {
            objectName: "sheetTitle"
            anchors.centerIn: parent
            visible: stack.depth === 1
            text: qsTr("Settings")
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ink
        }
        PressStyle {
            id: doneButton

            objectName: "doneButton"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 32
            implicitWidth: doneText.implicitWidth + 12
            text: qsTr("Done")
            Accessible.name: text
            onClicked: view.dismissRequested()

            contentItem: Text {
                id: doneText

                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: doneButton.text
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.accent
            }
        }
    }

    StackView {
        id: stack

        objectName: "settingsStack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        clip: true
        focus: true
        initialItem: formPage
    }

    Component {
        id: serverPage

        ServerForm {
            objectName: "serverForm"
            focus: true
            onDismissRequested: stack.pop()
        }
    }

    Component {
        id: formPage

        Flickable {
            id: scroller

            objectName: "settingsForm"
            contentWidth: width
            contentHeight: form.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: form

                x: 18
                y: 8
                width: scroller.width - 36
                spacing: 22

                SettingsSection {
                    objectName: "accountSection"
                    visible: settings.showAccount
                    Layout.fillWidth: true
                    header: qsTr("Account")

                    SettingsValueRow {
                        objectName: "nameRow"
                        label: qsTr("Name")
                        value: settings.accountName
                    }
                    SettingsValueRow {
                        objectName: "emailRow"
                        label: qsTr("Email")
                        value: settings.accountEmail
                    }
                }

                SettingsSection {
                    objectName: "teamSection"
                    visible: settings.showOwnerSections
                    Layout.fillWidth: true
                    header: qsTr("Team")
                    footer: qsTr("Assistants only see the tasks you delegate to them. They appear as a list you can drag tasks onto.")

                    Repeater {
                        objectName: "assistantRows"
                        model: invite.assistants

                        SettingsValueRow {
                            required property var modelData

                            label: modelData.name
                            value: modelData.email
                        }
                    }
                    SettingsFieldRow {
                        objectName: "inviteNameField"
                        label: qsTr("Name")
                        text: invite.name
                        onTextEdited: invite.name = text
                    }
                    SettingsFieldRow {
                        objectName: "inviteEmailField"
                        label: qsTr("Email")
                        text: invite.email
                        field.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        onTextEdited: invite.email = text
                    }
                    SettingsButtonRow {
                        objectName: "inviteButton"
                        text: qsTr("Invite")
                        enabled: invite.canInvite
                        busy: invite.busy
                        onClicked: invite.invite()
                    }
                    SettingsRow {
                        objectName: "inviteResult"
                        visible: invite.result.length > 0

                        Text {
                            width: parent.width
                            text: invite.result
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            color: Theme.inkTertiary
                        }
                    }
                }

                SettingsSection {
                    objectName: "voiceSection"
                    Layout.fillWidth: true
                    header: qsTr("Voice")
                    footer: settings.voiceFooter

                    SettingsPickerRow {
                        objectName: "voiceLanguagePicker"
                        label: qsTr("Dictation language")
                        options: settings.voiceLanguages
                        value: settings.voiceLanguage
                        onChosen: language => settings.voiceLanguage = language
                    }
                }

                SettingsSection {
                    objectName: "notificationsSection"
                    Layout.fillWidth: true
                    header: qsTr("Notifications")
                    footer: settings.notificationsFooter

                    SettingsValueRow {
                        objectName: "notificationsOnRow"
                        visible: settings.notificationRow === SettingsController.On
                        label: qsTr("Notifications are on")
                        symbol: "bell.badge.fill"
                        symbolColor: view.systemGreen
                    }
                    SettingsButtonRow {
                        objectName: "testButton"
                        visible: settings.notificationRow === SettingsController.On
                        text: qsTr("Send a test notification")
                        busy: settings.testing
                        enabled: !settings.testing
                        onClicked: settings.startTestNotification()
                    }
                    // Linux has no pane that turns notifications on: without a notification
                    // service on the desktop there is nothing to press, only what is missing.
                    SettingsRow {
                        objectName: "notificationsUnavailableRow"
                        visible: settings.notificationRow === SettingsController.Unavailable

                        Column {
                            width: parent.width
                            spacing: 3

                            Text {
                                width: parent.width
                                text: qsTr("Notifications can’t be shown")
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 14
                                color: Theme.ink
                            }
                            Text {
                                objectName: "notificationsUnavailableText"
                                width: parent.width
                                text: qsTr("No notification service is running on this desktop. GNOME, KDE Plasma and most desktops start one; once it runs, open Velnor’s settings again.")
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                color: Theme.inkTertiary
                            }
                        }
                    }
                    SettingsButtonRow {
                        objectName: "allowNotificationsButton"
                        visible: settings.notificationRow === SettingsController.Allow
                        text: qsTr("Allow notifications")
                        onClicked: settings.allowNotifications()
                    }
                }

                SettingsSection {
                    objectName: "importSection"
                    Layout.fillWidth: true
                    header: qsTr("Import")
                    footer: qsTr("Brings the open tasks of your desktop’s task lists into Velnor (GNOME’s task lists and the CalDAV lists of online accounts), with their dates, flags and repeats.")

                    SettingsButtonRow {
                        objectName: "importButton"
                        text: qsTr("Import from Task Lists…")
                        symbol: "square.and.arrow.down"
                        onClicked: Router.showImportReminders = true
                    }
                }

                SettingsSection {
                    objectName: "connectionsSection"
                    visible: settings.showOwnerSections
                    Layout.fillWidth: true
                    header: qsTr("Connections")
                    footer: accounts.footer
                    footerColor: accounts.connectError.length > 0 ? Theme.late : Theme.inkTertiary

                    Repeater {
                        objectName: "connectionRows"
                        model: accounts.rows

                        SettingsConnectionRow {
                            onDisconnectRequested: connectionId => accounts.disconnectAccount(connectionId)
                        }
                    }
                    SettingsButtonRow {
                        objectName: "connectGmailButton"
                        text: qsTr("Connect Gmail…")
                        symbol: "envelope"
                        onClicked: accounts.connectProvider("gmail")
                    }
                    SettingsButtonRow {
                        objectName: "connectSlackButton"
                        text: qsTr("Connect Slack…")
                        symbol: "number"
                        onClicked: accounts.connectProvider("slack")
                    }
                    SettingsPickerRow {
                        objectName: "emailClientPicker"
                        visible: accounts.showMailPicker
                        label: qsTr("Open emails in")
                        options: accounts.emailClients
                        value: accounts.emailClient
                        onChosen: client => accounts.emailClient = client
                    }
                    SettingsButtonRow {
                        objectName: "fetchButton"
                        visible: accounts.showFetch
                        text: qsTr("Fetch starred items now")
                        onClicked: accounts.fetchStarredNow()
                    }
                }

                SettingsSection {
                    objectName: "syncSection"
                    Layout.fillWidth: true
                    header: qsTr("Sync")
                    footer: settings.syncFooter

                    SettingsValueRow {
                        objectName: "statusRow"
                        label: qsTr("Status")
                        value: settings.syncStatusText
                        symbol: settings.syncStatusSymbol
                    }
                    SettingsButtonRow {
                        objectName: "syncNowButton"
                        text: qsTr("Sync now")
                        busy: settings.syncing
                        onClicked: settings.syncNow()
                    }
                    SettingsButtonRow {
                        objectName: "serverButton"
                        text: qsTr("Server")
                        navigates: true
                        onClicked: view.showServerForm()
                    }
                }

                SettingsSection {
                    objectName: "signOutSection"
                    Layout.fillWidth: true
                    footer: settings.signOutFooter

                    SettingsButtonRow {
                        objectName: "signOutButton"
                        text: qsTr("Sign out")
                        destructive: true
                        onClicked: settings.signOut()
                    }
                }
            }
        }
    }
}
