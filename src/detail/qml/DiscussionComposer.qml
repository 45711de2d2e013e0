import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The message field of a discussion and its send button. The field grows to five lines, then
// scrolls. Return sends (Shift+Return starts a new line); the button is enabled while something
// other than spaces is typed.
RowLayout {
    id: composer

    required property DiscussionController controller

    /// Puts the cursor after the text, as after a mention is completed.
    function moveCursorToEnd() {
        field.cursorPosition = field.length
    }

    spacing: 10

    ScrollView {
        id: scroller

        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        // One to five lines of 15-point text.
        Layout.preferredHeight: Math.min(field.implicitHeight, metrics.lineSpacing * 5 + field.topPadding + field.bottomPadding)
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        TextArea {
            id: field

            objectName: "composerField"
            text: composer.controller.comment
            placeholderText: composer.controller.placeholder
            placeholderTextColor: Theme.inkFaint
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.pixelSize: 15
            color: Theme.ink
            selectionColor: Theme.accentTint
            selectedTextColor: Theme.ink
            cursorDelegate: BlinkingCaret {}
            leftPadding: 0
            rightPadding: 0
            topPadding: 4
            bottomPadding: 4
            background: null
            Accessible.name: placeholderText

            onTextChanged: composer.controller.comment = text
            Keys.onReturnPressed: event => composer.submit(event)
            Keys.onEnterPressed: event => composer.submit(event)
        }
    }

    FontMetrics {
        id: metrics

        font: field.font
    }

    function submit(event) {
        // Shift+Return is a line break, and a key that ends an input-method composition is the
        // input method's.
        if ((event.modifiers & Qt.ShiftModifier) || field.preeditText !== "") {
            event.accepted = false
            return
        }
        composer.controller.send()
        composer.moveCursorToEnd()
    }

    PressStyle {
        id: send

        objectName: "sendButton"
        Layout.alignment: Qt.AlignVCenter
        enabled: composer.controller.canSend
        opacity: enabled ? 1 : 0.35
        Accessible.name: qsTr("Send")
        onClicked: {
            composer.controller.send()
            composer.moveCursorToEnd()
        }

        contentItem: Item {
            implicitWidth: 30
            implicitHeight: 30

            AccentGlassCircle {
                id: glass

                anchors.fill: parent
            }
            SymbolImage {
                anchors.centerIn: parent
                name: "arrow.up"
                size: 13
                color: glass.foreground
            }
        }
    }
}
