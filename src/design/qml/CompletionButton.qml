import QtQuick
import Velnor

// The round completion control of task rows, the task detail and the import list. Completing is
// a small celebration on a fixed timeline: the circle turns into an accent glass disc, the tick
// draws itself (0.08 s to 0.36 s), a ring and eight particles burst out (0.55 s), and only then,
// 0.56 s after the tap, the action runs, so the task does not leave its list before the tick was
// seen; 0.15 s later the check settles. Both steps run on one timeline, in this order. Reopening
// a done circle runs the action at once. A tap while a check plays, until it settles, is ignored.
// (Desktop Linux has no haptic engine, so the check plays no haptic.)
Item {
    id: root

    /// The owner's state: the circle shows the done face.
    property bool done: false
    /// Diameter of the circle in points; every drawn length scales with it.
    property real size: 24
    /// The function a completing tap (0.56 s later) or a tap on a done circle calls. It may run
    /// after this item is gone, so it must not read the row: bind what it needs beforehand,
    /// e.g. `action: store.toggleDone.bind(store, taskId)`.
    property var action: null
    /// Whether Tab stops on the circle. A list row's circle leaves the keyboard to its list.
    property bool takesFocus: true

    property bool checking: false
    property bool burst: false
    /// How much of the tick is drawn, 0...1.
    property real drawn: 0
    // How far the burst has run, 0...1 (ease-out over its 0.55 s); ring and particles follow it.
    property real burstProgress: 0

    readonly property bool showsDisc: done || checking
    /// How far the face has turned from the empty circle to the disc: 0...1, springing (and
    /// overshooting a little) when the state changes.
    property real turned: showsDisc ? 1 : 0
    property bool _springs: true
    readonly property real tickTrim: done && !checking ? 1 : drawn
    readonly property color emptyTop: Theme.dynamicColor(Theme.appearance, "#111115", "#E4E7EE")
    readonly property color emptyBottom: Theme.dynamicColor(Theme.appearance, "#24242A", "#FFFFFF")
    readonly property color emptyShadow: Theme.dynamicColor(Theme.appearance, Qt.rgba(0, 0, 0, 0.7), Qt.rgba(0, 0, 0, 0.28))

    function tap() {
        switch (CompletionTimeline.decideTap(done, checking)) {
        case CompletionTimeline.RunNow:
            if (typeof action === "function")
                action()
            return
        case CompletionTimeline.Ignore:
            return
        }
        tickAnimation.stop()
        burstAnimation.stop()
        checking = true
        drawn = 0
        burst = false
        burstProgress = 0
        tickAnimation.start()
        burst = true
        burstAnimation.start()
        CompletionTimeline.play(root, typeof action === "function" ? action : null)
    }

    // The end of a check, called by the timeline after the action.
    function settle() {
        checking = false
        burst = false
        burstProgress = 0
    }

    /// Shows the face of the current state without its spring: for a list row reused for another
    /// task, whose state did not change in front of the user.
    function snapToState() {
        _springs = false
        // The write goes past the disabled spring, which stops it where it is.
        turned = Qt.binding(() => showsDisc ? 1 : 0)
        _springs = true
    }

    implicitWidth: size
    implicitHeight: size

    Behavior on turned {
        enabled: root._springs

        FaceSpring {}
    }

    SequentialAnimation {
        id: tickAnimation

        PauseAnimation {
            duration: CompletionTimeline.tickDelay
        }
        NumberAnimation {
            target: root
            property: "drawn"
            from: 0
            to: 1
            duration: CompletionTimeline.tickDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
    }
    NumberAnimation {
        id: burstAnimation

        target: root
        property: "burstProgress"
        from: 0
        to: 1
        duration: CompletionTimeline.burstDuration
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }

    PressStyle {
        id: button

        // The clickable circle is 10 points larger in radius than the drawn one.
        anchors.centerIn: parent
        width: root.size + 20
        height: root.size + 20
        focusPolicy: root.takesFocus ? Qt.TabFocus : Qt.NoFocus
        Accessible.name: root.done ? qsTr("Mark as not done") : qsTr("Mark as done")
        containmentMask: CircleMask {
            centre: Qt.point(button.width / 2, button.height / 2)
            radius: root.size / 2 + 10
        }
        onClicked: root.tap()

        contentItem: Item {
            Item {
                id: face

                anchors.centerIn: parent
                width: root.size
                height: root.size

                Loader {
                    // The burst exists only while a check plays: rows are made by the thousand.
                    anchors.fill: parent
                    active: root.checking

                    sourceComponent: Item {
                        Rectangle {
                            id: ring

                            readonly property real lineWidth: root.checking ? 3 - 2 * root.burstProgress : 3

                            anchors.centerIn: parent
                            width: root.size + lineWidth
                            height: width
                            radius: width / 2
                            color: "transparent"
                            border.width: lineWidth
                            border.color: Theme.accent
                            opacity: root.checking ? 0.55 * (1 - root.burstProgress) : 0
                            visible: opacity > 0
                            scale: 1 + 1.3 * root.burstProgress
                        }
                        Repeater {
                            model: 8

                            Item {
                                id: particle

                                required property int index

                                anchors.fill: parent
                                // Scaling about the centre shrinks the particle and its distance alike.
                                scale: 1 - 0.6 * root.burstProgress
                                opacity: root.checking ? 1 - root.burstProgress : 0
                                visible: opacity > 0
                                rotation: particle.index * 45 + 22.5

                                Rectangle {
                                    width: root.size * 0.18
                                    height: width
                                    radius: width / 2
                                    x: (root.size - width) / 2
                                    y: (root.size - height) / 2 - (0.3 + 0.6 * root.burstProgress) * root.size
                                    color: particle.index % 2 === 1 ? Theme.flag : Theme.accent
                                }
                            }
                        }
                    }
                }
                EmptyCircleFace {
                    // One shared picture for the whole face: a list draws a dozen each frame.
                    objectName: "emptyFace"
                    anchors.fill: parent
                    opacity: 1 - root.turned
                    visible: opacity > 0.001
                    topColor: root.emptyTop
                    bottomColor: root.emptyBottom
                    shadowColor: root.emptyShadow
                    rimColor: Theme.cardHighlight
                    // On a dark card the hollow's gradient meets the card's own colour at mid
                    // height and a hairline there is lost: the circle's edge takes the faint ink
                    // of unchecked marks, so an open task's circle stands out in dark too.
                    borderColor: Theme.dark ? Theme.inkFaint : Theme.hairline
                }
                Item {
                    id: doneFace

                    objectName: "doneFace"
                    anchors.fill: parent
                    opacity: root.turned
                    scale: 0.3 + 0.7 * root.turned
                    visible: opacity > 0.001

                    AccentGlassCircle {
                        id: disc

                        anchors.fill: parent
                    }
                    Checkmark {
                        readonly property real frameSize: root.size * 0.46

                        anchors.centerIn: parent
                        lineWidth: root.size * 0.12
                        width: frameSize + 2 * lineWidth
                        height: frameSize + 2 * lineWidth
                        color: disc.foreground
                        trim: root.tickTrim
                    }
                }
            }
        }
    }
}
