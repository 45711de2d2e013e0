// test-labels: unit
#include "model/environment.h"
#include "storetesting.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

// Checks that edits made under a Store::Batch change the tasks immediately, while the signals and
// the queue stay still until the outermost batch object is destroyed. The test drives one store
// through two nested scopes, counting signals with spies and comparing the whole queue once both
// are closed. Batches end with their scope, so the position of each closing brace decides what is
// measured.
class StoreBatchTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Edits inside nested batches apply at once but notify once, when the outermost batch ends,
    // with the mutations queued in the order made.
    void nestedBatchesNotifyOnceAtTheEnd()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        TaskItem a = budgetTask();
        a.id = u"t-a"_s;
        TaskItem b = budgetTask();
        b.id = u"t-b"_s;
        store.setTasks({{a.id, a}, {b.id, b}});
        QSignalSpy tasksChanged(&store, &Store::tasksChanged);
        QSignalSpy queueChanged(&store, &Store::queueChanged);
        QSignalSpy inboxChanged(&store, &Store::inboxChanged);
        // Read before the edits because the counter is compared as a difference: four queued
        // mutations may raise it by one only.
        const qint64 pushJob = store.pushDebounceJob();

        {
            Store::Batch outer(store);
            store.update(u"t-b"_s, {{u"important"_s, true}});
            {
                Store::Batch inner(store);
                store.setArea(u"t-a"_s, Area::Work);
                // No task with this id was set above, yet its delete must still take its place in
                // the queue, third of four.
                store.deleteTask(u"t-gone"_s);
            }
            QVERIFY(store.tasks().value(u"t-a"_s).area == Area::Work); // applied at once
            QCOMPARE(tasksChanged.size(), 0);
            QCOMPARE(queueChanged.size(), 0);
            QVERIFY(store.queue().isEmpty());
            // A second edit of t-a, which the queue below keeps as an entry of its own, not merged
            // with the area change.
            store.toggleDone(u"t-a"_s);
        }

        QCOMPARE(tasksChanged.size(), 1);
        QCOMPARE(inboxChanged.size(), 1);
        QCOMPARE(queueChanged.size(), 1);
        QCOMPARE(store.pushDebounceJob(), pushJob + 1);
        QCOMPARE(store.queue(),
            (QList<Mutation>{Mutation{u"task"_s, u"t-b"_s, u"upsert"_s, {{u"important"_s, true}}},
                Mutation{u"task"_s, u"t-a"_s, u"upsert"_s, {{u"area"_s, u"work"_s}}},
                Mutation{u"task"_s, u"t-gone"_s, u"delete"_s, {}},
                Mutation{u"task"_s, u"t-a"_s, u"upsert"_s, {{u"status"_s, u"done"_s}}}}));

        // A batch without edits says nothing; edits after it notify one by one again.
        {
            Store::Batch empty(store);
        }
        QCOMPARE(tasksChanged.size(), 1);
        store.update(u"t-b"_s, {{u"important"_s, false}});
        QCOMPARE(tasksChanged.size(), 2);
        QCOMPARE(queueChanged.size(), 2);
    }
};

QTEST_GUILESS_MAIN(StoreBatchTest)
#include "storebatchtest.moc"
