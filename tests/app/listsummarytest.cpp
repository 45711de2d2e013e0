// test-labels: unit
#include "app/listsummary.h"

#include "mainwindowfixture.h"
#include "store/store.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A task from a short description: "done", "due=<day>", "remind=<instant>".
TaskItem task(const QString& id, const QString& description)
{
    TaskItem item;
    item.id = id;
    // Matches the id that owner() gives, so these tasks belong to the user the store is set to.
    item.ownerId = u"u-me"_s;
    item.title = id;
    item.createdAt = u"2025-03-01T10:00:00.000Z"_s;
    item.updatedAt = item.createdAt;
    // Skipping empty parts makes an empty description an open task with no dates.
    for (const QString& part : description.split(u' ', Qt::SkipEmptyParts)) {
        if (part == u"done") {
            item.status = TaskStatus::Done;
            item.completedAt = u"2025-03-13T10:00:00.000Z"_s;
        } else if (part.startsWith(u"due=")) {
            item.dueDate = part.mid(4);
        } else if (part.startsWith(u"remind=")) {
            item.remindAt = part.mid(7);
        }
    }
    return item;
}

} // namespace

// Each data row becomes a store full of tasks, and the summary's line and late count are read back
// from it. A longer test then changes the store, the filter and the clock under a single summary.
class ListSummaryTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests here, so a test that moves the clock has to put it back.
    std::unique_ptr<Environment::Pin> m_pin;

    static Me owner()
    {
        Me me;
        me.id = u"u-me"_s;
        me.name = u"Maren"_s;
        me.role = u"owner"_s;
        return me;
    }

private Q_SLOTS:
    // Pinned to 10:30 in Paris, which is 09:30Z; the rows' dates are chosen around that instant.
    void initTestCase() { m_pin = MainWindowFixture::pinClock(); }

    void line_data()
    {
        QTest::addColumn<ListFilter>("filter");
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("late");

        // Only the 13th lies before the pinned 14 March. The late task is also among the 3 to do.
        QTest::newRow("one of three overdue")
            << ListFilter::all() << QStringList{u"due=2025-03-13"_s, u""_s, u"due=2025-03-20"_s}
            << u"1 late · 3 to do"_s << 1;
        // A task due today, the 14th, is not late yet.
        QTest::newRow("nothing late") << ListFilter::all() << QStringList{u""_s, u""_s, u"due=2025-03-14"_s}
                                      << u"3 to do"_s << 0;
        QTest::newRow("empty list") << ListFilter::all() << QStringList{} << u"0 to do"_s << 0;
        // Against 09:30Z, 09:29Z has just passed and 09:31Z is still ahead, so one of the two is
        // late.
        QTest::newRow("reminder a minute ago is late")
            << ListFilter::all() << QStringList{u"remind=2025-03-14T09:29:00Z"_s, u"remind=2025-03-14T09:31:00Z"_s}
            << u"1 late · 2 to do"_s << 1;
        // Neither reminder parses as a date. The first task therefore has nothing to be late by,
        // while the second is late through its due date of 1 March.
        QTest::newRow("unreadable reminder counts only through its deadline")
            << ListFilter::all() << QStringList{u"remind=yesterday"_s, u"remind=soon due=2025-03-01"_s}
            << u"1 late · 2 to do"_s << 1;
        QTest::newRow("completed never late")
            << ListFilter::completed() << QStringList{u"done due=2025-03-01"_s, u"done remind=2025-03-01T08:00:00Z"_s}
            << u"2 completed"_s << 0;
        QTest::newRow("every one late") << ListFilter::all()
                                        << QStringList{u"due=2025-03-10"_s, u"remind=2025-03-14T07:00:00Z"_s}
                                        << u"2 late · 2 to do"_s << 2;
    }

    void line()
    {
        QFETCH(ListFilter, filter);
        QFETCH(QStringList, tasks);
        QFETCH(QString, line);
        QFETCH(int, late);

        Store store;
        store.setMe(owner());
        QHash<QString, TaskItem> all;
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            // The index keeps ids distinct (t-0, t-1); equal ids would overwrite each other in the
            // hash and lower the total.
            const TaskItem item = task(u"t-%1"_s.arg(i), tasks.at(i));
            all.insert(item.id, item);
        }
        store.setTasks(all);

        ListSummary summary;
        summary.setStore(&store);
        summary.setFilter(filter);
        QCOMPARE(summary.line(), line);
        QCOMPARE(summary.late(), late);
        // The late text must be empty exactly when nothing is late.
        QCOMPARE(summary.lateText().isEmpty(), late == 0);
    }

    void twelveCompleted()
    {
        // These static forms take the counts directly, so no store is needed.
        QCOMPARE(ListSummary::line(ListFilter::completed(), {0, 12}), u"12 completed"_s);
        QCOMPARE(ListSummary::totalText(ListFilter::today(), 1), u"1 to do"_s);
    }

    void followsTheStoreAndTheList()
    {
        Store store;
        MainWindowFixture::fill(store);
        ListSummary summary;
        summary.setStore(&store);
        // Created after setStore(), so signals from the first filling are not counted.
        QSignalSpy counts(&summary, &ListSummary::countsChanged);

        const int allTotal = summary.total();
        QVERIFY(allTotal > 0);
        // Some task must be late here, or the zero under the completed filter would prove nothing.
        QVERIFY(summary.late() > 0);

        summary.setFilter(ListFilter::completed());
        QCOMPARE(counts.count(), 1);
        QCOMPARE(summary.late(), 0);
        QVERIFY(summary.totalText().endsWith(u"completed"));

        summary.setFilter(ListFilter::all());
        QHash<QString, TaskItem> tasks = store.tasks().toHash();
        tasks.insert(u"late"_s, task(u"late"_s, u"due=2025-03-01"_s));
        store.setTasks(tasks);
        QCOMPARE(summary.total(), allTotal + 1);

        // A reminder passes when the minute clock moves on.
        const int late = summary.late();
        // One minute ahead of the pinned 09:30Z, so adding it must leave the late count unchanged.
        tasks.insert(u"soon"_s, task(u"soon"_s, u"remind=2025-03-14T09:31:00Z"_s));
        store.setTasks(tasks);
        QCOMPARE(summary.late(), late);
        // Moves to 09:32Z, past the 09:31Z reminder; the tick then brings the new time to the
        // store, with no task edited.
        m_pin->setNow(MainWindowFixture::now().addSecs(120));
        store.tick();
        QCOMPARE(summary.late(), late + 1);
        // The pin outlives this test, so later ones would otherwise run two minutes ahead.
        m_pin->setNow(MainWindowFixture::now());

        // The tasks stay in the store, but without a signed-in user none are counted.
        store.setMe(std::nullopt);
        QCOMPARE(summary.line(), u"0 to do"_s);
    }
};

QTEST_GUILESS_MAIN(ListSummaryTest)
#include "listsummarytest.moc"
