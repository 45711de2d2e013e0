import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml.Models
import Velnor

// The main window's content while a user is signed in: the sidebar of lists beside the chosen
// list (or the calendar) with its header and bottom bar, the task inspector, and the five sheets.
// The window's own navigation state lives in `windowState`; app-wide requests come from `Router`.
Item {
    id: root

    /// This window's navigation state.
    readonly property SplitRootState windowState: navigation
    /// The smallest window that shows every column at its minimum width beside the others and
    /// the whole sidebar.
    readonly property size minimumSize: Qt.size(sidebar.SplitView.minimumWidth + detail.SplitView.minimumWidth
                                                 + inspector.SplitView.minimumWidth + 2 * split.handleWidth,
                                                 sidebar.implicitHeight)

    implicitWidth: 1100
    implicitHeight: 720

    SplitRootState {
        id: navigation

        store: Store
        router: Router
        window: root.Window.window
    }
    Binding {
        // The measured size; sheets are sized from it.
        target: navigation
        property: "windowSize"
        value: Qt.size(root.width, root.height)
        when: root.width > 0 && root.height > 0
    }
    Instantiator {
        // Each key sequence once per window: Qt ignores a sequence that two shortcuts share.
        model: navigation.shortcuts

        delegate: Shortcut {
            required property var modelData

            sequence: modelData.sequence
            onActivated: navigation.activateShortcut(modelData.index)
        }
    }

    SplitView {
        id: split

        readonly property real handleWidth: 1
        // The widths the user gave the side columns by dragging, and what of them fits: in a
        // narrow window they give way, the inspector first, down to their minimums.
        property real sidebarWanted: 240
        property real inspectorWanted: 390
        readonly property size sideWidths: navigation.sideColumnWidths(
                                               width - (inspector.visible ? 2 : 1) * handleWidth, sidebarWanted,
                                               inspectorWanted, inspector.visible)

        anchors.fill: parent
        orientation: Qt.Horizontal
        onResizingChanged: {
            if (resizing)
                return
            // A drag sets the preferred widths: keep them as the wish, and let them follow the
            // window again.
            sidebarWanted = sidebar.SplitView.preferredWidth
            if (inspector.visible)
                inspectorWanted = inspector.SplitView.preferredWidth
            sidebar.SplitView.preferredWidth = Qt.binding(() => split.sideWidths.width)
            inspector.SplitView.preferredWidth = Qt.binding(() => split.sideWidths.height)
        }

        handle: Item {
            implicitWidth: split.handleWidth
            implicitHeight: split.handleWidth
            // A wider grip than the hairline it draws.
            containmentMask: Item {
                x: -4
                width: 9
                height: split.height
            }

            Rectangle {
                anchors.fill: parent
                color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0.08, 0.1, 0.16, 0.1)
            }
        }

        Sidebar {
            id: sidebar

            objectName: "sidebar"
            SplitView.minimumWidth: navigation.sidebarMinimumWidth
            SplitView.preferredWidth: split.sideWidths.width
            SplitView.maximumWidth: navigation.sidebarMaximumWidth
            windowState: navigation
        }
        Item {
            id: detail

            objectName: "detail"
            SplitView.fillWidth: true
            SplitView.minimumWidth: navigation.detailMinimumWidth
            clip: true

            Item {
                // What the bottom bar floats over: its glass blurs it.
                id: behindBars

                anchors.fill: parent

                CanvasBackground {
                    anchors.fill: parent
                }
                Item {
                    anchors.fill: parent
                    opacity: navigation.showCalendar ? 0 : 1
                    visible: opacity > 0
                    Behavior on opacity {
                        ContentSpring {}
                    }

                    SplitRootListPane {
                        id: listPane

                        // Made on the first request, not with every window, then kept.
                        property TaskMenu rowMenu: null

                        anchors.fill: parent
                        windowState: navigation
                        topInset: header.height + 6
                        bottomInset: 90
                        onContextMenuRequested: (taskId, row, point) => {
                            if (!rowMenu)
                                rowMenu = rowMenuComponent.createObject(listPane);
                            rowMenu.openFor(taskId, row, point.x, point.y);
                        }

                        Component {
                            id: rowMenuComponent

                            TaskMenu {
                                objectName: "rowMenu"
                                store: Store
                            }
                        }
                        Shortcut {
                            // The context menu from the keyboard, on the row the list's keys act on.
                            sequences: ["Shift+F10", "Menu"]
                            enabled: listPane.menuTaskId.length > 0 && !navigation.showCalendar
                                     && !(listPane.rowMenu && listPane.rowMenu.opened)
                            onActivated: listPane.requestMenuOnCurrent()
                        }
                    }
                    ListHeader {
                        id: header

                        objectName: "listHeader"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        windowState: navigation
                    }
                }
                Loader {
                    // Built afresh each time the calendar is chosen: it starts again on today.
                    anchors.fill: parent
                    anchors.bottomMargin: 80
                    active: navigation.showCalendar || opacity > 0
                    opacity: navigation.showCalendar ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity {
                        ContentSpring {}
                    }

                    sourceComponent: CalendarView {
                        objectName: "CalendarView"
                    }
                }
            }
            Item {
                // The bottom bar, over the list and the calendar alike: the quick-add bar, or the
                // multi-selection bar while tasks are picked.
                objectName: "bottomBar"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                width: Math.min(680, detail.width - 40)
                height: 60

                QuickAddBar {
                    id: quickAdd

                    objectName: "quickAddBar"
                    readonly property bool shown: !bulkBar.shown

                    backdrop: behindBars
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    area: navigation.newTaskArea
                    today: navigation.newTaskToday
                    enabled: shown
                    opacity: shown ? 1 : 0
                    visible: opacity > 0.001
                    transform: Translate {
                        y: quickAdd.shown ? 0 : quickAdd.height + 16
                        Behavior on y {
                            ContentSpring {}
                        }
                    }
                    Behavior on opacity {
                        ContentSpring {}
                    }
                }
                Loader {
                    id: bulkBar

                    objectName: "bulkBar"
                    readonly property bool shown: item !== null && item.controller.pickedCount > 0

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    // Made the first time tasks are picked, then kept: its tiles and their menus
                    // are not built while the window opens.
                    active: navigation.picked.length > 0
                    enabled: shown
                    opacity: shown ? 1 : 0
                    visible: opacity > 0.001
                    transform: Translate {
                        y: bulkBar.shown ? 0 : bulkBar.height + 16
                        Behavior on y {
                            ContentSpring {}
                        }
                    }
                    Behavior on opacity {
                        ContentSpring {}
                    }
                    onLoaded: active = true

                    sourceComponent: BulkBar {
                        windowState: navigation
                        backdrop: behindBars
                        // Escape first closes a row left open by a swipe.
                        escapeEnabled: !listPane.swipeOpen
                    }
                }
            }
        }
        Item {
            id: inspector

            objectName: "inspector"
            visible: navigation.hasSelection
            SplitView.minimumWidth: navigation.inspectorMinimumWidth
            SplitView.preferredWidth: split.sideWidths.height
            SplitView.maximumWidth: navigation.inspectorMaximumWidth

            CanvasBackground {
                anchors.fill: parent
            }
            Loader {
                // Built for each opening: closing and opening again reads the stored task afresh,
                // and closing saves the edits (the page saves as it goes away).
                objectName: "taskDetailSlot"
                anchors.fill: parent
                active: navigation.hasSelection
                sourceComponent: TaskDetailView {
                    objectName: "taskDetail"
                    taskId: navigation.hasSelection ? navigation.selection : ""
                    inInspector: true
                    // Ctrl+Return belongs to the quick-add bar while it holds a sentence; an empty
                    // bar left focused after a capture leaves it to the task.
                    completeShortcutEnabled: !(quickAdd.controller.focused
                                               && quickAdd.controller.trailingControl !== QuickAddBarController.Dictate)
                    onCloseRequested: navigation.closeInspector()
                }
            }
        }
    }

    // Each sheet is made the first time it is presented.
    SplitRootSheetSlot {
        owner: root
        presented: Router.showVoice
        sheet: Component {
            SplitRootSheet {
                id: voiceSheet

                objectName: "voiceSheet"
                sheetSize: navigation.sheetSizes.voice
                onDismissed: navigation.dismissSheet(SplitRootState.Voice)
                content: DictationSheet {
                    // The presentation this sheet was made for: a late request from it closes no other.
                    property int presentation: -1

                    objectName: "dictationSheet"
                    area: navigation.newTaskArea
                    today: navigation.newTaskToday
                    Component.onCompleted: presentation = voiceSheet.presentation
                    onDismissRequested: {
                        if (presentation === voiceSheet.presentation)
                            navigation.dismissSheet(SplitRootState.Voice)
                    }
                }
            }
        }
    }
    SplitRootSheetSlot {
        owner: root
        presented: navigation.showSettings
        sheet: Component {
            SplitRootSheet {
                objectName: "settingsSheet"
                sheetSize: navigation.sheetSizes.settings
                onDismissed: navigation.dismissSheet(SplitRootState.Settings)
                content: SettingsView {
                    onDismissRequested: navigation.dismissSheet(SplitRootState.Settings)
                }
            }
        }
    }
    SplitRootSheetSlot {
        owner: root
        presented: Router.showImportReminders
        sheet: Component {
            SplitRootSheet {
                // Opened by the settings, over them.
                objectName: "importRemindersSheet"
                sheetSize: navigation.sheetSizes.importReminders
                onDismissed: navigation.dismissSheet(SplitRootState.ImportReminders)
                content: ImportRemindersView {
                    onDismissRequested: navigation.dismissSheet(SplitRootState.ImportReminders)
                }
            }
        }
    }
    SplitRootSheetSlot {
        owner: root
        presented: Router.showBrief
        sheet: Component {
            SplitRootSheet {
                objectName: "briefSheet"
                sheetSize: navigation.sheetSizes.brief
                onDismissed: navigation.dismissSheet(SplitRootState.Brief)
                content: BriefView {
                    onDismissRequested: navigation.dismissSheet(SplitRootState.Brief)
                }
            }
        }
    }
    SplitRootSheetSlot {
        owner: root
        presented: navigation.readerShown
        sheet: Component {
            SplitRootSheet {
                objectName: "readerSheet"
                sheetSize: navigation.sheetSizes.reader
                onDismissed: navigation.dismissSheet(SplitRootState.Reader)
                content: ReaderView {
                    taskId: Router.readerTaskId === undefined ? "" : Router.readerTaskId
                    onDismissRequested: navigation.dismissSheet(SplitRootState.Reader)
                }
            }
        }
    }
    SplitRootSheetSlot {
        owner: root
        presented: Router.showReview
        sheet: Component {
            SplitRootSheet {
                objectName: "reviewSheet"
                sheetSize: navigation.sheetSizes.review
                onDismissed: navigation.dismissSheet(SplitRootState.Review)
                content: ReviewView {
                    onDismissRequested: navigation.dismissSheet(SplitRootState.Review)
                }
            }
        }
    }
}
