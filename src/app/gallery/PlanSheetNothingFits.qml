import QtQuick
import QtQuick.Window
import Velnor

// The "Plan my day" sheet when no free time is left: nothing placed, the tasks that do not fit and a
// disabled "Apply".
Window {
    width: 520
    height: 640
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — plan my day, nothing fits"

    SheetBackground {
        anchors.fill: parent
    }
    PlanSheet {
        id: sheet

        anchors.fill: parent
        Component.onCompleted: sheet.controller.present(JSON.stringify({
            "date": "2025-03-14", "freeMinutes": 0, "items": [],
            "unplaced": [{"taskId": "t-12", "title": "Renew my passport", "minutes": 60},
                         {"taskId": "t-18", "title": "Research standing desks", "minutes": 45}]
        }))
    }
}
