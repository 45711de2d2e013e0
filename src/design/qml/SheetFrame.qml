import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The frame of the planning sheets: a header row (optional large title, the sheet's actions and
// the round close button) above a scrolling content column, both at most `maxWidth` wide and
// centred, on the sheet's canvas (SheetBackground, drawn by the sheet that shows it). Escape,
// like the close button, asks the presenter to dismiss the sheet through `dismissRequested`.
Control {
    id: frame

    property string title
    property real maxWidth: 640
    /// The sheet's body, laid out in a column (give children Layout.fillWidth to span it).
    default property alias content: contentColumn.data
    /// The sheet's header buttons, shown before the close button.
    property alias actions: actionRow.data
    /// The scrolling area, for callers that move it.
    readonly property alias flickable: scroller

    readonly property real columnWidth: Math.max(0, Math.min(maxWidth, width - 44))

    signal dismissRequested

    function dismiss() {
        dismissRequested()
    }

    focusPolicy: Qt.StrongFocus
    focus: true
    padding: 0
    // Controls inside the sheet take the accent colour.
    palette.highlight: Theme.accent

    Keys.onEscapePressed: event => {
        frame.dismiss()
        event.accepted = true
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            id: header

            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 30

            RowLayout {
                id: headerRow

                x: (header.width - width) / 2
                y: 20
                width: frame.columnWidth
                spacing: 10

                Text {
                    visible: frame.title.length > 0
                    text: frame.title
                    font.pixelSize: 24
                    font.weight: Font.Black
                    font.letterSpacing: -0.6
                    color: Theme.ink
                    // The embossing of large titles: a copy one point below in sheen.
                    style: Text.Raised
                    styleColor: Theme.sheen
                    elide: Text.ElideRight
                    Layout.fillWidth: false
                    Layout.maximumWidth: Math.max(0, frame.columnWidth - actionRow.implicitWidth - 62)
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                }
                Row {
                    id: actionRow

                    spacing: 10
                    Layout.alignment: Qt.AlignVCenter
                }
                PressStyle {
                    id: closeButton

                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 34
                    implicitHeight: 34
                    Accessible.name: qsTr("Close")
                    onClicked: frame.dismiss()

                    contentItem: Item {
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
                }
            }
        }
        Flickable {
            id: scroller

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: contentColumn.implicitHeight + 34
            boundsBehavior: Flickable.StopAtBounds
            // No scroll indicator: none is attached.

            ColumnLayout {
                id: contentColumn

                x: (scroller.width - width) / 2
                y: 6
                width: frame.columnWidth
                spacing: 0
            }
        }
    }
}
