import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Velnor

// The dictation sheet: listens as soon as it opens, shows the live transcript under a microphone
// that pulses with the input level, and on Add turns the sentence into a task, shows what it
// understood for a moment and asks to be closed. Its state and actions live in `controller`.
Item {
    id: sheet

    /// The tag of the new task: "work", "perso" or undefined.
    property var area: undefined
    /// Opened over the Today list.
    property bool today: false
    readonly property alias controller: dictation
    // The level as the bars and rings draw it: each new level eases in over 0.12 s.
    property real shownLevel: dictation.voice.level

    /// The sheet wants this presentation closed.
    signal dismissRequested

    implicitWidth: 460
    implicitHeight: 600

    Behavior on shownLevel {
        NumberAnimation {
            duration: 120
            easing.type: Easing.OutQuad
        }
    }

    DictationSheetController {
        id: dictation

        store: Store
        area: sheet.area
        today: sheet.today
        onDismissRequested: sheet.dismissRequested()
    }
    Component.onCompleted: dictation.appear()
    Component.onDestruction: dictation.disappear()

    Shortcut {
        // Return is the Add button's key, only while Add is shown and enabled.
        sequences: ["Return", "Enter"]
        enabled: dictation.addShown && dictation.addEnabled
        onActivated: dictation.add()
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.canvasTop
            }
            GradientStop {
                position: 1
                color: Theme.canvasBottom
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 20
        spacing: 18

        Rectangle {
            objectName: "grabber"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            implicitWidth: 38
            implicitHeight: 5
            radius: 2.5
            color: Theme.inkFaint
            opacity: 0.5
        }
        PorcelainSegmented {
            objectName: "languagePicker"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            options: dictation.languages
            label: option => dictation.languageLabel(option)
            selection: dictation.language
            onActivated: option => dictation.language = option
        }
        PressStyle {
            id: micButton

            objectName: "micButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            Accessible.name: dictation.voice.isRecording ? qsTr("Stop listening") : qsTr("Start listening")
            onClicked: dictation.toggleListening()
            // The face's circle is the hit area; the glow and ring around it only draw.
            containmentMask: face

            contentItem: Item {
                implicitWidth: 136
                implicitHeight: 136

                Shape {
                    // The glow.
                    anchors.centerIn: parent
                    width: 184
                    height: 184
                    scale: 1 + 0.35 * sheet.shownLevel

                    ShapePath {
                        strokeWidth: -1
                        fillGradient: RadialGradient {
                            centerX: 92
                            centerY: 92
                            centerRadius: 92
                            focalX: 92
                            focalY: 92
                            focalRadius: 30

                            GradientStop {
                                position: 0
                                color: Theme.faded(Theme.accent, 0.18)
                            }
                            GradientStop {
                                position: 1
                                color: Theme.faded(Theme.accent, 0)
                            }
                        }

                        PathAngleArc {
                            centerX: 92
                            centerY: 92
                            radiusX: 92
                            radiusY: 92
                            startAngle: 0
                            sweepAngle: 360
                        }
                    }
                }
                Rectangle {
                    // The ring.
                    anchors.centerIn: parent
                    width: 136
                    height: 136
                    radius: 68
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.faded(Theme.accent, 0.18)
                    scale: 1 + 0.15 * sheet.shownLevel
                }
                AccentGlassCircle {
                    id: face

                    anchors.centerIn: parent
                    width: 106
                    height: 106
                }
                SymbolImage {
                    objectName: "micSymbol"
                    anchors.centerIn: parent
                    visible: !dictation.voice.isRecording
                    name: "mic.fill"
                    size: 36
                    color: face.foreground
                }
                Row {
                    objectName: "levelBars"
                    anchors.centerIn: parent
                    visible: dictation.voice.isRecording
                    spacing: 4

                    Repeater {
                        model: 6

                        Rectangle {
                            id: bar

                            required property int index

                            anchors.verticalCenter: parent.verticalCenter
                            width: 4
                            height: dictation.barHeight(bar.index, sheet.shownLevel)
                            radius: 2
                            color: Theme.raised
                        }
                    }
                }
            }
        }
        Text {
            objectName: "statusLine"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: dictation.statusLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: Font.Medium
            color: dictation.statusIsError ? Theme.late : Theme.inkFaint
        }
        Text {
            objectName: "transcript"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            visible: dictation.quotedTranscript.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: dictation.quotedTranscript
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 21
            font.weight: Font.DemiBold
            font.letterSpacing: -0.2
            color: Theme.ink
        }
        Text {
            objectName: "hint"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 320
            Layout.fillWidth: true
            visible: dictation.quotedTranscript.length === 0
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Try: “Call Quenlo tomorrow at 9, it’s urgent” or “Envoyer le deck avant vendredi”")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: Theme.inkFaint
            opacity: 0.8
        }
        Item {
            id: cardSlot

            objectName: "understoodCard"
            Layout.fillWidth: true
            implicitHeight: card.implicitHeight + 28
            visible: opacity > 0.001
            opacity: dictation.cardShown ? 1 : 0
            scale: dictation.cardShown ? 1 : 0.95
            Behavior on opacity {
                ContentSpring {}
            }
            Behavior on scale {
                ContentSpring {}
            }

            PorcelainCard {
                anchors.fill: parent
                radius: 20
            }
            ColumnLayout {
                id: card

                anchors.fill: parent
                anchors.margins: 14
                spacing: 8

                Text {
                    text: qsTr("Velnor understood")
                    textFormat: Text.PlainText
                    font.capitalization: Font.AllUppercase
                    font.pixelSize: 11
                    font.bold: true
                    font.letterSpacing: 0.9
                    color: Theme.inkFaint
                }
                Text {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    text: dictation.cardTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Flow {
                    Layout.fillWidth: true
                    visible: dictation.cardChips.length > 0
                    spacing: 6

                    Repeater {
                        model: dictation.cardChips

                        MetaChip {
                            required property var modelData

                            symbol: modelData.symbol
                            dot: modelData.dot === "" ? undefined : Theme[modelData.dot]
                            text: modelData.text
                            tone: modelData.tone
                        }
                    }
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
        RowLayout {
            objectName: "footer"
            Layout.fillWidth: true
            spacing: 10

            PressStyle {
                id: cancelButton

                objectName: "cancelButton"
                // While Add shows it takes the room; Cancel keeps what its label needs.
                Layout.fillWidth: !dictation.addShown
                Layout.preferredHeight: 54
                Accessible.name: dictation.cancelLabel
                onClicked: dictation.cancel()

                contentItem: Item {
                    implicitWidth: cancelText.implicitWidth + 48
                    implicitHeight: 54

                    GlassCapsule {
                        anchors.fill: parent
                    }
                    Text {
                        id: cancelText

                        objectName: "cancelText"
                        anchors.centerIn: parent
                        text: dictation.cancelLabel
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        color: Theme.inkSecondary
                    }
                }
            }
            PressStyle {
                id: addButton

                objectName: "addButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 54
                visible: dictation.addShown
                enabled: dictation.addEnabled
                opacity: dictation.addOpacity
                Accessible.name: qsTr("Add")
                onClicked: dictation.add()

                contentItem: Item {
                    implicitWidth: 120
                    implicitHeight: 54

                    AccentGlassCapsule {
                        id: addGlass

                        anchors.fill: parent
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: !dictation.sending
                        text: qsTr("Add")
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        font.bold: true
                        color: addGlass.foreground
                    }
                    Spinner {
                        anchors.centerIn: parent
                        visible: dictation.sending
                        color: addGlass.foreground
                    }
                }
            }
        }
    }
}
