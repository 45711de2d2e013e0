import QtQuick
import QtQuick.Layouts
import Velnor

// The left column of the main window: the search box, the lists with their counts, the calendar
// and review destinations and the footer card. It keeps nothing of its own: what it shows comes
// from the store and the window state, and what it changes is window state or a router request.
Item {
    id: sidebar

    required property SplitRootState windowState

    // Everything it holds, stacked: the least height that shows the footer whole.
    implicitHeight: column.implicitHeight + column.anchors.topMargin + column.anchors.bottomMargin

    SidebarModel {
        id: sidebarRows

        store: Store
    }

    Rectangle {
        // The sidebar's material: a shade apart from the panes beside it.
        anchors.fill: parent
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.025) : Qt.rgba(0.08, 0.1, 0.16, 0.035)
    }
    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 10
        spacing: 2

        SidebarSearchField {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            windowState: sidebar.windowState
        }
        Repeater {
            model: sidebarRows

            delegate: Loader {
                id: slot

                required property int rowKind
                required property var filter
                required property string identity
                required property string title
                required property string symbol
                required property string logo
                required property string initial
                required property string countText
                required property bool hasDot
                required property bool spaced

                Layout.fillWidth: true
                objectName: "sidebarRow:" + identity
                sourceComponent: {
                    switch (rowKind) {
                    case SidebarModel.Header:
                        return headerRow
                    case SidebarModel.List:
                        return listRow
                    case SidebarModel.Invite:
                        return inviteRow
                    case SidebarModel.Calendar:
                        return calendarRow
                    default:
                        return reviewRow
                    }
                }

                Component {
                    id: headerRow

                    SidebarSectionHeader {
                        text: slot.title
                        spaced: slot.spaced
                    }
                }
                Component {
                    id: listRow

                    SidebarListRow {
                        windowState: sidebar.windowState
                        rows: sidebarRows
                        filter: slot.filter
                        identity: slot.identity
                        title: slot.title
                        symbol: slot.symbol
                        logo: slot.logo
                        initial: slot.initial
                        countText: slot.countText
                        hasDot: slot.hasDot
                    }
                }
                Component {
                    id: inviteRow

                    SidebarDestinationRow {
                        symbol: slot.symbol
                        title: slot.title
                        foreground: Theme.inkTertiary
                        onClicked: sidebar.windowState.openSettings()
                    }
                }
                Component {
                    id: calendarRow

                    SidebarDestinationRow {
                        symbol: slot.symbol
                        title: slot.title
                        hint: sidebar.windowState.calendarHint
                        selected: sidebar.windowState.showCalendar
                        foreground: selected ? Theme.accentText : Theme.inkSecondary
                        onClicked: sidebar.windowState.showCalendarPane()
                    }
                }
                Component {
                    id: reviewRow

                    SidebarDestinationRow {
                        symbol: slot.symbol
                        title: slot.title
                        hint: sidebar.windowState.reviewHint
                        onClicked: sidebar.windowState.openReview()
                    }
                }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        SidebarFooterCard {
            objectName: "sidebarFooter"
            Layout.fillWidth: true
            windowState: sidebar.windowState
        }
    }
}
