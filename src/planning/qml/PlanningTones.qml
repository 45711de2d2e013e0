import QtQml
import Velnor

// The colours the planning screens' tone names stand for ("accent", "late", …): palette colours,
// and the e-mail red of the review's e-mail and Slack figure, which follows the appearance too.
QtObject {
    function color(tone) {
        switch (tone) {
        case "late":
            return Theme.late
        case "soon":
            return Theme.soon
        case "inkTertiary":
            return Theme.inkTertiary
        case "work":
            return Theme.work
        case "delegate":
            return Theme.delegate
        case "flag":
            return Theme.flag
        case "mail":
            return Theme.dynamicColor(Theme.appearance, "#F07A6C", "#D9402F")
        default:
            return Theme.accent
        }
    }
}
