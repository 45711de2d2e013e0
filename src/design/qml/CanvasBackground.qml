import QtQuick
import Velnor

// The canvas behind window panes and sheets: canvasTop at the top edge to canvasBottom at the
// vertical centre; the lower half is plain canvasBottom.
Rectangle {
    gradient: Gradient {
        GradientStop {
            position: 0
            color: Theme.canvasTop
        }
        GradientStop {
            position: 0.5
            color: Theme.canvasBottom
        }
    }
}
