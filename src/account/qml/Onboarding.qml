import QtQuick
import QtQuick.Layouts
import Velnor

// The three first-run pages, filling the window: welcome, notifications, dictation. A page change
// slides the new page in from the trailing edge and the old one out towards the leading edge, both
// fading, on the content spring. Return presses the page's primary button.
Item {
    id: root

    /// The pages' state and steps.
    readonly property alias controller: onboarding
    /// The distance a page travels when it is replaced.
    readonly property real slideDistance: Math.max(width, 1)
    /// The smallest window that keeps every page whole: the column at its full width, and the
    /// tallest page (in this language) with the room above and below it and the page dots.
    readonly property size minimumSize: Qt.size(columnWidth + 2 * 20,
                                                tallestPage + 2 * pageRoom + dots.height + dots.Layout.bottomMargin)

    readonly property real columnWidth: 520
    readonly property real pageRoom: 24
    readonly property real tallestPage: {
        let tallest = 0
        for (let i = 0; i < pages.count; ++i) {
            const page = pages.itemAt(i)
            if (page)
                tallest = Math.max(tallest, page.implicitHeight)
        }
        return Math.ceil(tallest)
    }

    /// The last page is done (emitted once); the root view records it and moves on.
    signal finish

    implicitWidth: 1100
    implicitHeight: 720

    OnboardingController {
        id: onboarding

        onFinish: root.finish()
    }

    // The default action of every page.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: onboarding.interactive && root.visible
        onActivated: onboarding.pressPrimary()
    }

    CanvasBackground {
        anchors.fill: parent
    }

    // A short window scrolls the page instead of pushing its buttons out of reach.
    Flickable {
        id: scroller

        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        ColumnLayout {
            id: column

            x: (scroller.width - width) / 2
            width: Math.min(root.columnWidth, root.width)
            height: scroller.contentHeight
            spacing: 0

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: root.pageRoom
            }
            Item {
                id: pageArea

                readonly property Item shownItem: pages.count > onboarding.shownPage ? pages.itemAt(onboarding.shownPage) : null

                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                implicitHeight: shownItem ? shownItem.implicitHeight : 0
                Behavior on implicitHeight {
                    ContentSpring {}
                }

                Repeater {
                    id: pages

                    model: onboarding.pageCount

                    OnboardingPage {
                        required property int index

                        readonly property int offset: index - onboarding.shownPage

                        width: pageArea.width
                        y: (pageArea.height - height) / 2
                        height: implicitHeight
                        controller: onboarding
                        content: onboarding.pageContent(index)
                        // Past pages wait on the leading side, later ones on the trailing side.
                        x: offset === 0 ? 0 : (offset < 0 ? -root.slideDistance : root.slideDistance)
                        opacity: offset === 0 ? 1 : 0
                        visible: opacity > 0.001
                        enabled: offset === 0
                        Behavior on x {
                            ContentSpring {}
                        }
                        Behavior on opacity {
                            ContentSpring {}
                        }
                    }
                }
            }
            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: root.pageRoom
            }
            Row {
                id: dots

                objectName: "pageDots"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 18
                spacing: 7
                Accessible.ignored: true

                Repeater {
                    model: onboarding.pageCount

                    Rectangle {
                        required property int index

                        readonly property bool current: index === onboarding.shownPage

                        width: current ? 18 : 7
                        height: 7
                        radius: 3.5
                        color: current ? Theme.accent : Theme.faded(Theme.ink, 0.14)
                        Behavior on width {
                            ContentSpring {}
                        }
                        Behavior on color {
                            ColorAnimation {
                                duration: Motion.contentSettle / 2
                                easing.type: Easing.OutCubic
                            }
                        }
                    }
                }
            }
        }
    }
}
