import QtQuick
import Velnor

// The root of every window: the first-run flow until it has been finished once, then the view of
// the store's phase — a progress indicator while loading (with a line saying what a long start
// waits for), the sign-in screen while signed out, the main window when ready. Each phase view is
// made afresh when the phase changes. The view shown has the keyboard focus.
FocusScope {
    id: root

    /// The standard setting "onboarded".
    readonly property bool onboarded: RootSettings.onboarded
    /// The smallest window the shown view fits in: the first-run pages' or the main window's; none
    /// for the other views.
    readonly property size minimumSize: !onboarded && onboarding.item ? onboarding.item.minimumSize
                                        : phaseView.item && phaseView.item.minimumSize !== undefined
                                          ? phaseView.item.minimumSize : Qt.size(0, 0)
    // 0 while the first-run flow shows, 1 once the phase view has replaced it; moves on the
    // content spring when onboarding finishes.
    property real reveal: onboarded ? 1 : 0

    function finishOnboarding() {
        RootSettings.onboarded = true;
    }

    Behavior on reveal {
        ContentSpring {}
    }

    Loader {
        id: onboarding

        objectName: "onboarding"
        anchors.fill: parent
        // Kept while it fades out, so the switch is animated.
        active: !root.onboarded || root.reveal < 0.995
        enabled: !root.onboarded
        focus: !root.onboarded
        opacity: 1 - root.reveal
        visible: opacity > 0
        source: "Onboarding.qml"
    }

    Connections {
        target: onboarding.item
        ignoreUnknownSignals: true

        function onFinish() {
            root.finishOnboarding();
        }
    }

    FocusScope {
        id: content

        anchors.fill: parent
        visible: root.onboarded
        enabled: root.onboarded
        focus: root.onboarded
        opacity: root.reveal

        Item {
            id: progress

            objectName: "progress"
            anchors.fill: parent
            visible: Store.phase === Store.Loading

            LoadingNote {
                id: loadingNote

                store: Store
            }
            Spinner {
                id: spinner

                anchors.centerIn: parent
                width: 28
                height: 28
            }
            Text {
                objectName: "loadingNote"
                anchors.top: spinner.bottom
                anchors.topMargin: 16
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 48, 420)
                visible: text.length > 0
                text: loadingNote.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.inkTertiary
            }
        }

        Loader {
            id: phaseView

            objectName: "phaseView"
            anchors.fill: parent
            // The view shown takes the keyboard: the sign-in screen's field is ready for typing.
            focus: true
            active: root.onboarded
            source: {
                switch (Store.phase) {
                case Store.SignedOut:
                    return "LoginView.qml";
                case Store.Ready:
                    return "SplitRoot.qml";
                default:
                    return "";
                }
            }
        }
    }
}
