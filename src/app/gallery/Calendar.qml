import QtQuick
import QtQuick.Window
import Velnor

// The calendar on Friday 14 March 2025 at 10:30: the week navigator, a reconnect banner, the
// all-day strip, meetings and reminded tasks on the hour grid and the current-time marker.
Window {
    width: 900
    height: 800
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — calendar"

    CalendarView {
        id: view

        anchors.fill: parent
        live: false
        Component.onCompleted: view.controller.present(JSON.stringify({
            "events": [
                {"id": "e-1", "account": "a", "calendar": "Work", "title": "Payroll day", "allDay": true,
                 "start": "2025-03-13T23:00:00Z", "end": "2025-03-14T23:00:00Z"},
                {"id": "e-2", "account": "a", "calendar": "Work", "title": "Standup", "allDay": false,
                 "start": "2025-03-14T08:00:00Z", "end": "2025-03-14T08:30:00Z", "location": "Room 4"},
                {"id": "e-3", "account": "a", "calendar": "Work", "title": "Design review", "allDay": false,
                 "start": "2025-03-14T09:00:00Z", "end": "2025-03-14T10:30:00Z", "location": "Studio"},
                {"id": "e-7", "account": "a", "calendar": "Work", "title": "Call with Sam", "allDay": false,
                 "start": "2025-03-14T09:15:00Z", "end": "2025-03-14T09:45:00Z"},
                {"id": "e-8", "account": "a", "calendar": "Work", "title": "Vendor check-in", "allDay": false,
                 "start": "2025-03-14T09:30:00Z", "end": "2025-03-14T10:00:00Z"},
                {"id": "e-4", "account": "a", "calendar": "Personal", "title": "Lunch with Priya", "allDay": false,
                 "start": "2025-03-14T12:30:00", "end": "2025-03-14T13:30:00", "location": "Café Lina"},
                {"id": "e-5", "account": "a", "calendar": "Work", "title": "Billing sync", "allDay": false,
                 "start": "2025-03-14T13:30:00Z", "end": "2025-03-14T14:30:00Z"},
                {"id": "e-6", "account": "a", "calendar": "Work", "title": "Weekly review", "allDay": false,
                 "start": "2025-03-14T15:00:00Z", "end": "2025-03-14T15:45:00Z", "taskId": "t-16"}
            ],
            "needsReconnect": ["maren@home.example"]
        }))
    }
}
