import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velnor

// The small window of "Add a Task" when it is started without a sentence: it asks for one and
// hands it over with `accepted`, or ends with `cancelled` (Escape, Cancel, closing the window).
Window {
    id: prompt

    signal accepted(string text)
    signal cancelled

    property bool answered: false
    readonly property bool canAdd: field.text.trim().length > 0

    function add() {
        if (!canAdd || answered)
            return
        answered = true
        accepted(field.text)
    }
    function cancel() {
        if (answered)
            return
        answered = true
        cancelled()
    }

    title: qsTr("Add a Task")
    width: 440
    height: 176
    minimumWidth: 320
    minimumHeight: 176
    flags: Qt.Dialog
    visible: true
    onClosing: cancel()

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: prompt.cancel()
    }

    CanvasBackground {
        anchors.fill: parent
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        Text {
            text: qsTr("What should I add?")
            textFormat: Text.PlainText
            color: Theme.ink
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        TextField {
            id: field

            objectName: "promptField"
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            leftPadding: 16
            rightPadding: 16
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            color: Theme.ink
            placeholderText: qsTr("Task")
            placeholderTextColor: Theme.inkFaint
            selectionColor: Theme.faded(Theme.accent, 0.35)
            selectedTextColor: Theme.ink
            cursorDelegate: BlinkingCaret {}
            font.pixelSize: 15
            focus: true
            background: GlassCapsule {}
            onAccepted: prompt.add()
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10

            PressStyle {
                objectName: "cancelButton"
                Accessible.name: qsTr("Cancel")
                onClicked: prompt.cancel()
                contentItem: Item {
                    implicitWidth: cancelLabel.implicitWidth + 32
                    implicitHeight: 36

                    GlassCapsule {
                        anchors.fill: parent
                    }
                    Text {
                        id: cancelLabel

                        anchors.centerIn: parent
                        text: qsTr("Cancel")
                        color: Theme.inkSecondary
                        font.pixelSize: 14
                    }
                }
            }
            PressStyle {
                objectName: "addButton"
                enabled: prompt.canAdd
                opacity: enabled ? 1 : 0.55
                Accessible.name: qsTr("Add")
                onClicked: prompt.add()
                contentItem: Item {
                    implicitWidth: addLabel.implicitWidth + 32
                    implicitHeight: 36

                    AccentGlassCapsule {
                        anchors.fill: parent
                    }
                    Text {
                        id: addLabel

                        anchors.centerIn: parent
                        text: qsTr("Add")
                        color: Theme.surface
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
