#include "app/pollloop.h"

#include "model/environment.h"
#include "store/storetesting.h"
#include "testlib/coro.h"
#include "testlib/serverprocess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A timer the test fires by hand; what the loop asked of it stays readable after the loop is gone.
class ManualTimer : public PollTimer
{
public:
    struct Record
    {
        QList<std::chrono::milliseconds> intervals;
        std::function<void()> wake;
        int stops = 0;
    };

    explicit ManualTimer(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    { }

    void start(std::chrono::milliseconds interval, std::function<void()> wake) override
    {
        m_record->intervals.append(interval);
        m_record->wake = std::move(wake);
    }
    void stop() override
    {
        m_record->wake = nullptr;
        ++m_record->stops;
    }

private:
    std::shared_ptr<Record> m_record;
};

} // namespace

class PollLoopTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<StoreTesting::Container> m_container;
    StoreTesting::Effects m_effects;
    std::unique_ptr<Store> m_store;
    std::shared_ptr<ManualTimer::Record> m_timer;
    QDateTime m_now;

    std::unique_ptr<PollLoop> makeLoop()
    {
        return std::make_unique<PollLoop>(m_store.get(), std::make_unique<ManualTimer>(m_timer));
    }

    // Lets the sleeping cycle's time pass (one minute, so every tick shows as a new clock).
    void fire()
    {
        QVERIFY2(m_timer->wake, "the loop is not sleeping");
        m_now = m_now.addSecs(60);
        m_pin->setNow(m_now);
        std::exchange(m_timer->wake, nullptr)();
    }

    static int syncsStarted(const QSignalSpy& spy, int before = 0)
    {
        // Each sync notifies twice: when it starts and when it ends.
        return (spy.count() - before + 1) / 2;
    }

