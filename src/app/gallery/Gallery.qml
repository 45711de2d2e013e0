import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velnor

Window {
    id: window

    width: 1360
    height: 1060
    visible: true
    color: Theme.canvasBottom
    title: "Velnor gallery — " + (Theme.dark ? "dark" : "light")

    component Heading: Text {
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.6
        color: Theme.inkFaint
    }

    component Caption: Text {
        font.pixelSize: 11
        color: Theme.inkTertiary
    }

    CanvasBackground {
        anchors.fill: parent
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 28

        // Left column: palette, surfaces, glass, controls.
        ColumnLayout {
            Layout.preferredWidth: 640
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            spacing: 14

            Text {
                text: "Velnor design system"
                font.pixelSize: 24
                font.weight: Font.Black
                font.letterSpacing: -0.6
                color: Theme.ink
                style: Text.Raised
                styleColor: Theme.sheen
            }

            Heading {
                text: "Palette"
            }
            GridLayout {
                columns: 5
                rowSpacing: 6
                columnSpacing: 8

                Repeater {
                    model: ["accent", "accentDeep", "surface", "accentTint", "accentText", "ink", "inkSecondary", "inkTertiary", "inkFaint", "chipInk", "canvasBottom", "canvasTop", "chipFill", "wellFill", "raised", "segmentTrack", "cardHighlight", "hairline", "shadowTone", "sheen", "late", "lateTint", "soon", "soonTint", "work", "personal", "flag", "delegate", "delegateTint"]

                    Row {
                        required property string modelData

                        spacing: 6

                        Rectangle {
                            width: 18
                            height: 18
                            radius: 5
                            color: Theme[parent.modelData]
                            border.width: 1
                            border.color: Qt.rgba(0.5, 0.5, 0.5, 0.35)
                        }
                        Text {
                            width: 98
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData
                            font.pixelSize: 11
                            color: Theme.inkSecondary
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            Heading {
                text: "Surfaces"
            }
            RowLayout {
                spacing: 18

                Repeater {
                    model: [{
                            "name": "plain",
                            "tint": undefined
                        }, {
                            "name": "warm",
                            "tint": Theme.Warm
                        }, {
                            "name": "cool",
                            "tint": Theme.Cool
                        }]

                    Item {
                        required property var modelData

                        implicitWidth: 150
                        implicitHeight: 70

                        PorcelainCard {
                            anchors.fill: parent
                            radius: 22
                            tint: parent.modelData.tint
                        }
                        Column {
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 4

                            Text {
                                text: "Card, " + parent.parent.modelData.name
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                            Text {
                                text: "radius 22"
                                font.pixelSize: 12
                                color: Theme.inkTertiary
                            }
                        }
                    }
                }
                Item {
                    implicitWidth: 120
                    implicitHeight: 70

                    Well {
                        anchors.fill: parent
                        radius: 16
                    }
                    Text {
                        anchors.centerIn: parent
                        text: "Well"
                        font.pixelSize: 13
                        color: Theme.inkTertiary
                    }
                }
            }
            RowLayout {
                spacing: 14

                IconTile {
                    symbol: "bell.fill"
                    color: Theme.flag
                    size: 28
                }
                IconTile {
                    symbol: "calendar"
                    color: Theme.late
                    size: 28
                }
                IconTile {
                    symbol: "repeat"
                    color: "#2E8C87"
                    size: 28
                }
                IconTile {
                    symbol: "tag.fill"
                    color: Theme.work
                    size: 28
                }
                IconTile {
                    symbol: "person.fill"
                    color: Theme.delegate
                    size: 28
                }
                IconTile {
                    symbol: "envelope.fill"
                    color: "#D9402F"
                    size: 36
                }
                Caption {
                    text: "IconTile 28 / 36"
                }
            }

            Heading {
                text: "Glass"
            }
            RowLayout {
                spacing: 16

                Item {
                    implicitWidth: 34
                    implicitHeight: 34

                    GlassCircle {
                        anchors.fill: parent
                    }
                    SymbolImage {
                        anchors.centerIn: parent
                        name: "xmark"
                        size: 13
                        color: Theme.inkSecondary
                    }
                }
                Item {
                    implicitWidth: closeText.implicitWidth + 28
                    implicitHeight: 34

                    GlassCapsule {
                        anchors.fill: parent
                    }
                    Text {
                        id: closeText

                        anchors.centerIn: parent
                        text: "Close"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.inkSecondary
                    }
                }
                Item {
                    implicitWidth: 40
                    implicitHeight: 40

                    AccentGlassCircle {
                        id: accentCircle

                        anchors.fill: parent
                    }
                    SymbolImage {
                        anchors.centerIn: parent
                        name: "arrow.up"
                        size: 16
                        color: accentCircle.foreground
                    }
                }
                Item {
                    implicitWidth: readText.implicitWidth + 36
                    implicitHeight: 40

                    AccentGlassCapsule {
                        id: accentCapsule

                        anchors.fill: parent
                    }
                    Text {
                        id: readText

                        anchors.centerIn: parent
                        text: "Mark as read"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: accentCapsule.foreground
                    }
                }
                HeaderButton {
                    symbol: "arrow.clockwise"
                    label: "Refresh"
                }
                HeaderButton {
                    symbol: "info.circle"
                    label: "Details"
                    busy: true
                }
            }

            Heading {
                text: "Controls"
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8

                MetaChip {
                    symbol: "calendar"
                    text: "Today"
                    tone: MetaChip.Soon
                }
                MetaChip {
                    symbol: "bell"
                    text: "Yesterday, 9:00"
                    tone: MetaChip.Late
                }
                MetaChip {
                    dot: Theme.work
                    text: "Work"
                }
                MetaChip {
                    symbol: "person"
                    text: "Nadia"
                    tone: MetaChip.Delegate
                }
                MetaChip {
                    symbol: "repeat"
                    text: "Weekly"
                }
                MetaChip {
                    text: "3 comments"
                }
            }
            ColumnLayout {
                Layout.preferredWidth: 320
                spacing: 10

                PorcelainToggleStyle {
                    Layout.fillWidth: true
                    text: "Remind me"
                    checked: true
                }
                PorcelainToggleStyle {
                    Layout.fillWidth: true
                    text: "Deadline"
                    checked: false
                }
            }
            PorcelainSegmented {
                Layout.preferredWidth: 320
                options: ["week", "month", "semester"]
                selection: "month"
                label: option => ({
                        "week": "Week",
                        "month": "Month",
                        "semester": "Semester"
                    })[option]
            }
            RowLayout {
                spacing: 18

                CompletionButton {
                    size: 24
                    done: false
                }
                CompletionButton {
                    size: 24
                    done: true
                }
                CompletionButton {
                    size: 28
                    done: false
                }
                CompletionButton {
                    size: 28
                    done: true
                }
                Caption {
                    text: "CompletionButton 24 / 28"
                }
            }
            Item {
                Layout.fillHeight: true
            }
        }

        // Right column: sheet chrome, link thumbnails, symbols, logos.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
            spacing: 14

            Heading {
                text: "Sheet chrome"
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 250
                radius: 14
                color: "transparent"
                border.width: 1
                border.color: Theme.hairline
                clip: true

                SheetFrame {
                    anchors.fill: parent
                    anchors.margins: 1
                    title: "Your day"
                    maxWidth: 640
                    focus: false
                    actions: [
                        HeaderButton {
                            symbol: "arrow.clockwise"
                            label: "Refresh"
                        }
                    ]

                    Item {
                        Layout.fillWidth: true
                        implicitHeight: 84

                        PorcelainCard {
                            anchors.fill: parent
                            radius: 18
                        }
                        Column {
                            anchors.fill: parent
                            anchors.margins: 16
                            spacing: 6

                            Text {
                                text: "Three meetings, two tasks to finish"
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                            Text {
                                text: "The content column is at most maxWidth wide and centred."
                                font.pixelSize: 13
                                color: Theme.inkSecondary
                            }
                        }
                    }
                }
            }

            Heading {
                text: "Link thumbnails"
            }
            RowLayout {
                spacing: 14

                Repeater {
                    model: [{
                            "kind": "x",
                            "siteName": "x.com"
                        }, {
                            "kind": "instagram",
                            "siteName": "instagram.com"
                        }, {
                            "kind": "linkedin",
                            "siteName": "linkedin.com"
                        }, {
                            "kind": "youtube",
                            "siteName": "youtube.com"
                        }, {
                            "kind": "tiktok",
                            "siteName": "tiktok.com"
                        }, {
                            "kind": "web",
                            "siteName": "Le Monde"
                        }, {
                            "kind": "web",
                            "siteName": "Photos",
                            "imageUrl": "https://images.example.com/gallery/photo.jpg"
                        }]

                    LinkThumbnail {
                        required property var modelData

                        link: modelData
                        size: 52
                    }
                }
                LinkThumbnail {
                    link: ({
                            "kind": "web",
                            "siteName": "Photos",
                            "imageUrl": "https://images.example.com/gallery/photo.jpg"
                        })
                    size: 60
                }
            }

            Heading {
                text: "Symbols (" + Symbols.names.length + ")"
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 4
                rowSpacing: 3
                columnSpacing: 6

                Repeater {
                    model: Symbols.names

                    Row {
                        required property string modelData

                        spacing: 5
                        Layout.preferredWidth: 150

                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: parent.modelData
                            size: 13
                            color: Theme.accent
                        }
                        Text {
                            width: 125
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData
                            font.pixelSize: 10
                            color: Theme.inkTertiary
                            elide: Text.ElideMiddle
                        }
                    }
                }
            }
            RowLayout {
                spacing: 12

                LogoImage {
                    name: "GmailLogo"
                    Layout.preferredWidth: 15
                    Layout.preferredHeight: 15
                }
                LogoImage {
                    name: "SlackLogo"
                    Layout.preferredWidth: 15
                    Layout.preferredHeight: 15
                }
                LogoImage {
                    name: "GmailLogo"
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                }
                LogoImage {
                    name: "SlackLogo"
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                }
                SymbolImage {
                    name: "no.such.symbol"
                    size: 16
                    color: Theme.inkSecondary
                }
                Caption {
                    text: "logos at 15 / 32, a stand-in for an unknown symbol"
                }
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }
}
