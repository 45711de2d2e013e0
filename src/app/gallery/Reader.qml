import QtQuick
import QtQuick.Window
import Velnor

// The article reader on a saved engineering post: hero image, title block, summary, the blocks of
// every kind, the action bar.
Window {
    width: 760
    height: 900
    visible: true
    color: Theme.canvasBottom
    title: "Velnor — reader"

    SheetBackground {
        anchors.fill: parent
    }
    ReaderView {
        id: view

        anchors.fill: parent
        live: false
        taskId: "t-20"
        Component.onCompleted: view.controller.present(JSON.stringify({
            "url": "https://engineering.example.com/build-times",
            "title": "How we cut our build times in half",
            "byline": "By Ana Moreau",
            "site": "Example Engineering",
            "image": "https://images.example.com/gallery/photo.jpg",
            "words": 1840, "minutes": 8,
            "tldr": "Remote caching did most of the work; dropping slow tests that never failed did the rest.",
            "blocks": [
                {"t": "p", "x": "Our builds used to take forty minutes. Nobody liked waiting, so everybody batched their changes, and the batches made every failure harder to find."},
                {"t": "h", "x": "Start with the cache"},
                {"t": "p", "x": "Most of the time went into compiling code that had not changed since the last build."},
                {"t": "q", "x": "The fastest build step is the one you never run."},
                {"t": "li", "x": "A shared remote cache for every branch"},
                {"t": "li", "x": "Tests grouped by how often they fail"},
                {"t": "p", "x": "Within a month the median build took nineteen minutes."}
            ]
        }))
    }
}
