import QtQuick
import QtQuick.Window
import Velnor

// The period review sheet on a week: the six figures, wins, notes, slipping and done tasks.
Window {
    width: 600
    height: 900
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — review"

    SheetBackground {
        anchors.fill: parent
    }
    ReviewView {
        id: view

        anchors.fill: parent
        live: false
        Component.onCompleted: view.controller.present(JSON.stringify({
            "kind": "week", "from": "2025-03-10", "to": "2025-03-16",
            "headline": "A strong week: more done than added.",
            "stats": {"completed": 14, "created": 9, "openNow": 16, "lateNow": 3, "delegatedDone": 2,
                      "emailsHandled": 4, "slackHandled": 5, "meetings": 7, "meetingHours": 5.5,
                      "busiestDay": "Tuesday"},
            "wins": ["Shipped the billing fix", "Cleared the inbox twice"],
            "notes": ["Mornings were your most productive time.", "Three tasks keep moving to next week."],
            "written": true,
            "slipping": [{"id": "t-02", "title": "Send the revised proposal", "days": 3},
                         {"id": "t-12", "title": "Renew my passport", "days": 9}],
            "done": [{"id": "t-27", "title": "Submit the timesheet", "by": "Tobias"},
                     {"id": "t-28", "title": "Order a new keyboard"},
                     {"id": "t-29", "title": "Send the thank-you notes", "by": "Ines"}]
        }))
    }
}
