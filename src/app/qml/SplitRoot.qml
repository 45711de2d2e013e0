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

    implicitWidth: 1100
    implicitHeight: 720

    // A bar of the bottom bar's place; it comes up from the bottom edge and fades in when shown.
    component BarSlot: Item {
        id: slot

        property bool shown: false
        property string viewName
        property string detail

        width: parent.width
        height: parent.height
        y: shown ? 0 : height + 16
        opacity: shown ? 1 : 0
        visible: opacity > 0.001
        Behavior on y {
            ContentSpring {}
        }
        Behavior on opacity {
            ContentSpring {}
        }

        GlassCapsule {
            anchors.fill: parent
        }
        Rectangle {
            // Without a live blur the glass alone would let the rows show through the text.
            anchors.fill: parent
            radius: height / 2
            color: Theme.faded(Theme.raised, 0.94)
        }
        SplitRootPlaceholder {
            anchors.fill: parent
            anchors.margins: -10
            radius: height / 2
            viewName: slot.viewName
            detail: slot.detail
        }
    }

    SplitRootState {
        id: navigation

        store: Store
        router: Router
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

        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Item {
            implicitWidth: 1
            implicitHeight: 1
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
            SplitView.minimumWidth: 220
            SplitView.preferredWidth: 240
            SplitView.maximumWidth: 280
            windowState: navigation
        }
        Item {
            id: detail

            objectName: "detail"
            SplitView.fillWidth: true
            SplitView.minimumWidth: 360
            clip: true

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
                    anchors.fill: parent
                    windowState: navigation
                    topInset: header.height + 6
                    bottomInset: 90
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
            SplitRootPlaceholder {
                anchors.fill: parent
                anchors.margins: 10
                anchors.bottomMargin: 90
                opacity: navigation.showCalendar ? 1 : 0
                visible: opacity > 0
                viewName: "CalendarView"
                Behavior on opacity {
                    ContentSpring {}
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
                height: 52

                BarSlot {
                    shown: navigation.picked.length === 0
                    viewName: "QuickAddBar"
                    detail: "area: " + (navigation.newTaskArea === undefined ? "none" : navigation.newTaskArea)
                            + " · today: " + navigation.newTaskToday
                }
                BarSlot {
                    shown: navigation.picked.length > 0
                    viewName: "BulkBar"
                    detail: qsTr("%n picked", "", navigation.picked.length)
                }
            }
        }
        Item {
            id: inspector

            objectName: "inspector"
            visible: navigation.hasSelection
            SplitView.minimumWidth: 340
            SplitView.preferredWidth: 390
            SplitView.maximumWidth: 480

            CanvasBackground {
                anchors.fill: parent
            }
            SplitRootPlaceholder {
                anchors.fill: parent
                viewName: "TaskDetailView"
                detail: navigation.hasSelection ? "taskId: " + navigation.selection : ""
            }
            SplitRootSlotButton {
                // The detail's close action, until the detail draws its own.
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 20
                viewName: qsTr("Close")
                symbol: "xmark"
                size: 30
                onClicked: navigation.closeInspector()
            }
        }
    }

    SplitRootSheet {
        objectName: "voiceSheet"
        presented: Router.showVoice
        sheetSize: navigation.sheetSizes.voice
        onDismissed: navigation.dismissSheet(SplitRootState.Voice)
        content: SplitRootPlaceholder {
            viewName: "VoiceSheet"
            detail: "area: " + (navigation.newTaskArea === undefined ? "none" : navigation.newTaskArea)
                    + " · today: " + navigation.newTaskToday
        }
    }
    SplitRootSheet {
        objectName: "settingsSheet"
        presented: navigation.showSettings
        sheetSize: navigation.sheetSizes.settings
        onDismissed: navigation.dismissSheet(SplitRootState.Settings)
        content: SplitRootPlaceholder {
            viewName: "SettingsView"
        }
    }
    SplitRootSheet {
        // Opened by the settings, over them.
        objectName: "importRemindersSheet"
        presented: Router.showImportReminders
        sheetSize: navigation.sheetSizes.importReminders
        onDismissed: navigation.dismissSheet(SplitRootState.ImportReminders)
        content: ImportRemindersView {
            onDismissRequested: navigation.dismissSheet(SplitRootState.ImportReminders)
        }
    }
    SplitRootSheet {
        objectName: "briefSheet"
        presented: Router.showBrief
        sheetSize: navigation.sheetSizes.brief
        onDismissed: navigation.dismissSheet(SplitRootState.Brief)
        content: SplitRootPlaceholder {
            viewName: "BriefView"
        }
    }
    SplitRootSheet {
        objectName: "readerSheet"
        presented: navigation.readerShown
        sheetSize: navigation.sheetSizes.reader
        onDismissed: navigation.dismissSheet(SplitRootState.Reader)
        content: SplitRootPlaceholder {
            viewName: "ReaderView"
            detail: Router.readerTaskId === undefined ? "" : "taskId: " + Router.readerTaskId
        }
    }
    SplitRootSheet {
        objectName: "reviewSheet"
        presented: Router.showReview
        sheetSize: navigation.sheetSizes.review
        onDismissed: navigation.dismissSheet(SplitRootState.Review)
        content: SplitRootPlaceholder {
            viewName: "ReviewView"
            detail: "period: week"
        }
    }
}
