import QtQuick
import QtQuick.Layouts
import Velnor

// One first-run page: the logo or the page icon, the title with its subtitle, the card of rows
// when the page has one, and its buttons, centred with 28 points between the blocks.
ColumnLayout {
    id: page

    /// The pages' controller; the buttons call it and follow its busy state.
    property OnboardingController controller
    /// The page's texts and rows (OnboardingController.pageContent).
    property var content: ({})

    readonly property bool welcome: !content.symbol
    readonly property bool busy: controller ? controller.busy : false
    readonly property bool interactive: controller ? controller.interactive : false
    readonly property var rows: content.rows || []

    // The system's own red and orange, and the palette's colours, by OnboardingController.Tint.
    function tintFor(tint) {
        switch (tint) {
        case OnboardingController.SystemRed:
            return Theme.dynamicColor(Theme.appearance, "#FF453A", "#FF3B30")
        case OnboardingController.SystemOrange:
            return Theme.dynamicColor(Theme.appearance, "#FF9F0A", "#FF9500")
        case OnboardingController.Delegate:
            return Theme.delegate
        default:
            return Theme.accent
        }
    }

    spacing: 28

    LogoTile {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 104
        Layout.preferredHeight: 104
        visible: page.welcome
        shadowOpacity: 0.22
        shadowRadius: 18
        shadowOffsetY: 12
    }
    Item {
        // The page icon: the symbol in a circular well.
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 96
        Layout.preferredHeight: 96
        visible: !page.welcome
        Accessible.ignored: true

        Well {
            anchors.fill: parent
            radius: 48
        }
        SymbolImage {
            anchors.centerIn: parent
            name: page.content.symbol || ""
            size: 38
            color: page.tintFor(page.content.tint)
        }
    }
    ColumnLayout {
        // The page title.
        Layout.fillWidth: true
        spacing: 8

        Text {
            Layout.fillWidth: true
            text: page.content.title || ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 30
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.8
            color: Theme.ink
            // The embossing of large titles: a copy one point below in sheen.
            style: Text.Raised
            styleColor: Theme.sheen
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            text: page.content.subtitle || ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            // Qt Quick sets fonts in whole pixels: 15.5 points round to 16.
            font.pixelSize: 16
            color: Theme.inkTertiary
        }
    }
    Item {
        // The card of feature or reason rows.
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight
        visible: page.rows.length > 0

        PorcelainCard {
            anchors.fill: parent
            radius: 22
            warm: false
        }
        ColumnLayout {
            id: rowColumn

            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            Repeater {
                model: page.rows

                ColumnLayout {
                    id: rowItem

                    required property var modelData
                    required property int index

                    Layout.fillWidth: true
                    spacing: 0

                    Rectangle {
                        // The separator between two rows.
                        Layout.fillWidth: true
                        Layout.leftMargin: 58
                        Layout.preferredHeight: 1
                        visible: rowItem.index > 0
                        color: Theme.faded(Theme.ink, 0.06)
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 14
                        Layout.rightMargin: 14
                        Layout.topMargin: 12
                        Layout.bottomMargin: 12
                        spacing: 14

                        IconTile {
                            Layout.alignment: Qt.AlignTop
                            symbol: rowItem.modelData.symbol
                            color: page.tintFor(rowItem.modelData.tint)
                            size: 30
                        }
                        ColumnLayout {
                            Layout.alignment: Qt.AlignTop
                            Layout.fillWidth: true
                            spacing: 2

                            Text {
                                Layout.fillWidth: true
                                text: rowItem.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                            Text {
                                Layout.fillWidth: true
                                text: rowItem.modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                font.pixelSize: 13
                                color: Theme.inkTertiary
                            }
                        }
                    }
                }
            }
        }
    }
    ColumnLayout {
        // The buttons: the primary one above "Not now".
        Layout.fillWidth: true
        spacing: 10

        PressStyle {
            id: primaryButton

            objectName: "primaryButton"
            Layout.fillWidth: true
            Layout.minimumHeight: 52
            implicitHeight: Math.max(52, primaryTitle.implicitHeight + 24)
            enabled: page.interactive
            text: page.content.primaryTitle || ""
            Accessible.name: text
            onClicked: page.controller.pressPrimary()

            contentItem: Item {
                AccentGlassCapsule {
                    id: glass

                    anchors.fill: parent
                }
                Text {
                    id: primaryTitle

                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 32)
                    text: primaryButton.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: glass.foreground
                    // Keeps its place while the spinner shows.
                    opacity: page.busy ? 0 : 1
                }
                Spinner {
                    objectName: "primarySpinner"
                    anchors.centerIn: parent
                    visible: page.busy
                    color: glass.foreground
                }
            }
        }
        PressStyle {
            id: secondaryButton

            objectName: "secondaryButton"
            Layout.fillWidth: true
            Layout.minimumHeight: 40
            implicitHeight: Math.max(40, secondaryTitle.implicitHeight + 16)
            visible: text.length > 0
            enabled: page.interactive
            text: page.content.secondaryTitle || ""
            Accessible.name: text
            onClicked: page.controller.pressSecondary()

            contentItem: Item {
                Text {
                    id: secondaryTitle

                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width)
                    text: secondaryButton.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: Theme.inkTertiary
                }
            }
        }
    }
}
