import QtQuick

// Where one of the main window's sheets goes: the sheet is made the first time it is presented,
// then kept, so that a window opens with none of its sheets built. The sheet follows `presented`.
QtObject {
    id: slot

    /// Whether the sheet is asked for.
    property bool presented: false
    /// The sheet, a SplitRootSheet without `presented`.
    property Component sheet
    /// The item the sheet is centred over.
    property Item owner
    /// The sheet once made; null until then.
    property SplitRootSheet made: null

    function make() {
        if (!presented || made || !sheet)
            return;
        made = sheet.createObject(owner, {
            "parent": owner,
            "presented": Qt.binding(() => slot.presented)
        });
    }

    onPresentedChanged: make()
    Component.onCompleted: make()
}
