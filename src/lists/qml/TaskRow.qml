import QtQuick
import QtQuick.Layouts
import Velnor

// One task of the list pane as a rounded card: the completion circle (or the pick mark while
// picking), the title, the preview line and the chips, the flag, and the origin button or the
// link's thumbnail. Tinted by the tag, outlined when selected, faded as a whole when done. The
// row only draws and runs its own buttons; clicks, menus, drags and the keyboard belong to the
// list around it (its buttons are no Tab stops: the list's keys act on the row it outlines).
Item {
    id: row

    property string taskId
    property string title
    property bool done: false
    property bool important: false
    /// "work", "perso" or "".
    property string area
    property bool hasLink: false
    /// The link preview (`LinkPreview`), or undefined.
    property var link
    /// The origin (`Origin`), or undefined.
    property var origin
    /// {author, text}, both already escaped for styled text; empty without a preview line.
    property var preview: ({})
    /// The chips (`rowChip` values), in slot order.
    property var chips: []
    property bool chipsLine: false
    property bool selected: false
    /// Undefined outside the multi-selection; otherwise whether the task is picked.
    property var picking: undefined

    /// The origin button was clicked.
    signal originOpenRequested()

    readonly property bool hasOrigin: origin !== undefined && origin !== null
    readonly property bool hasPreview: !done && preview !== undefined && preview.text !== undefined
                                       && preview.text.length > 0

    // A row item that comes to show another task (a large change keeps the items and hands them
    // new rows) must not go on with the previous task's check animation. Later, because the view
    // may hand the row its new state after its new task; by a timer of the row's own, which goes
    // with the row (a call left for later would run in a row already gone).
    onTaskIdChanged: resetLater.restart()

    Timer {
        id: resetLater

        interval: 0
        onTriggered: row.resetState()
    }

    /// Completes or reopens the task as a click on its circle does.
    function toggleCompletion() {
        completion.tap()
    }

    function completer(id) {
        return function () { Store.toggleDone(id) }
    }

    /// A reused row starts without the check animation of the task it showed before, and shows
    /// its completion circle and pick mark at once.
    function resetState() {
        completion.settle()
        completion.snapToState()
        if (pickMark.item)
            pickMark.item.settle()
    }

    implicitHeight: stack.implicitHeight + 26
    readonly property real pictureMargin: Math.ceil(Math.max(card.shadowExtent, glow.extent))

    Item {
        // The card fades as one picture, outline included, not child by child. The picture reaches
        // past the row by the shadows and the glow: a layer cut at the row's bounds would clip them.
        objectName: "cardPicture"
        anchors.fill: parent
        anchors.margins: -row.pictureMargin
        opacity: row.done ? 0.6 : 1
        layer.enabled: row.done

        Item {
            anchors.fill: parent
            anchors.margins: row.pictureMargin

            PorcelainCard {
                id: card
                anchors.fill: parent
                radius: 22
                tint: row.area === "work" ? Theme.Cool : row.area === "perso" ? Theme.Warm : Theme.Plain
            }
            SoftShape {
                id: glow
                // The outline's glow: its stroke, blurred, under it.
                objectName: "selectionGlow"
                anchors.fill: parent
                anchors.margins: 0.75 - extent
                visible: row.selected
                radius: 22 - 0.75
                strokeWidth: 1.5
                blur: 8
                color: Theme.faded(Theme.accent, 0.18)
            }
            Rectangle {
                objectName: "selectionOutline"
                anchors.fill: parent
                visible: row.selected
                radius: 22
                color: "transparent"
                border.width: 1.5
                border.color: Theme.faded(Theme.accent, 0.55)
            }

            RowLayout {
                id: stack

                objectName: "rowStack"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 13
                anchors.leftMargin: 14
                // Alignment and trailing room follow the link alone, whatever sits at the end.
                anchors.rightMargin: row.hasLink ? 12 : 14
                spacing: 12

                Item {
                    Layout.alignment: row.hasLink ? Qt.AlignVCenter : Qt.AlignTop
                    Layout.topMargin: row.hasLink ? 0 : 1
                    implicitWidth: 24
                    implicitHeight: 24

                    CompletionButton {
                        id: completion

                        objectName: "completion"
                        visible: row.picking === undefined
                        done: row.done
                        size: 24
                        takesFocus: false
                        // Bound to the id now: the check runs its action after the row may show another task.
                        action: row.completer(row.taskId)
                    }
                    Loader {
                        id: pickMark

                        objectName: "pickMark"
                        anchors.centerIn: parent
                        active: row.picking !== undefined
                        visible: active

                        sourceComponent: SymbolImage {
                            name: row.picking === true ? "checkmark.circle.fill" : "circle"
                            size: 24
                            color: row.picking === true ? Theme.accent : Theme.inkFaint
                        }
                    }
                }

                ColumnLayout {
                    objectName: "textColumn"
                    Layout.fillWidth: true
                    Layout.alignment: row.hasLink ? Qt.AlignVCenter : Qt.AlignTop
                    // A column layout keeps the gap before an empty chips line, as the chips rule wants.
                    spacing: 7

                    Text {
                        objectName: "title"
                        Layout.fillWidth: true
                        // Glyphs from the platform's cache: a distance-field text costs a software
                        // rasteriser several times as much, and at one size looks the same.
                        renderType: Text.NativeRendering
                        text: row.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.15
                        font.strikeout: row.done
                        color: row.done ? Theme.inkFaint : Theme.ink
                    }
                    Text {
                        objectName: "preview"
                        Layout.fillWidth: true
                        renderType: Text.NativeRendering
                        Layout.topMargin: -3
                        visible: row.hasPreview
                        // Both parts arrive escaped: nothing the server wrote becomes markup.
                        text: row.hasPreview ? (row.preview.author.length > 0
                                                ? "<span style=\"color:" + Theme.inkSecondary + "\"><b>" + row.preview.author
                                                  + ": </b></span>" : "") + row.preview.text : ""
                        textFormat: Text.StyledText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: Theme.inkTertiary
                    }
                    Flow {
                        objectName: "chips"
                        Layout.fillWidth: true
                        visible: row.chipsLine
                        spacing: 6

                        Repeater {
                            model: row.chips

                            MetaChip {
                                required property var modelData

                                symbol: modelData.symbol
                                text: modelData.text
                                tone: modelData.tone
                                dot: modelData.dot === 1 ? Theme.work : modelData.dot === 2 ? Theme.personal : undefined
                                Accessible.name: modelData.accessibleName.length > 0 ? modelData.accessibleName : modelData.text
                            }
                        }
                    }
                }

                // The trailing elements a row may lack are made only when it has them.
                Loader {
                    objectName: "flag"
                    Layout.alignment: row.hasLink ? Qt.AlignVCenter : Qt.AlignTop
                    active: row.important && !row.done
                    visible: active

                    sourceComponent: SymbolImage {
                        name: "flag.fill"
                        size: 12
                        color: Theme.flag
                        Accessible.name: qsTr("Flagged")
                    }
                }

                Loader {
                    objectName: "originButton"
                    Layout.alignment: row.hasLink ? Qt.AlignVCenter : Qt.AlignTop
                    active: row.hasOrigin
                    visible: active

                    sourceComponent: OriginOpenButton {
                        focusPolicy: Qt.NoFocus
                        origin: row.hasOrigin ? row.origin : undefined
                        onClicked: row.originOpenRequested()
                    }
                }

                Loader {
                    objectName: "linkButton"
                    Layout.alignment: Qt.AlignVCenter
                    active: row.hasLink && !row.hasOrigin
                    visible: active

                    sourceComponent: Item {
                        implicitWidth: 52
                        implicitHeight: 52
                        // Only a web address opens; anything else keeps its face and does nothing.
                        // The link and the flag that there is one may arrive one after the other.
                        readonly property bool opens: row.hasLink && row.link !== undefined && row.link !== null
                                                      && UrlOpener.canOpenWeb(row.link.url)
                        Accessible.role: opens ? Accessible.Button : Accessible.Graphic
                        Accessible.name: opens ? qsTr("Open link") : ""

                        PressStyle {
                            anchors.fill: parent
                            focusPolicy: Qt.NoFocus
                            enabled: parent.opens
                            contentItem: LinkThumbnail {
                                link: row.hasLink ? row.link : undefined
                                size: 52
                            }
                            onClicked: if (parent.opens) UrlOpener.openWeb(row.link.url)
                        }
                    }
                }
            }
        }
    }
}
