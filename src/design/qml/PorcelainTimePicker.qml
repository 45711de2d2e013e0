import QtQuick
import QtQuick.Layouts
import Velnor

// A time of day on the locale's clock: hour and minute pickers, with a period picker (AM or PM,
// where the locale's time format puts it) in a 12-hour locale. `hour` runs 0 to 23 either way.
// A choice reports the whole time once through `picked`; the caller writes it back.
RowLayout {
    id: picker

    property int hour: 0
    property int minute: 0

    signal picked(int hour, int minute)

    spacing: 4

    ClockFace {
        id: face
    }

    component PeriodPicker: PorcelainComboBox {
        objectName: "periodPicker"
        visible: face.twelveHour
        model: face.periodTitles
        currentIndex: face.periodIndex(picker.hour)
        Accessible.name: qsTr("AM or PM")
        onActivated: index => picker.picked(face.hourOf(face.hourIndex(picker.hour), index), picker.minute)
    }

    PeriodPicker {
        visible: face.twelveHour && face.periodFirst
    }
    PorcelainComboBox {
        objectName: "hourPicker"
        model: face.hourTitles
        currentIndex: face.hourIndex(picker.hour)
        Accessible.name: qsTr("Hour")
        onActivated: index => picker.picked(face.hourOf(index, face.periodIndex(picker.hour)), picker.minute)
    }
    Text {
        text: ":"
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.weight: Font.Medium
        color: Theme.inkSecondary
    }
    PorcelainComboBox {
        objectName: "minutePicker"
        model: face.minuteTitles
        currentIndex: picker.minute
        Accessible.name: qsTr("Minute")
        onActivated: index => picker.picked(picker.hour, index)
    }
    PeriodPicker {
        visible: face.twelveHour && !face.periodFirst
    }
}
