import QtQuick
import Velnor

// One of the two provider marks of the application, "GmailLogo" or "SlackLogo", drawn as it is
// (never tinted), scaled to fit the item.
FilePicture {
    id: logo

    property string name

    source: name.length > 0 ? Qt.resolvedUrl("assets/" + name + ".svg") : ""
    // Rendered once at a size that stays sharp at 2x for every use (15 to 32 points).
    sourceSize: Qt.size(64, 64)
    Accessible.ignored: true
}
