// test-labels: unit
#include "lists/core/taskdrag.h"

#include "../store/storetesting.h"
#include "model/environment.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

Q_DECLARE_METATYPE(std::optional<ListFilter>)

class TaskDragTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    // Qt's test mode points the standard locations at test directories, so code that asks for them
    // does not reach the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void parseDroppedIds_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ids");

        QTest::newRow("one id") << QStringList{u"t-1"_s} << QStringList{u"t-1"_s};
        // Cut at the commas, the text gives " t-a ", "", "\tt-b" and "". Trimming leaves two ids
        // and two empty pieces, and the empty ones are dropped.
        QTest::newRow("blanks, an empty piece and a trailing comma")
            << QStringList{u" t-a ,,\tt-b,"_s} << QStringList{u"t-a"_s, u"t-b"_s};
        QTest::newRow("no-break and other Unicode spaces are trimmed")
            << QStringList{u"\u00a0t-a\u2003,\u3000t-b"_s} << QStringList{u"t-a"_s, u"t-b"_s};
        // Only the blank before t-c goes. Line breaks count as part of an id, so a general trim
        // such as QString::trimmed(), which strips \n and \r too, would fail this row.
        QTest::newRow("line breaks are not trimmed")
            << QStringList{u"t-a\n,\nt-b, t-c\r\n"_s} << QStringList{u"t-a\n"_s, u"\nt-b"_s, u"t-c\r\n"_s};
        QTest::newRow("blank pieces are left out") << QStringList{u" , \t ,"_s} << QStringList{};
        QTest::newRow("repeats stay, texts joined in order")
            << QStringList{u"t-a,t-a"_s, u"t-b"_s} << QStringList{u"t-a"_s, u"t-a"_s, u"t-b"_s};
        QTest::newRow("spaces inside an id stay") << QStringList{u" t a "_s} << QStringList{u"t a"_s};
    }

    void parseDroppedIds()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ids);
        QCOMPARE(TaskDrag::parseDroppedIds(texts), ids);
    }

    void draggedIds_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("ids");

        QTest::newRow("an unpicked row alone") << u"d"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"d"_s};
        // Picked as c, a, b but carried as b, c, a: the order comes from the displayed list b, d,
        // c, a, and d is passed over because it is not picked.
        QTest::newRow("a picked row carries every picked row, in display order")
            << u"b"_s << QStringList{u"c"_s, u"a"_s, u"b"_s} << QStringList{u"b"_s, u"c"_s, u"a"_s};
        QTest::newRow("the only picked row alone") << u"a"_s << QStringList{u"a"_s} << QStringList{u"a"_s};
        QTest::newRow("picked rows not shown stay behind")
            << u"a"_s << QStringList{u"a"_s, u"hidden"_s} << QStringList{u"a"_s};
    }

    void draggedIds()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, ids);
        // The display order is deliberately not alphabetical, so sorted ids cannot pass for it.
        // The picks go in as a QSet, which keeps no order, so the result can take its order only
        // from this list.
        const QStringList ordered{u"b"_s, u"d"_s, u"c"_s, u"a"_s};
        const QStringList dragged = TaskDrag::draggedIds(row, ordered, QSet<QString>(picked.begin(), picked.end()));
        QCOMPARE(dragged, ids);
        QCOMPARE(TaskDrag::payload(dragged), ids.join(u',')); // nothing but the ids and commas
    }

    // Entering takes the hover; leaving gives it up only while the row still holds it.
    void hover()
    {
        std::optional<ListFilter> target;
        target = TaskDrag::entered(target, ListFilter::work());
        QCOMPARE(target, std::optional(ListFilter::work()));
        // Flagged takes the hover while Work still holds it, so the late exit below must not clear
        // the newer target.
        target = TaskDrag::entered(target, ListFilter::flagged());
        target = TaskDrag::exited(target, ListFilter::work()); // Work reports its exit late
        QCOMPARE(target, std::optional(ListFilter::flagged()));
        // A list that refuses drops never becomes the target, and its exit leaves the current
        // target, here Flagged, as it was.
        for (const ListFilter& refusing : {ListFilter::all(), ListFilter::email(), ListFilter::slack()}) {
            QVERIFY(!TaskDrag::acceptsDrops(refusing));
            QCOMPARE(TaskDrag::entered(std::nullopt, refusing), std::nullopt);
            QCOMPARE(TaskDrag::exited(target, refusing), target);
        }
        target = TaskDrag::exited(target, ListFilter::flagged());
        QCOMPARE(target, std::nullopt);
    }

    // A drop applies the list's effect to each known id in order, as one change.
    void applyDrop()
    {
        Container container;
        // Declared before the store, which is built from its options, so it is destroyed after the
        // store.
        Effects effects;
        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        TaskItem a = budgetTask();
        a.id = u"t-a"_s;
        TaskItem b = budgetTask(R"({"readLater": true})");
        b.id = u"t-b"_s;
        store.setTasks({{a.id, a}, {b.id, b}});
        // The spy starts after the tasks are set, so it counts only what the drop emits.
        QSignalSpy tasksChanged(&store, &Store::tasksChanged);

        // Three of the four ids count: t-b, t-a and t-a again. The unknown id is skipped, and the
        // repeat is applied a second time.
        QCOMPARE(TaskDrag::applyDrop(store, u"t-b, t-a,unknown,t-a"_s, ListFilter::flagged()), 3);
        QCOMPARE(tasksChanged.size(), 1);
        const JSONObject flag{{u"important"_s, true}};
        QCOMPARE(store.queue(),
            (QList<Mutation>{Mutation{u"task"_s, u"t-b"_s, u"upsert"_s, flag},
                Mutation{u"task"_s, u"t-a"_s, u"upsert"_s, flag}, Mutation{u"task"_s, u"t-a"_s, u"upsert"_s, flag}}));

        // Read later: a task already saved for reading queues nothing.
        store.setQueue({});
        // The result counts the known ids, not the queued mutations: t-b already has readLater set
        // and queues nothing, yet the drop still returns 2.
        QCOMPARE(TaskDrag::applyDrop(store, u"t-a,t-b"_s, ListFilter::reading()), 2);
        QCOMPARE(
            store.queue(), (QList<Mutation>{Mutation{u"task"_s, u"t-a"_s, u"upsert"_s, {{u"readLater"_s, true}}}}));

        // The queue is emptied first, so the check below sees only what a drop on a refusing list
        // would add.
        store.setQueue({});
        QCOMPARE(TaskDrag::applyDrop(store, u"t-a"_s, ListFilter::all()), 0);
        QVERIFY(store.queue().isEmpty());
    }
};

// The test needs no GUI application. The moc include after it is required because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TaskDragTest)
#include "taskdragtest.moc"
