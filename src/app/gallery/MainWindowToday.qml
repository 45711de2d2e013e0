import QtQuick
import QtQuick.Window
import Velnor

// The task list pane on Today: the morning-brief card, the Late section and the rest.
Window {
    width: 720
    height: 820
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — Today, " + (Theme.dark ? "dark" : "light")

    SplitRootListPane {
        anchors.fill: parent
        windowState: SplitRootState {
            store: Store
            Component.onCompleted: activateShortcut(0)
        }
        briefPreview: JSON.stringify({
            "date": "2025-03-14",
            "headline": "A full morning, then room to think after lunch.",
            "notes": [],
            "focus": [{"id": "t-01", "title": "Prepare the quarterly board deck"},
                      {"id": "t-06", "title": "Draft the hiring plan for Q2"}],
            "meetings": [{"title": "Standup", "time": "09:00", "minutes": 15},
                         {"title": "Design review", "time": "10:00", "minutes": 60},
                         {"title": "Lunch with Priya", "time": "12:30", "minutes": 45}],
            "late": [{"id": "t-02", "title": "Send the revised proposal"}, {"id": "t-04", "title": "Book the venue"}],
            "waiting": [],
            "inbox": {"emails": 2, "slack": 3},
            "written": true
        })
    }
}
