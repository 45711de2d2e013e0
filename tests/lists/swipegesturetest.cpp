// test-labels: unit
#include "lists/core/swipegesture.h"

#include <QTest>

using Outcome = SwipeGesture::Outcome;
using Phase = SwipeGesture::Phase;

namespace {

// One step of a gesture on a row 400 wide with 2 leading and 4 trailing buttons.
struct Step
{
    // Wheel and Idle drive the wheel path, the three touch kinds the drag path. The kind decides
    // which of the other fields the replay loop reads.
    enum Kind
    {
        Wheel,
        Idle,
        TouchDown,
        TouchMove,
        TouchUp
    };
    Kind kind = Wheel;
    QPointF pixelDelta;
    QPoint angleDelta;
    Phase phase = Phase::None;
    // A position along the row, not a distance. The gesture works out the travel from the press
    // position, and a release ignores this value.
    qreal x = 0;
};

// Wheel input in angle units without a phase. At eight units per pixel, angle(400) moves the row
// by 50.
Step angle(int x, int y = 0)
{
    return Step{Step::Wheel, {}, QPoint(x, y), Phase::None, 0};
}
// Wheel input in whole pixels with a scroll phase, so the deltas add up without conversion.
Step pixels(qreal x, Phase phase)
{
    return Step{Step::Wheel, QPointF(x, 0), {}, phase, 0};
}
Step idle()
{
    return Step{Step::Idle, {}, {}, Phase::None, 0};
}
Step touch(Step::Kind kind, qreal x = 0)
{
    return Step{kind, {}, {}, Phase::None, x};
}

} // namespace

// Declared at global scope because the macro specialises a Qt template, even though Step itself
// lives in the unnamed namespace.
Q_DECLARE_METATYPE(QList<Step>)

class SwipeGestureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gestures_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<qreal>("offset");

        // X11: angle deltas only (eight per pixel), no phase; the gesture ends when events stop.
        QTest::newRow("x11: past half the width, full swipe at the idle end")
            << QList<Step>{angle(800), angle(800), idle()} << Outcome::FullLeading << 0.0;
        // 800 / 8 = 100, less than half of 400. The row then snaps to the width of its two
        // buttons, 2 * 74 = 148, and does not stay at 100.
        QTest::newRow("x11: less than half reveals the leading buttons")
            << QList<Step>{angle(400), angle(400), idle()} << Outcome::RevealedLeading << 148.0;
        // -480 / 8 = -60 is enough to open the other side, where four buttons give 4 * 74 = 296.
        // Leftward offsets are negative.
        QTest::newRow("x11: to the left reveals the trailing buttons")
            << QList<Step>{angle(-480), idle()} << Outcome::RevealedTrailing << -296.0;
        // 160 / 8 = 20 is too little to reveal anything. The gesture still ends with Closed,
        // unlike a tap or a vertical scroll, which report None.
        QTest::newRow("x11: a small nudge closes") << QList<Step>{angle(160), idle()} << Outcome::Closed << 0.0;
        QTest::newRow("x11: full left swipe") << QList<Step>{angle(-1600), idle()} << Outcome::FullTrailing << 0.0;
        // 1600 / 8 = 200 is exactly half of 400, so the limit itself already counts as a full
        // swipe.
        QTest::newRow("exactly half is a full swipe")
            << QList<Step>{angle(1600), idle()} << Outcome::FullLeading << 0.0;
        // The row reaches 225 and returns to 125 before the end. Only the final position decides,
        // not the furthest one.
        QTest::newRow("back under half before the end reveals")
            << QList<Step>{angle(1800), angle(-800), idle()} << Outcome::RevealedLeading << 148.0;
        // The vertical part dominates, so the gesture does not claim the event and the row stays
        // where it is.
        QTest::newRow("a vertical scroll is the list's")
            << QList<Step>{angle(10, -120), idle()} << Outcome::None << 0.0;

        // Wayland: scroll phases with pixel deltas; the end comes with the phase.
        QTest::newRow("wayland: full swipe at the end phase") << QList<Step>{pixels(0, Phase::Begin),
            pixels(150, Phase::Update), pixels(80, Phase::Update), pixels(0, Phase::End)}
                                                              << Outcome::FullLeading << 0.0;
        // -300 is well past half, but without an end phase nothing is decided and the row stays
        // under the fingers.
        QTest::newRow("wayland: no full swipe before the end")
            << QList<Step>{pixels(0, Phase::Begin), pixels(-300, Phase::Update)} << Outcome::None << -300.0;
        // An update without a begin also starts a phased gesture, and from then on only the end
        // phase can finish it.
        QTest::newRow("wayland: the idle time does not end a phased gesture")
            << QList<Step>{pixels(-300, Phase::Update), idle()} << Outcome::None << -300.0;
        // The end at -100 snaps to -296. Adding the momentum delta would push the row out of that
        // resting place.
        QTest::newRow("wayland: momentum after the end moves nothing")
            << QList<Step>{pixels(-100, Phase::Update), pixels(0, Phase::End), pixels(-300, Phase::Momentum)}
            << Outcome::RevealedTrailing << -296.0;

        // Touch screen drags.
        QTest::newRow("touch: full swipe on release") << QList<Step>{touch(Step::TouchDown, 10),
            touch(Step::TouchMove, 120), touch(Step::TouchMove, 230), touch(Step::TouchUp)}
                                                      << Outcome::FullLeading << 0.0;
        // The travel is 200 - 300 = -100, which reveals but does not reach the 200 needed for a
        // full swipe.
        QTest::newRow("touch: reveal") << QList<Step>{touch(Step::TouchDown, 300), touch(Step::TouchMove, 200),
            touch(Step::TouchUp)} << Outcome::RevealedTrailing
                                       << -296.0;
        // A travel of 5 is too short to count as a drag, so the row does not move and the release
        // reports nothing.
        QTest::newRow("touch: within the slop is a tap")
            << QList<Step>{touch(Step::TouchDown, 300), touch(Step::TouchMove, 305), touch(Step::TouchUp)}
            << Outcome::None << 0.0;
    }

    void gestures()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(Outcome, outcome);
        QFETCH(qreal, offset);

        SwipeGesture gesture;
        // Width and button counts come before any step, since the half-width limit and the resting
        // offsets depend on them.
        gesture.setWidth(400);
        gesture.setButtonCounts(2, 4);
        Outcome last = Outcome::None;
        for (const Step& step : steps) {
            Outcome now = Outcome::None;
            switch (step.kind) {
            case Step::Wheel:
                gesture.wheel(step.pixelDelta, step.angleDelta, step.phase, &now);
                break;
            case Step::Idle:
                now = gesture.idleTimeout();
                break;
            case Step::TouchDown:
                gesture.touchBegin(step.x);
                break;
            case Step::TouchMove:
                gesture.touchMove(step.x);
                break;
            case Step::TouchUp:
                now = gesture.touchEnd();
                break;
            }
            // Many steps decide nothing, so only a real outcome replaces the stored one. Otherwise
            // the momentum step after an end would wipe out the reveal before it.
            if (now != Outcome::None)
                last = now;
        }
        QCOMPARE(last, outcome);
        QCOMPARE(gesture.offset(), offset);
    }

    // The row never moves further than its width, and a phaseless gesture waits for its end.
    void limits()
    {
        SwipeGesture gesture;
        gesture.setWidth(400);
        gesture.setButtonCounts(1, 4);
        // -8000 / 8 = -1000 is held at -400, the width of the row. The return value of true tells
        // that the gesture took the event.
        QVERIFY(gesture.wheel({}, QPoint(-8000, 0), Phase::None));
        QCOMPARE(gesture.offset(), -400.0);
        QVERIFY(gesture.waitsForIdle());
        gesture.close();
        QCOMPARE(gesture.offset(), 0.0);
        QVERIFY(!gesture.isActive());
        // An idle timer may still fire after the row was closed by other means. It must then
        // report nothing, or a finished gesture would trigger an action.
        QCOMPARE(gesture.idleTimeout(), Outcome::None);
    }
};

QTEST_GUILESS_MAIN(SwipeGestureTest)
#include "swipegesturetest.moc"
