import QtQuick
import QtQuick.Window
import Velnor

// The "Plan my day" sheet with three placed tasks and two that do not fit.
Window {
    width: 520
    height: 640
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — plan my day"

    SheetBackground {
        anchors.fill: parent
    }
    PlanSheet {
        id: sheet

        anchors.fill: parent
        Component.onCompleted: sheet.controller.present(JSON.stringify({
            "date": "2025-03-14", "freeMinutes": 150,
            "items": [
                {"taskId": "t-01", "title": "Prepare the quarterly board deck", "start": "2025-03-14T10:30:00", "end": "2025-03-14T12:00:00", "minutes": 90},
                {"taskId": "t-06", "title": "Draft the hiring plan for Q2", "start": "2025-03-14T14:30:00.000Z", "end": "2025-03-14T15:00:00.000Z", "minutes": 30},
                {"taskId": "t-17", "title": "Reply to the landlord about the lease", "start": "2025-03-14T17:00:00", "end": "2025-03-14T17:15:00", "minutes": 15}
            ],
            "unplaced": [{"taskId": "t-12", "title": "Renew my passport", "minutes": 60},
                         {"taskId": "t-18", "title": "Research standing desks", "minutes": 45}]
        }))
    }
}
