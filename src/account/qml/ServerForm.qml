import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The server address form: the address field with its explanation, the way back to the built-in
// server, and Save. Shown in a sheet from the sign-in screen (with Cancel beside Save) and pushed
// from the settings (whose Back leaves it), on the background of either; the host closes it on
// `dismissRequested`. Leaving it in any other way than Save (Cancel, Escape, going back) stores
// nothing.
FocusScope {
    id: form

    /// The form's state and operations.
    readonly property alias controller: server
    /// Shows Cancel beside Save: a sheet has no other visible way out.
    property bool cancellable: false

    readonly property color systemRed: Theme.dynamicColor(Theme.appearance, "#FF453A", "#FF3B30")

    signal dismissRequested

    implicitWidth: 480
    implicitHeight: column.implicitHeight + column.anchors.topMargin + column.anchors.bottomMargin

    Keys.onEscapePressed: event => {
        form.dismissRequested()
        event.accepted = true
    }

    ServerFormController {
        id: server

        onDismissRequested: form.dismissRequested()
    }

    component Footnote: Text {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.inkTertiary
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 20
        anchors.bottomMargin: 24
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 20
            spacing: 10

            Text {
                Layout.fillWidth: true
                text: qsTr("Server")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 24
                font.weight: Font.Black
                font.letterSpacing: -0.6
                color: Theme.ink
                style: Text.Raised
                styleColor: Theme.sheen
            }
            PressStyle {
                id: cancelButton

                objectName: "cancelButton"
                Layout.alignment: Qt.AlignVCenter
                visible: form.cancellable
                text: qsTr("Cancel")
                implicitWidth: saveMetrics.advanceWidth(text) + 24
                implicitHeight: 34
                Accessible.name: text
                onClicked: form.dismissRequested()

                contentItem: Text {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: cancelButton.text
                    textFormat: Text.PlainText
                    font.pixelSize: saveMetrics.font.pixelSize
                    color: Theme.accentText
                }
            }
            PressStyle {
                id: saveButton

                objectName: "saveButton"
                Layout.alignment: Qt.AlignVCenter
                text: qsTr("Save")
                implicitWidth: Math.max(72, saveMetrics.advanceWidth(text) + 36)
                implicitHeight: 34
                Accessible.name: text
                onClicked: server.save()

                FontMetrics {
                    id: saveMetrics

                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }

                // Theme.surface: the foreground of the accent glass.
                contentItem: Item {
                    AccentGlassCapsule {
                        anchors.fill: parent
                    }
                    Text {
                        anchors.centerIn: parent
                        text: saveButton.text
                        textFormat: Text.PlainText
                        font: saveMetrics.font
                        color: Theme.surface
                    }
                }
            }
        }

        // The address and what it is for.
        Item {
            Layout.fillWidth: true
            implicitHeight: 48

            PorcelainCard {
                anchors.fill: parent
                radius: 14
            }
            TextField {
                id: urlField

                objectName: "urlField"
                anchors.fill: parent
                leftPadding: 16
                rightPadding: 16
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                focus: true
                placeholderText: qsTr("https://…")
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                color: Theme.ink
                placeholderTextColor: Theme.inkFaint
                selectionColor: Theme.faded(Theme.accent, 0.35)
                selectedTextColor: Theme.ink
                cursorDelegate: BlinkingCaret {}
                font.pixelSize: 14
                background: null
                text: server.url
                onTextEdited: server.url = text
                onAccepted: server.save()
            }
        }
        Footnote {
            Layout.topMargin: 8
            text: qsTr("Address of the Velnor server. Leave the default unless you run your own.")
        }
        Footnote {
            objectName: "signOutNote"
            Layout.topMargin: 6
            visible: server.savingSignsOut
            text: qsTr("Saving signs you out: your sign-in only works with the server that issued it.")
            color: Theme.soon
        }
        Footnote {
            objectName: "refusal"
            Layout.topMargin: 6
            visible: server.message.length > 0
            text: server.message
            color: form.systemRed
        }

        // The built-in server.
        PressStyle {
            id: defaultButton

            objectName: "defaultButton"
            Layout.fillWidth: true
            Layout.topMargin: 22
            implicitHeight: 44
            text: qsTr("Use the default server")
            Accessible.name: text
            onClicked: server.useDefault()

            contentItem: Item {
                PorcelainCard {
                    anchors.fill: parent
                    radius: 14
                }
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: defaultButton.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    color: Theme.accentText
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
