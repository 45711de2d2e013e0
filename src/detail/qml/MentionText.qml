import QtQuick
import Velnor

// A comment or notification body: `markup` is the escaped rich text built in C++ (links and
// @mentions marked, line breaks and runs of spaces kept). Links open through the guarded
// opener, which takes only web and mail addresses.
Text {
    id: body

    property string markup

    text: markup
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    font.pixelSize: 15
    color: Theme.inkSecondary
    linkColor: Theme.accent
    onLinkActivated: link => UrlOpener.openLink(link)

    HoverHandler {
        enabled: body.hoveredLink !== ""
        cursorShape: Qt.PointingHandCursor
    }
}
