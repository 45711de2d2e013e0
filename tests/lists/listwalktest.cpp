// test-labels: qml
#include "lists/panedrawing.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {

// The process's resident memory.
qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Ends the test program with a message when the GUI thread stops coming back to its event loop:
// a window that lays itself out without end never returns to the test to fail it.
class StuckWindowWatch
{
public:
    StuckWindowWatch()
    {
        beat();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_timer.start(100);
        m_thread = std::thread([this] { watch(); });
    }
    ~StuckWindowWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds patience{30};

    void beat() { m_lastBeat = Clock::now().time_since_epoch().count(); }
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_done; })) {
            const Clock::duration quiet = Clock::now().time_since_epoch() - Clock::duration(m_lastBeat.load());
            if (quiet > patience) {
                std::fputs("FAIL: the window stopped drawing: the GUI thread has not come back to its event "
                           "loop for 30 s\n",
                    stderr);
                std::abort();
            }
        }
    }

    QTimer m_timer;
    std::atomic<Clock::rep> m_lastBeat{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

// A person's account in the main window, walked through every list at the window's smallest sizes
// and its usual one: the window goes on drawing, each list draws exactly its rows, and the memory
// stays where it was.
class ListWalkTest : public QObject, protected PaneDrawing
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_pin = MainWindowFixture::pinClock();
    }

    void cleanup() { m_main.close(); }

    // A person's account at the smallest window and the usual one: from Completed to All and to
    // Today, then every list in sidebar order and back, each settling before the next. The window
    // goes on drawing, each list draws exactly its rows, and a second walk through the lists leaves
    // the memory where the first left it.
    void switchesThroughEveryList_data()
    {
        QTest::addColumn<QSize>("size");
        // The memory is compared where the window once spun: at its smallest.
        QTest::addColumn<int>("walks");
        QTest::newRow("922 x 561") << QSize(922, 561) << 1;
        QTest::newRow("the view's minimum") << QSize() << 3;
        QTest::newRow("default size") << MainWindowFixture::defaultSize << 1;
    }

    void switchesThroughEveryList()
    {
        QFETCH(QSize, size);
        QFETCH(int, walks);
        MainWindowFixture::fillAfresh(store(), MainWindowFixture::variedAccount);
        m_main.open();
        m_main.resize(size.isValid() ? size : m_main.minimumSize());
        const StuckWindowWatch watch;

        QList<ListFilter> lists = ListFilter::fixedLists();
        for (const Member& member : store().assistants())
            lists.append(ListFilter::delegated(member.id));
        QList<ListFilter> walk{
            ListFilter::completed(), ListFilter::all(), ListFilter::completed(), ListFilter::today()};
        walk += lists;
        std::reverse(lists.begin(), lists.end());
        walk += lists;
        qint64 afterFirstWalk = 0;
        for (int round = 0; round < walks; ++round) {
            for (const ListFilter& list : std::as_const(walk)) {
                QSignalSpy frames(&window(), &QQuickWindow::frameSwapped);
                state()->setFilter(list);
                QTest::qWait(200);
                settle();
                QVERIFY2(!frames.isEmpty(), qPrintable(list.identity() + u": the window drew no frame"_s));
                const QString fault = drawnFault();
                QVERIFY2(fault.isEmpty(), qPrintable(list.identity() + u": "_s + fault));
            }
            if (round == 0)
                afterFirstWalk = residentBytes();
        }
        if (walks == 1)
            return;
        // More walks through every list make and drop hundreds of rows.
        const qint64 growth = residentBytes() - afterFirstWalk;
        qInfo("resident memory after the first walk %lld MB, after %d walks %+lld KB", afterFirstWalk >> 20, walks,
            growth >> 10);
        QVERIFY2(growth < 24 * 1024 * 1024, qPrintable(u"the memory grew by %1 MB"_s.arg(growth / (1024 * 1024))));
    }
};

QTEST_MAIN(ListWalkTest)
#include "listwalktest.moc"
