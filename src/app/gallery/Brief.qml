import QtQuick
import QtQuick.Window
import Velnor

// The morning brief sheet with a full day: focus, meetings, late and waiting tasks, the inbox line.
Window {
    width: 560
    height: 900
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — morning brief"

    SheetBackground {
        anchors.fill: parent
    }
    BriefView {
        id: view

        anchors.fill: parent
        live: false
        Component.onCompleted: view.controller.present(JSON.stringify({
            "date": "2025-03-14",
            "headline": "A full morning, then room to think after lunch.",
            "notes": ["The board deck is due today.", "Two tasks have waited on Ops since Monday."],
            "focus": [{"id": "t-01", "title": "Prepare the quarterly board deck"},
                      {"id": "t-03", "title": "Review the pull request for the billing service before the release freeze on Monday"},
                      {"id": "t-06", "title": "Draft the hiring plan for Q2"}],
            "meetings": [{"title": "Standup", "time": "09:00", "minutes": 15},
                         {"title": "Design review with the platform team and the two new designers", "time": "10:00", "minutes": 60},
                         {"title": "Lunch with Priya", "time": "12:30", "minutes": 45}],
            "late": [{"id": "t-02", "title": "Send the revised proposal to Halvorsen & Co"}],
            "waiting": [{"id": "t-19", "title": "Ask about the conference budget", "who": "Tobias"}],
            "inbox": {"emails": 2, "slack": 0},
            "written": true
        }))
    }
}
