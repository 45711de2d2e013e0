import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The sidebar's search box: the text the task list searches for, bound to the window state in
// both directions, and its keyboard focus, which Ctrl+K asks for from anywhere in the window.
Item {
    id: box

    required property SplitRootState windowState

    implicitHeight: 30

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Theme.faded(Theme.raised, 0.55)
        border.width: 0.5
        border.color: Theme.faded(Theme.ink, 0.1)
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8

        SymbolImage {
            Layout.alignment: Qt.AlignVCenter
            name: "magnifyingglass"
            size: 12
            color: Theme.inkFaint
        }
        TextField {
            id: field

            objectName: "searchField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            padding: 0
            background: null
            placeholderText: qsTr("Search tasks")
            placeholderTextColor: Theme.inkFaint
            color: Theme.inkFaint
            selectionColor: Theme.faded(Theme.accent, 0.3)
            selectedTextColor: Theme.ink
            cursorDelegate: BlinkingCaret {}
            font.pixelSize: 13
            text: box.windowState.search
            Accessible.name: qsTr("Search tasks")
            onTextEdited: box.windowState.search = text
            onActiveFocusChanged: box.windowState.searchFocused = activeFocus
            // Ctrl+K is the text field's "delete to the end of the line" on Linux; here it means
            // "search", and the typed text stays.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_K && (event.modifiers & Qt.ControlModifier))
                    event.accepted = true
            }
        }
        Text {
            Layout.alignment: Qt.AlignVCenter
            text: box.windowState.searchHint
            textFormat: Text.PlainText
            leftPadding: 5
            rightPadding: 5
            topPadding: 1
            bottomPadding: 1
            font.family: "monospace"
            font.pixelSize: 10
            color: Theme.inkFaint
            Accessible.ignored: true

            Rectangle {
                anchors.fill: parent
                z: -1
                radius: 4
                color: Theme.faded(Theme.ink, 0.07)
            }
        }
    }
    Connections {
        target: box.windowState

        function onSearchFocusedChanged() {
            if (box.windowState.searchFocused && !field.activeFocus)
                field.forceActiveFocus(Qt.ShortcutFocusReason)
        }
    }
}
