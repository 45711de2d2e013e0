import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The typed capture at the foot of the task list: a field that grows to four lines, the chips of
// what the sentence holds above it (or the store's reply for a while), and a round button that
// dictates while the field is blank and adds the task otherwise.
//
// Keys in the field: Return adds, Shift+Return breaks the line, Ctrl+Return adds while the add
// button shows; otherwise Ctrl+Return is left to the window (the task detail completes with it).
Item {
    id: bar

    /// The list's tag: "work", "perso" or undefined.
    property var area: undefined
    /// The bar stands under the Today list.
    property bool today: false
    /// What the bar floats over (the list), blurred behind its glass; none for a bar on its own.
    property Item backdrop: null
    readonly property QuickAddBarController controller: capture

    implicitWidth: 680
    implicitHeight: inputRow.height

    QuickAddBarController {
        id: capture

        store: Store
        router: Router
        area: bar.area
        today: bar.today
    }
    Connections {
        target: capture

        function onFocusRequested() {
            field.forceActiveFocus()
        }
        function onTextChanged() {
            if (field.text === capture.text)
                return
            field.text = capture.text
            // A text set from here would otherwise leave the cursor at the start.
            field.cursorPosition = field.length
        }
    }

    // A row over the field that comes up from the bottom edge and fades in while shown.
    component Above: Item {
        id: above

        property bool shown: false

        height: childrenRect.height
        opacity: shown ? 1 : 0
        visible: opacity > 0.001
        transform: Translate {
            y: above.shown ? 0 : 12
            Behavior on y {
                ContentSpring {}
            }
        }
        Behavior on opacity {
            ContentSpring {}
        }
    }

    Above {
        objectName: "toastRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: inputRow.top
        anchors.bottomMargin: 8
        shown: capture.showsToast

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: toastLabel.implicitWidth + 28
            height: toastLabel.implicitHeight + 16

            GlassCapsule {
                anchors.fill: parent
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.faded(Theme.raised, 0.94)
            }
            Row {
                id: toastLabel

                anchors.centerIn: parent
                spacing: 6

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    size: 13
                    color: Theme.inkSecondary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: capture.toast
                    textFormat: Text.PlainText
                    color: Theme.inkSecondary
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
            }
        }
    }
    Above {
        objectName: "chipRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: inputRow.top
        anchors.bottomMargin: 8
        shown: !capture.showsToast && capture.hasChips

        Row {
            leftPadding: 6
            rightPadding: 6
            spacing: 6

            Repeater {
                model: capture.chips

                CaptureChip {
                    required property var model

                    objectName: "chip"
                    symbol: model.symbol
                    text: model.text
                    tint: Theme[model.tint]
                    removable: model.removable
                    onRemoved: capture.removeChip(model.kind)
                }
            }
        }
    }

    Item {
        id: inputRow

        objectName: "inputRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(60, layout.implicitHeight + 16)

        GlassBlur {
            id: blur

            anchors.fill: parent
            radius: 30
            backdrop: bar.backdrop
        }
        GlassShape {
            anchors.fill: parent
            radius: 30
        }
        Rectangle {
            // Frosts the glass enough for the text to read over the blurred rows; without the
            // blur, rows would show through sharp, so the fill all but hides them.
            anchors.fill: parent
            radius: 30
            color: Theme.faded(Theme.raised, blur.live ? 0.6 : 0.94)
        }
        RowLayout {
            id: layout

            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 8
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 10

            SymbolImage {
                Layout.alignment: Qt.AlignVCenter
                name: "plus"
                size: 16
                color: Theme.inkFaint
            }
            ScrollView {
                id: scroller

                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredHeight: Math.min(field.implicitHeight,
                                                 4 * metrics.lineSpacing + field.topPadding + field.bottomPadding)
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                TextArea {
                    id: field

                    objectName: "quickAddField"
                    topPadding: 8
                    bottomPadding: 8
                    leftPadding: 0
                    rightPadding: 0
                    background: null
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    placeholderText: qsTr("New task, or paste a link…")
                    placeholderTextColor: Theme.inkFaint
                    color: Theme.ink
                    selectionColor: Theme.faded(Theme.accent, 0.3)
                    selectedTextColor: Theme.ink
                    // Blinks a while after the last key or click, then stays lit: the window
                    // does not redraw while the caret is only left there.
                    cursorDelegate: BlinkingCaret {}
                    // 15.5 points; pixel sizes are whole.
                    font.pixelSize: 16
                    Accessible.name: qsTr("New task")
                    onTextChanged: capture.text = text
                    onActiveFocusChanged: capture.focused = activeFocus

                    // Claimed ahead of the window's shortcuts only while the add button shows.
                    Keys.onShortcutOverride: event => {
                        if (bar.isReturn(event) && (event.modifiers & Qt.ControlModifier) && capture.ownsAddShortcut)
                            event.accepted = true
                    }
                    Keys.onPressed: event => {
                        // A title holds no tab: Tab moves on through the window as from any field.
                        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                            const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
                            const next = field.nextItemInFocusChain(forward)
                            if (next && next !== field)
                                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                            event.accepted = true
                            return
                        }
                        if (!bar.isReturn(event) || field.preeditText.length > 0)
                            return
                        event.accepted = true
                        if (event.modifiers & Qt.ShiftModifier) {
                            field.remove(field.selectionStart, field.selectionEnd)
                            field.insert(field.cursorPosition, "\n")
                        } else if (!(event.modifiers & Qt.ControlModifier) || capture.ownsAddShortcut) {
                            capture.startSubmit()
                        }
                    }
                }
            }
            Item {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 44
                implicitHeight: 44

                Spinner {
                    anchors.centerIn: parent
                    visible: capture.trailingControl === QuickAddBarController.Progress
                }
                PressStyle {
                    objectName: "dictateButton"
                    anchors.fill: parent
                    visible: capture.trailingControl === QuickAddBarController.Dictate
                    Accessible.name: qsTr("Dictate a task")
                    onClicked: capture.openDictation()
                    contentItem: ActionIcon {
                        symbol: "mic.fill"
                    }
                }
                PressStyle {
                    objectName: "addButton"
                    anchors.fill: parent
                    visible: capture.trailingControl === QuickAddBarController.Add
                    Accessible.name: qsTr("Add task")
                    onClicked: capture.startSubmit()
                    contentItem: ActionIcon {
                        symbol: "arrow.up"
                    }
                }
            }
        }
    }
    FontMetrics {
        id: metrics

        font: field.font
    }

    // The round face of the trailing buttons: the symbol on the accent glass.
    component ActionIcon: Item {
        property string symbol

        implicitWidth: 44
        implicitHeight: 44

        AccentGlassCircle {
            id: glass

            anchors.fill: parent
        }
        SymbolImage {
            anchors.centerIn: parent
            name: parent.symbol
            size: 17
            color: glass.foreground
        }
    }

    function isReturn(event) {
        return event.key === Qt.Key_Return || event.key === Qt.Key_Enter
    }
}
