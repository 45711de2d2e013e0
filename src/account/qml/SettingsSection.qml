import QtQuick
import QtQuick.Layouts
import Velnor

// One group of the settings form: a header line, the rows on a card (each row draws the hairline
// above it), and a footer under the card.
ColumnLayout {
    id: section

    property string header
    property string footer
    property color footerColor: Theme.inkTertiary
    /// The rows, stacked on the card.
    default property alias rows: rowColumn.data

    spacing: 6

    Text {
        objectName: "sectionHeader"
        visible: section.header.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 14
        text: section.header
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.inkTertiary
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight

        PorcelainCard {
            anchors.fill: parent
            radius: 12
        }
        Column {
            id: rowColumn

            width: parent.width
        }
    }
    Text {
        objectName: "sectionFooter"
        visible: section.footer.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        text: section.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: section.footerColor
    }
}
