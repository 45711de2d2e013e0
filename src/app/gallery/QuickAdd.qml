import QtQuick
import QtQuick.Window
import Velnor

// The quick-add bar in its states: empty, a sentence with every kind of chip, a recognised part
// removed in the Today list, and a sentence over several lines.
Window {
    width: 760
    height: 620
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — quick-add bar, " + (Theme.dark ? "dark" : "light")

    CanvasBackground {
        anchors.fill: parent
    }
    Column {
        anchors.fill: parent
        anchors.margins: 40
        spacing: 64

        QuickAddBar {
            width: parent.width
        }
        QuickAddBar {
            id: chips

            width: parent.width
            area: "work"
            Component.onCompleted: controller.text = "Send the deck by Friday at 3pm every week"
        }
        QuickAddBar {
            id: removed

            width: parent.width
            today: true
            Component.onCompleted: {
                controller.text = "Call the bank tomorrow at 9am, then email Marta"
                controller.removeChip(CaptureChipModel.Reminder)
            }
        }
        QuickAddBar {
            width: parent.width
            area: "perso"
            Component.onCompleted: controller.text = "Pack for the trip\nPassports, chargers\nBook the taxi for Saturday morning"
        }
    }
}