private Q_SLOTS:
    void init()
    {
        m_now = QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);
        m_pin = std::make_unique<Environment::Pin>(m_now, QTimeZone("Europe/Paris"));
        m_container = std::make_unique<StoreTesting::Container>();
        // Nothing listens there: a sync fails at once and marks the store offline.
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        m_store = std::make_unique<Store>(m_effects.options());
        m_timer = std::make_shared<ManualTimer::Record>();
    }

    void cleanup()
    {
        m_store.reset();
        m_container.reset();
        m_pin.reset();
    }

    // The interval is read at the start of each cycle; the cycle already sleeping keeps its own.
    void intervalFollowsForegroundEachCycle()
    {
        auto loop = makeLoop();
        loop->start();
        QCOMPARE(m_timer->intervals, QList<std::chrono::milliseconds>{20s});

        m_store->setInForeground(false);
        QCOMPARE(m_timer->intervals.size(), 1);
        fire();
        QTRY_COMPARE(m_timer->intervals.size(), 2);
        QCOMPARE(m_timer->intervals.last(), 120s);

        m_store->setInForeground(true);
        fire();
        QTRY_COMPARE(m_timer->intervals.size(), 3);
        QCOMPARE(m_timer->intervals.last(), 20s);
        QCOMPARE(loop->cycles(), 2);
        QVERIFY(loop->isRunning());
    }

    void tickEveryCycleSyncOnlyWhenReady_data()
    {
        QTest::addColumn<Store::Phase>("phase");
        QTest::addColumn<int>("syncsPerCycle");

        QTest::newRow("loading") << Store::Phase::Loading << 0;
        QTest::newRow("signed out") << Store::Phase::SignedOut << 0;
        QTest::newRow("ready") << Store::Phase::Ready << 1;
    }

    void tickEveryCycleSyncOnlyWhenReady()
    {
        QFETCH(Store::Phase, phase);
        QFETCH(int, syncsPerCycle);

        m_store->setPhase(phase);
        QSignalSpy clock(m_store.get(), &Store::clockChanged);
        QSignalSpy syncing(m_store.get(), &Store::syncTaskChanged);
        auto loop = makeLoop();
        loop->start();
        // The first poll comes one interval after the start, not at once.
        QTest::qWait(20);
        QCOMPARE(clock.count(), 0);
        QCOMPARE(syncing.count(), 0);

        for (int cycle = 1; cycle <= 3; ++cycle) {
            fire();
            QTRY_COMPARE(loop->cycles(), cycle);
            QCOMPARE(clock.count(), cycle);
            QCOMPARE(m_store->clock(), m_now);
            QCOMPARE(syncsStarted(syncing), cycle * syncsPerCycle);
            QVERIFY(!m_store->isSyncing());
        }
        // A failed sync changes nothing for the loop: it sleeps again.
        QCOMPARE(m_timer->intervals.size(), 4);
        QCOMPARE(m_store->online(), syncsPerCycle == 0);
    }

    // Cancelling wakes the sleeping cycle, which still ticks (and syncs when ready), then ends.
    void cancelRunsOneLastCycle_data()
    {
        QTest::addColumn<Store::Phase>("phase");
        QTest::addColumn<int>("syncs");

        QTest::newRow("signed out") << Store::Phase::SignedOut << 0;
        QTest::newRow("ready") << Store::Phase::Ready << 1;
    }

    void cancelRunsOneLastCycle()
    {
        QFETCH(Store::Phase, phase);
        QFETCH(int, syncs);

        m_store->setPhase(phase);
        QSignalSpy clock(m_store.get(), &Store::clockChanged);
        QSignalSpy syncing(m_store.get(), &Store::syncTaskChanged);
        auto loop = makeLoop();
        loop->start();
        m_now = m_now.addSecs(60);
        m_pin->setNow(m_now);

        // Its window goes away.
        loop.reset();
        QCOMPARE(m_timer->stops, 1);
        QVERIFY(!m_timer->wake);
        // The last cycle runs from the event loop, not inside the destructor.
        QCOMPARE(clock.count(), 0);
        QTRY_COMPARE(clock.count(), 1);
        QTRY_COMPARE(syncsStarted(syncing), syncs);
        QTRY_VERIFY(!m_store->isSyncing());
        QTest::qWait(20);
        QCOMPARE(m_timer->intervals.size(), 1);
    }

    // A sync in flight when the window goes away runs to its end; the loop ends after it and
    // starts no other cycle.
    void cancelDuringSyncEndsAfterIt()
    {
        ServerProcess server;
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        // The sync's pull is answered late, so it is surely in flight when the loop is cancelled.
        QVERIFY(server.injectFault(
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"status"_s, 503}, {u"delayMs"_s, 1500}}));
        AppGroup::setServerURL(server.baseUrl());
        m_store->setPhase(Store::Phase::Ready);
        auto loop = makeLoop();
        loop->start();
        fire();
        QTRY_VERIFY(m_store->isSyncing());
        loop->cancel();
        QTest::qWait(300);
        QVERIFY(m_store->isSyncing());
        QVERIFY(loop->isRunning());

        QTRY_VERIFY_WITH_TIMEOUT(!m_store->isSyncing(), 10000);
        QTRY_VERIFY(!loop->isRunning());
        QVERIFY(!m_store->online());
        QCOMPARE(loop->cycles(), 1);
        QCOMPARE(m_timer->intervals.size(), 1);
    }

    // While the server cannot be reached the loop asks again after 1 s, doubling up to the poll
    // interval; a change of the network starts the waits short again at once, and a sync that
    // succeeds brings back the usual interval.
    void offlineRetriesBackOff()
    {
        m_store->setPhase(Store::Phase::Ready);
        auto loop = makeLoop();
        loop->start();
        for (int cycle = 1; cycle <= 7; ++cycle) {
            fire();
            QTRY_COMPARE(loop->cycles(), cycle);
        }
        QTRY_COMPARE(m_timer->intervals.size(), 8);
        QCOMPARE(m_timer->intervals, (QList<std::chrono::milliseconds>{20s, 1s, 2s, 4s, 8s, 16s, 20s, 20s}));

        const int stops = m_timer->stops;
        loop->wakeNow();
        QCOMPARE(m_timer->stops, stops + 1);
        QTRY_COMPARE(loop->cycles(), 8);
        QTRY_COMPARE(m_timer->intervals.size(), 9);
        QCOMPARE(m_timer->intervals.last(), 1s);

        // In the background the waits stop at its longer interval.
        m_store->setInForeground(false);
        for (int cycle = 9; cycle <= 17; ++cycle) {
            fire();
            QTRY_COMPARE(loop->cycles(), cycle);
        }
        QTRY_COMPARE(m_timer->intervals.size(), 18);
        QCOMPARE(m_timer->intervals.mid(9, 3), (QList<std::chrono::milliseconds>{2s, 4s, 8s}));
        QCOMPARE(m_timer->intervals.last(), 120s);

        ServerProcess server;
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        AppGroup::setServerURL(server.baseUrl());
        m_container->setToken(server.signIn(u"poll@example.com"_s));
        m_store->setInForeground(true);
        fire();
        QTRY_COMPARE(loop->cycles(), 18);
        QVERIFY(m_store->online());
        QTRY_COMPARE(m_timer->intervals.size(), 19);
        QCOMPARE(m_timer->intervals.last(), 20s);

        // Waking a loop that has ended does nothing.
        loop->cancel();
        QTRY_VERIFY(!loop->isRunning());
        loop->wakeNow();
    }

    // The server goes away with edits waiting, and comes back: the edits reach it within seconds,
    // not at the next 20 s poll, with the loop's own clock.
    void editsReachTheServerSoonAfterItComesBack()
    {
        ServerProcess server;
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        AppGroup::setServerURL(server.baseUrl());
        QJsonObject me;
        const QString token = server.signIn(u"back@example.com"_s, &me);
        QVERIFY(Coro::waitFor(m_store->didSignIn(token, Me::fromJson(StoreTesting::toJson(me)))));
        StoreTesting::RecordingNetwork network;
        network.refuse = [](const StoreTesting::RecordingNetwork::Exchange&) { return true; };
        m_store->addTask(u"Written on the train"_s);
        Coro::waitFor(m_store->sync());
        QVERIFY(!m_store->online());

        PollLoop loop(m_store.get());
        loop.start();
        QTest::qWait(2500);
        QVERIFY(!m_store->queue().isEmpty());
        network.refuse = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(m_store->queue().isEmpty() && m_store->online(), 10000);
        QCOMPARE(StoreTesting::serverTasks(server, token).size(), 1);
    }

    void bootClockTimer_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("zero fires at once") << 0;
        QTest::newRow("short wait") << 40;
        QTest::newRow("over a second") << 1100;
    }

    void bootClockTimer()
    {
        QFETCH(int, intervalMs);

        std::unique_ptr<PollTimer> timer = PollTimer::create();
        int woken = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        timer->start(std::chrono::milliseconds(intervalMs), [&] { ++woken; });
        QTRY_COMPARE_WITH_TIMEOUT(woken, 1, 5000);
        QVERIFY(elapsed.elapsed() >= intervalMs * 95 / 100);
        QTest::qWait(intervalMs + 50);
        QCOMPARE(woken, 1);

        // A stopped wait never wakes; a restarted one replaces the previous.
        timer->start(30ms, [&] { woken += 10; });
        timer->stop();
        timer->start(30ms, [&] { woken += 100; });
        timer->start(60ms, [&] { woken += 1000; });
        QTest::qWait(200);
        QCOMPARE(woken, 1001);
    }
};

QTEST_GUILESS_MAIN(PollLoopTest)
#include "polllooptest.moc"
