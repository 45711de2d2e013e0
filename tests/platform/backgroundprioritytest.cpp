// test-labels: unit
#include "platform/backgroundpriority.h"

#include <QTest>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// Work that nobody waits for runs below the other threads, and the thread is put back afterwards
// where the system allows it.
class BackgroundPriorityTest : public QObject
{
    Q_OBJECT

    struct Seen
    {
        int inside = -100;
        int innermost = -100;
        int after = -100;
    };

    // Runs on a thread of its own, so that this test's thread keeps its priority.
    static Seen onOwnThread(int startNice, bool nested)
    {
        Seen seen;
        std::thread([&] {
            ::setpriority(PRIO_PROCESS, id_t(::gettid()), startNice);
            {
                const BackgroundPriority background;
                seen.inside = BackgroundPriority::currentNice();
                if (nested) {
                    const BackgroundPriority again;
                    seen.innermost = BackgroundPriority::currentNice();
                }
            }
            seen.after = BackgroundPriority::currentNice();
        }).join();
        return seen;
    }

    // Whether this process may move a thread back up (root, or a generous RLIMIT_NICE).
    static bool mayRaise()
    {
        bool raised = false;
        std::thread([&raised] {
            ::setpriority(PRIO_PROCESS, id_t(::gettid()), 1);
            raised = ::setpriority(PRIO_PROCESS, id_t(::gettid()), 0) == 0;
        }).join();
        return raised;
    }

private Q_SLOTS:
    // A thread is lowered to the background level, never raised to it from further back, and put
    // back to where it was, also when guards nest.
    void lowersForItsLifetime_data()
    {
        QTest::addColumn<int>("startNice");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<int>("inside");
        const int level = BackgroundPriority::backgroundNice;
        QTest::newRow("normal thread") << 0 << false << level;
        QTest::newRow("slightly lowered") << 4 << false << level;
        QTest::newRow("at the level") << level << false << level;
        QTest::newRow("further back stays") << 15 << false << 15;
        QTest::newRow("nested") << 0 << true << level;
    }
    void lowersForItsLifetime()
    {
        QFETCH(int, startNice);
        QFETCH(bool, nested);
        QFETCH(int, inside);
        const Seen seen = onOwnThread(startNice, nested);
        QCOMPARE(seen.inside, inside);
        if (nested)
            QCOMPARE(seen.innermost, inside);
        // Without the right to move back up, the thread stays where the guard put it.
        QCOMPARE(seen.after, mayRaise() ? startNice : inside);
    }

    // The main thread runs what the user waits for, even a pool's task it took over while waiting.
    void leavesTheMainThreadAlone()
    {
        const int before = BackgroundPriority::currentNice();
        {
            const BackgroundPriority background;
            QCOMPARE(BackgroundPriority::currentNice(), before);
        }
        QCOMPARE(BackgroundPriority::currentNice(), before);
    }
};

QTEST_GUILESS_MAIN(BackgroundPriorityTest)
#include "backgroundprioritytest.moc"
