import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The owner's tag card: the tag (choosing the current one removes it), the flag and, when the
// account has assistants, whom the task is delegated to.
Item {
    id: card

    required property TaskDetailController controller

    implicitHeight: rows.implicitHeight

    PorcelainCard {
        anchors.fill: parent
        radius: 20
    }
    ColumnLayout {
        id: rows

        width: parent.width
        spacing: 0

        DetailRow {
            objectName: "tagRow"
            Layout.fillWidth: true
            symbol: "tag.fill"
            tint: Theme.work
            title: qsTr("Tag")
            // At most 190 points wide.
            value: Item {
                implicitWidth: Math.min(190, tags.implicitWidth)
                implicitHeight: tags.implicitHeight

                PorcelainSegmented {
                    id: tags

                    objectName: "tagControl"
                    anchors.fill: parent
                    options: ["work", "perso"]
                    selection: card.controller.area
                    label: option => option === "work" ? qsTr("Work") : qsTr("Personal")
                    dot: option => option === "work" ? Theme.work : Theme.personal
                    onActivated: option => {
                        card.controller.chooseArea(option)
                        // The stored tag decides what shows (choosing the current one removes it).
                        selection = Qt.binding(() => card.controller.area)
                    }
                }
            }
        }
        DetailSeparator {}
        PorcelainToggleStyle {
            objectName: "flagToggle"
            Layout.fillWidth: true
            leftPadding: 14
            rightPadding: 14
            topPadding: 10
            bottomPadding: 10
            text: qsTr("Flag")
            checked: card.controller.important
            onToggled: {
                card.controller.setFlag(checked)
                checked = Qt.binding(() => card.controller.important)
            }
            label: RowLayout {
                spacing: 12

                IconTile {
                    symbol: "flag.fill"
                    color: Theme.flag
                    size: 30
                }
                Text {
                    text: qsTr("Flag")
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: Theme.ink
                }
            }
        }
        DetailSeparator {
            visible: card.controller.assistants.length > 0
        }
        Loader {
            // Made only when shown: a row laid out at no width cannot settle.
            Layout.fillWidth: true
            active: card.controller.assistants.length > 0
            visible: active
            sourceComponent: PressStyle {
                id: delegation

                objectName: "delegationRow"
                Accessible.name: qsTr("Delegate to")
                onClicked: delegationMenu.popup(delegation, delegation.width - delegationMenu.width, delegation.height)

                contentItem: DetailRow {
                    symbol: "person.fill"
                    tint: Theme.delegate
                    title: qsTr("Delegate to")
                    value: RowLayout {
                        spacing: 4

                        Text {
                            text: card.controller.assigneeName !== "" ? card.controller.assigneeName : qsTr("Nobody")
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            color: Theme.inkFaint
                        }
                        SymbolImage {
                            name: "chevron.up.chevron.down"
                            size: 11
                            color: Theme.inkFaint
                        }
                    }
                }

                PorcelainMenu {
                    id: delegationMenu

                    objectName: "delegationMenu"

                    // The assignee is marked, as the repeat menu marks its rule.
                    PorcelainMenuItem {
                        objectName: "delegate-nobody"
                        markable: true
                        marked: card.controller.assigneeId === ""
                        text: qsTr("Nobody")
                        onTriggered: card.controller.delegateTo(undefined)
                    }
                    Instantiator {
                        model: card.controller.assistants
                        onObjectAdded: (index, object) => delegationMenu.insertItem(index + 1, object)
                        onObjectRemoved: (index, object) => delegationMenu.removeItem(object)

                        delegate: PorcelainMenuItem {
                            required property var modelData

                            objectName: "delegate-" + modelData.id
                            markable: true
                            marked: modelData.id === card.controller.assigneeId
                            text: modelData.name
                            onTriggered: card.controller.delegateTo(modelData.id)
                        }
                    }
                }
            }
        }
    }
}
