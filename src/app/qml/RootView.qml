import QtQuick
import Velnor

// The root of every window: the first-run flow until it has been finished once, then the view of
// the store's phase — a progress indicator while loading, the sign-in screen while signed out, the
// main window when ready. Each phase view is made afresh when the phase changes.
Item {
    id: root

    /// The standard setting "onboarded".
    readonly property bool onboarded: RootSettings.onboarded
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

    Item {
        id: content

        anchors.fill: parent
        visible: root.onboarded
        enabled: root.onboarded
        opacity: root.reveal

        Item {
            id: progress

            objectName: "progress"
            anchors.fill: parent
            visible: Store.phase === Store.Loading

            Spinner {
                anchors.centerIn: parent
                width: 28
                height: 28
            }
        }

        Loader {
            id: phaseView

            objectName: "phaseView"
            anchors.fill: parent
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
