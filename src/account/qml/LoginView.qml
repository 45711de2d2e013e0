import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The screen of a signed-out application, filling the window: the e-mail step asks for a sign-in
// code, the code step signs in. The server line opens the server address form in a sheet.
Item {
    id: root

    /// The screen's state and steps.
    readonly property alias controller: login

    // The system's red, for the message under the field.
    readonly property color systemRed: Theme.dynamicColor(Theme.appearance, "#FF453A", "#FF3B30")

    implicitWidth: 1100
    implicitHeight: 720

    LoginController {
        id: login

        onStepChanged: {
            if (step === LoginController.Code)
                codeField.forceActiveFocus()
            else
                emailField.forceActiveFocus()
        }
        onShowServerChanged: {
            if (showServer)
                serverSheet.open()
            else
                serverSheet.close()
        }
    }

    CanvasBackground {
        anchors.fill: parent
    }

    component Field: TextField {
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.maximumWidth: 360
        Layout.preferredHeight: 52
        leftPadding: 18
        rightPadding: 18
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        color: Theme.ink
        placeholderTextColor: Theme.inkFaint
        selectionColor: Theme.faded(Theme.accent, 0.35)
        selectedTextColor: Theme.ink
        // Spelt out: Qt 6.4 makes no implicit Component for a delegate inside an inline component.
        cursorDelegate: Component {
            BlinkingCaret {}
        }
        font.pixelSize: 15
        background: GlassCapsule {}
        // The field stays live while a request runs: Return starts another one.
        onAccepted: login.startSubmit()
    }

    component LinkButton: PressStyle {
        id: link

        property string label
        property color color
        property real pixelSize: 12

        Layout.alignment: Qt.AlignHCenter
        Accessible.name: label

        contentItem: Text {
            text: link.label
            color: link.color
            font.pixelSize: link.pixelSize
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 20

        Item {
            Layout.fillHeight: true
        }
        LogoTile {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            shadowOpacity: 0.25
            shadowRadius: 16
            shadowOffsetY: 10
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            spacing: 6

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Velnor"
                textFormat: Text.PlainText
                font.pixelSize: 30
                font.bold: true
                font.letterSpacing: -0.4
                color: Theme.ink
            }
            Text {
                objectName: "prompt"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                text: login.prompt
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Theme.inkTertiary
            }
        }
        Field {
            id: emailField

            objectName: "emailField"
            visible: login.step === LoginController.Email
            focus: visible
            placeholderText: qsTr("Email")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: login.email
            onTextEdited: login.email = text
        }
        Field {
            id: codeField

            objectName: "codeField"
            visible: login.step === LoginController.Code
            placeholderText: qsTr("8-digit code")
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            // DejaVu's digits are tabular: every digit has the same advance.
            font.pixelSize: 20
            font.letterSpacing: 1
            text: login.code
            onTextEdited: login.code = text
        }
        Text {
            objectName: "errorText"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 360
            visible: login.error.length > 0
            text: login.error
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: root.systemRed
        }
        PressStyle {
            id: submitButton

            objectName: "submitButton"
            // The label may stretch to 320 points; the capsule adds its padding around it.
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 320 + 2 * 16
            Layout.preferredHeight: 44
            enabled: !login.busy
            opacity: enabled ? 1 : 0.8
            Accessible.name: login.submitTitle
            onClicked: login.startSubmit()

            // Theme.surface: the foreground of the accent glass.
            contentItem: Item {
                AccentGlassCapsule {
                    anchors.fill: parent
                }
                Text {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 32, implicitWidth)
                    visible: !login.busy
                    text: login.submitTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.surface
                }
                Spinner {
                    anchors.centerIn: parent
                    visible: login.busy
                    color: Theme.surface
                }
            }
        }
        LinkButton {
            objectName: "anotherEmailButton"
            visible: login.step === LoginController.Code
            label: qsTr("Use another email")
            pixelSize: 12
            color: Theme.inkTertiary
            onClicked: login.useAnotherEmail()
        }
        Item {
            Layout.fillHeight: true
        }
        LinkButton {
            objectName: "serverButton"
            label: login.serverLine
            pixelSize: 11
            color: Theme.inkFaint
            onClicked: login.showServerForm()
        }
    }

    // The server address form, in a sheet: made afresh at each opening, so it starts from the
    // stored address; closing it in any way only hides the sheet.
    Popup {
        id: serverSheet

        objectName: "serverSheet"
        parent: root
        x: Math.round((root.width - width) / 2)
        y: Math.round((root.height - height) / 2)
        width: Math.min(root.width - 80, 480)
        // As tall as the form wants, within the window.
        height: Math.min(root.height - 40, implicitHeight)
        padding: 0
        modal: true
        dim: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        onClosed: login.showServer = false

        Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.22)
        }
        enter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 160
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "scale"
                from: 0.97
                to: 1
                duration: 220
                easing.type: Easing.OutCubic
            }
        }
        exit: Transition {
            NumberAnimation {
                property: "opacity"
                from: 1
                to: 0
                duration: 120
            }
        }
        background: SheetBackground {}
        contentItem: Loader {
            active: login.showServer || serverSheet.visible
            focus: true
            sourceComponent: ServerForm {
                cancellable: true
                focus: true
                onDismissRequested: login.showServer = false
            }
        }
    }
}
