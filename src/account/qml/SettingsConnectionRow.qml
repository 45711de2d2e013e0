import QtQuick
import QtQuick.Layouts
import Velnor

// A connected account: the provider's symbol in its colour, the account with the time of the
// server's last fetch under it, and Disconnect.
SettingsRow {
    id: row

    /// {id, provider, symbol, account, synced, tintLight, tintDark}
    required property var modelData

    signal disconnectRequested(string connectionId)

    verticalPadding: 8

    RowLayout {
        width: parent.width
        spacing: 10

        SymbolImage {
            Layout.preferredWidth: 20
            name: row.modelData.symbol
            size: 14
            color: Theme.dynamicColor(Theme.appearance, row.modelData.tintDark, row.modelData.tintLight)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "account"
                Layout.fillWidth: true
                text: row.modelData.account
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 14
                color: Theme.ink
            }
            Text {
                objectName: "synced"
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.modelData.synced
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 11
                color: Theme.inkTertiary
            }
        }
        PressStyle {
            id: disconnect

            objectName: "disconnectButton"
            implicitHeight: 24
            implicitWidth: label.implicitWidth + 8
            text: qsTr("Disconnect")
            Accessible.name: text
            onClicked: row.disconnectRequested(row.modelData.id)

            contentItem: Text {
                id: label

                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: disconnect.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.late
            }
        }
    }
}
