import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The title and notes of the task detail, the @mention strip of the notes and the links the
// notes hold. The texts live in the controller as typed; Return in the title saves, and Tab
// goes on to the notes (a title holds no tabs). The title is the owner's only. Each editor shows
// one page of its text, with the way to the other pages under it when the text is longer.
ColumnLayout {
    id: editors

    required property TaskDetailController controller

    spacing: 6

    TextArea {
        id: titleField

        objectName: "titleField"
        Layout.fillWidth: true
        text: editors.controller.titlePages.page
        placeholderText: qsTr("Title")
        placeholderTextColor: Theme.inkFaint
        enabled: editors.controller.isOwner
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font.pixelSize: 24
        font.weight: Font.Black
        font.letterSpacing: -0.5
        color: Theme.ink
        selectionColor: Theme.accentTint
        selectedTextColor: Theme.ink
        padding: 0
        cursorDelegate: BlinkingCaret {}
        background: null
        Accessible.name: qsTr("Title")

        onTextChanged: editors.controller.titlePages.page = text
        Keys.onTabPressed: event => notesField.forceActiveFocus(Qt.TabFocusReason)
        Keys.onReturnPressed: event => editors.submitTitle(event)
        Keys.onEnterPressed: event => editors.submitTitle(event)
    }
    TextPageBar {
        objectName: "titlePageBar"
        Layout.fillWidth: true
        pages: editors.controller.titlePages
    }
    ScrollView {
        Layout.fillWidth: true
        // One to eight lines, then it scrolls.
        Layout.preferredHeight: Math.min(notesField.implicitHeight, notesMetrics.lineSpacing * 8 + notesField.topPadding
                                         + notesField.bottomPadding)
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        TextArea {
            id: notesField

            objectName: "notesField"
            text: editors.controller.notesPages.page
            placeholderText: qsTr("Add notes")
            placeholderTextColor: Theme.inkFaint
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.pixelSize: 15
            color: Theme.inkTertiary
            selectionColor: Theme.accentTint
            selectedTextColor: Theme.ink
            padding: 0
            cursorDelegate: BlinkingCaret {}
            background: null
            Accessible.name: qsTr("Notes")

            onTextChanged: editors.controller.notesPages.page = text
            Keys.onBacktabPressed: event => {
                if (titleField.enabled)
                    titleField.forceActiveFocus(Qt.BacktabFocusReason)
                else
                    event.accepted = false
            }
        }
    }
    TextPageBar {
        objectName: "notesPageBar"
        Layout.fillWidth: true
        pages: editors.controller.notesPages
    }
    FontMetrics {
        id: notesMetrics

        font: notesField.font
    }
    MentionSuggestions {
        Layout.fillWidth: true
        text: editors.controller.notesPages.page
        onPicked: text => {
            editors.controller.notesPages.page = text
            notesField.cursorPosition = notesField.length
        }
    }
    NoteLinks {
        Layout.fillWidth: true
        controller: editors.controller
    }

    function submitTitle(event) {
        // A key that ends an input-method composition is the input method's.
        if (titleField.preeditText !== "") {
            event.accepted = false
            return
        }
        editors.controller.save()
    }
}
