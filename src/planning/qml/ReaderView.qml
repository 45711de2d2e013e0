import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The article reader sheet for one read-later task: the hero image, the title block, the server's
// summary, the video button, the article's blocks and a link to the page, with the action bar at
// the bottom (mark as read, ask the assistant, move to tasks, open the page) and a confirmation
// toast above it. While the article loads a progress line shows; when it cannot be read, the page
// itself is offered instead.
Item {
    id: root

    property alias taskId: reader.taskId
    readonly property alias controller: reader
    /// Fetches from the server when it appears; previews turn it off and present a payload instead.
    property bool live: true

    signal dismissRequested

    implicitWidth: 760
    implicitHeight: 900

    ReaderController {
        id: reader

        onDismissRequested: root.dismissRequested()
    }

    component AccentCapsuleButton: PressStyle {
        id: capsule

        property string symbol
        property string label
        property int pixelSize: 15
        property real inset: 18

        Accessible.name: label

        contentItem: Item {
            implicitWidth: capsuleRow.implicitWidth + 2 * capsule.inset
            implicitHeight: 44

            AccentGlassCapsule {
                anchors.fill: parent
            }
            Row {
                id: capsuleRow

                anchors.centerIn: parent
                spacing: 7

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: capsule.symbol
                    size: capsule.pixelSize
                    color: Theme.surface
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: capsule.label
                    textFormat: Text.PlainText
                    font.pixelSize: capsule.pixelSize
                    font.weight: Font.DemiBold
                    color: Theme.surface
                }
            }
        }
    }

    component CircleButton: PressStyle {
        id: round

        property string symbol
        property string label
        default property alias face: faceSlot.data

        implicitWidth: 44
        implicitHeight: 44
        Accessible.name: label

        Hint {
            // Declared here it lands in the face slot: it follows the button's hovering by name.
            text: round.label
            hovered: round.hovered
        }

        contentItem: Item {
            GlassCircle {
                anchors.fill: parent
            }
            SymbolImage {
                anchors.centerIn: parent
                visible: round.symbol.length > 0
                name: round.symbol
                size: 15
                color: Theme.inkSecondary
            }
            Item {
                id: faceSlot

                anchors.fill: parent
            }
        }
    }

    SheetFrame {
        id: frame

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: actionBar.top
        maxWidth: 680
        background: null
        onDismissRequested: root.dismissRequested()

        actions: HeaderButton {
            objectName: "detailsButton"
            symbol: "info.circle"
            label: qsTr("Details")
            onClicked: reader.showDetails()
        }

        // Loading.
        ColumnLayout {
            objectName: "loadingView"
            Layout.fillWidth: true
            Layout.topMargin: 80
            visible: reader.phase === ReaderController.Loading
            spacing: 12

            Spinner {
                Layout.alignment: Qt.AlignHCenter
                width: 22
                height: 22
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Preparing the article…")
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.inkTertiary
            }
        }

        // Failed.
        ColumnLayout {
            objectName: "failedView"
            Layout.fillWidth: true
            Layout.topMargin: 60
            visible: reader.phase === ReaderController.Failed
            spacing: 10

            SymbolImage {
                Layout.alignment: Qt.AlignHCenter
                name: "book.closed"
                size: 34
                color: Theme.inkTertiary
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Can’t open this one here")
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.bold: true
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("The site doesn’t let Velnor read it. Open the original instead.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: Theme.inkTertiary
            }
            PressStyle {
                objectName: "failedOpenOriginal"
                Layout.alignment: Qt.AlignHCenter
                visible: reader.sourceUrl.length > 0
                Accessible.name: qsTr("Open the original")
                onClicked: reader.openUrl(reader.sourceUrl)

                contentItem: Text {
                    text: qsTr("Open the original")
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.accent
                }
            }
        }

        // Loaded.
        ColumnLayout {
            objectName: "articleView"
            Layout.fillWidth: true
            visible: reader.phase === ReaderController.Loaded
            spacing: 18

            Rectangle {
                objectName: "heroImage"
                Layout.fillWidth: true
                Layout.preferredHeight: 200
                visible: reader.imageUrl.length > 0
                radius: 18
                color: Theme.chipFill

                RemoteImage {
                    anchors.fill: parent
                    url: reader.imageUrl
                    maxPixels: 1400
                    fillMode: RemoteImage.Fill
                    radius: 18
                }
            }
            ColumnLayout {
                objectName: "articleHeader"
                Layout.fillWidth: true
                spacing: 8

                Row {
                    objectName: "metaLine"
                    spacing: 6

                    Text {
                        visible: reader.siteText.length > 0
                        text: reader.siteText
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        font.letterSpacing: 0.8
                        color: Theme.inkFaint
                    }
                    Text {
                        text: "·"
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        color: Theme.inkFaint
                    }
                    Text {
                        text: reader.readingTime
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        color: Theme.inkFaint
                    }
                }
                Text {
                    objectName: "articleTitle"
                    Layout.fillWidth: true
                    text: reader.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: "serif"
                    font.pixelSize: 28
                    font.bold: true
                    color: Theme.ink
                }
                Text {
                    Layout.fillWidth: true
                    visible: reader.byline.length > 0
                    text: reader.byline
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: Theme.inkTertiary
                }
            }
            Rectangle {
                objectName: "summaryBox"
                Layout.fillWidth: true
                visible: reader.tldr.length > 0
                implicitHeight: summary.implicitHeight + 28
                radius: 16
                color: Theme.accentTint

                ColumnLayout {
                    id: summary

                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 6

                    Row {
                        spacing: 5

                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "sparkles"
                            size: 11.5
                            color: Theme.accentText
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("TL;DR")
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.bold: true
                            font.letterSpacing: 0.6
                            color: Theme.accentText
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: reader.tldr
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 15
                        color: Theme.inkSecondary
                    }
                }
            }
            AccentCapsuleButton {
                objectName: "videoButton"
                Layout.alignment: Qt.AlignLeft
                visible: reader.videoUrl.length > 0
                symbol: "play.fill"
                label: qsTr("Watch the video")
                onClicked: reader.openUrl(reader.videoUrl)
            }
            Repeater {
                model: reader.blocks

                ReaderBlock {
                    required property var modelData

                    entry: modelData
                    onTurnIntoTask: text => reader.turnIntoTask(text)
                    onCopy: text => reader.copy(text)
                }
            }
            PressStyle {
                objectName: "closingOpenOriginal"
                Layout.topMargin: 8
                visible: reader.articleUrl.length > 0
                Accessible.name: qsTr("Open the original")
                onClicked: reader.openUrl(reader.articleUrl)

                contentItem: Row {
                    spacing: 6

                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "safari"
                        size: 14
                        color: Theme.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Open the original")
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.accent
                    }
                }
            }
        }
    }

    RowLayout {
        id: actionBar

        objectName: "actionBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 10
        spacing: 10

        AccentCapsuleButton {
            objectName: "markAsReadButton"
            symbol: "checkmark"
            label: qsTr("Mark as read")
            pixelSize: 15
            inset: 16
            onClicked: reader.markAsRead()
        }
        Item {
            Layout.fillWidth: true
        }
        CircleButton {
            objectName: "askClaudeButton"
            label: qsTr("Ask Claude")
            onClicked: reader.askClaude()

            ClaudeMark {
                anchors.centerIn: parent
                width: 19
                height: 19
                size: 19
            }
        }
        CircleButton {
            objectName: "moveToTasksButton"
            symbol: "checklist"
            label: qsTr("Move to tasks")
            onClicked: reader.moveToTasks()
        }
        CircleButton {
            objectName: "openOriginalButton"
            visible: reader.sourceUrl.length > 0
            symbol: "safari"
            label: qsTr("Open the original")
            onClicked: reader.openUrl(reader.sourceUrl)
        }
    }

    Item {
        // The confirmation, 84 points above the bottom edge; it rises from there and fades.
        id: toast

        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - 84 - height + (shown ? 0 : 40)
        width: toastRow.implicitWidth + 28
        height: toastRow.implicitHeight + 18
        opacity: shown ? 1 : 0
        visible: opacity > 0.001

        property bool shown: reader.toast.length > 0
        // The last text stays while the toast leaves.
        property string text
        Connections {
            target: reader
            function onToastChanged() {
                if (reader.toast.length > 0)
                    toast.text = reader.toast
            }
        }

        Behavior on y {
            ContentSpring {}
        }
        Behavior on opacity {
            ContentSpring {}
        }

        GlassCapsule {
            anchors.fill: parent
        }
        Row {
            id: toastRow

            anchors.centerIn: parent
            spacing: 6

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                size: 13
                color: Theme.inkSecondary
            }
            Text {
                objectName: "toastText"
                anchors.verticalCenter: parent.verticalCenter
                text: toast.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.inkSecondary
            }
        }
    }

    Component.onCompleted: {
        if (live)
            reader.start()
    }
}
