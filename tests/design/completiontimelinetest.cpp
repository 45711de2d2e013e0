// test-labels: unit
#include "design/completiontimeline.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What a button sees of the timeline: when its action ran and when it was told to settle.
class Steps : public QObject
{
    Q_OBJECT

public:
    explicit Steps(QElapsedTimer& clock)
        : m_clock(clock)
    {
        // The test owns it, not the script engine that calls it.
        QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    }

    Q_INVOKABLE void act() { acted = m_clock.elapsed(); }
    Q_INVOKABLE void settle() { settled = m_clock.elapsed(); }

    qint64 acted = -1;
    qint64 settled = -1;

private:
    QElapsedTimer& m_clock;
};

} // namespace

class CompletionTimelineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decideTap_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<CompletionTimeline::Tap>("tap");
        QTest::newRow("open") << false << false << CompletionTimeline::Tap::StartCheck;
        QTest::newRow("done") << true << false << CompletionTimeline::Tap::RunNow;
        QTest::newRow("checking") << false << true << CompletionTimeline::Tap::Ignore;
        QTest::newRow("done by the action, not settled yet") << true << true << CompletionTimeline::Tap::Ignore;
    }

    void decideTap()
    {
        QFETCH(bool, done);
        QFETCH(bool, checking);
        QFETCH(CompletionTimeline::Tap, tap);
        QCOMPARE(CompletionTimeline::decideTap(done, checking), tap);
    }

    // The action, then the settling, each after its own delay on one clock.
    void playRunsTheStepsInOrder()
    {
        QJSEngine engine;
        QElapsedTimer clock;
        Steps steps(clock);
        const QJSValue act = engine.newQObject(&steps).property(u"act"_s);
        CompletionTimeline timeline;
        clock.start();
        timeline.play(&steps, act);
        QCOMPARE(timeline.pendingCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(steps.settled >= 0, 3000);
        QCOMPARE(timeline.pendingCount(), 0);
        QVERIFY2(steps.acted >= CompletionTimeline::ActionDelay, qPrintable(QString::number(steps.acted)));
        QVERIFY2(steps.settled - steps.acted >= CompletionTimeline::SettleDelay,
            qPrintable(u"%1 → %2"_s.arg(steps.acted).arg(steps.settled)));
    }

    // A row destroyed while its check plays: the action still runs, nothing settles.
    void theActionOutlivesTheButton()
    {
        QJSEngine engine;
        QElapsedTimer clock;
        Steps steps(clock);
        auto* button = new Steps(clock);
        QPointer<Steps> gone(button);
        const QJSValue act = engine.newQObject(&steps).property(u"act"_s);
        CompletionTimeline timeline;
        clock.start();
        timeline.play(button, act);
        delete button;
        QTRY_VERIFY_WITH_TIMEOUT(steps.acted >= 0, 3000);
        QTest::qWait(CompletionTimeline::SettleDelay + 50);
        QVERIFY(!gone);
        QCOMPARE(steps.settled, -1);
    }
};

QTEST_GUILESS_MAIN(CompletionTimelineTest)
#include "completiontimelinetest.moc"
