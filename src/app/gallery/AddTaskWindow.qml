import QtQuick
import Velnor

// The small window of "Add a Task" started without a sentence.
AddTaskPrompt {
    title: "Velnor — Add a Task, " + (Theme.dark ? "dark" : "light")
}
