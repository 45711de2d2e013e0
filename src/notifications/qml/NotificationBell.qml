import QtQuick
import QtQuick.Controls
import Velnor

// The round bell of the list header: what waits in the feed (unread notifications plus due
// tasks), with the count drawn over it up to 99. Accessibility reads the full count.
PressStyle {
    id: bell

    property real size: 36
    readonly property alias count: bellState.count

    objectName: "NotificationBell"
    implicitWidth: size
    implicitHeight: size
    Accessible.name: qsTr("Notifications")
    Accessible.description: qsTr("%1").arg(bellState.count)

    Hint {
        text: qsTr("Notifications")
    }

    NotificationBellState {
        id: bellState

        store: Store
    }

    contentItem: Item {
        GlassCircle {
            anchors.fill: parent
        }
        SymbolImage {
            objectName: "bellSymbol"
            anchors.centerIn: parent
            name: bellState.symbol
            size: bell.size * 0.4
            color: Theme.inkSecondary
        }
        Rectangle {
            objectName: "bellBadge"
            visible: bellState.badge.length > 0
            // From the top trailing corner, 4 points out to the right and 3 up.
            x: parent.width - width + 4
            y: -3
            width: Math.max(18, badgeText.implicitWidth + 10)
            height: 18
            radius: height / 2
            color: Theme.accent

            Text {
                id: badgeText

                objectName: "bellBadgeText"
                anchors.centerIn: parent
                text: bellState.badge
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.weight: Font.Bold
                color: Theme.surface
            }
        }
    }
}
