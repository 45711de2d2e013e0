// test-labels: unit
#include "store/tasklistmodel.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "store/storelists.h"
#include "storetesting.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

const QDateTime pinnedNow = QDateTime::fromString(u"2025-03-12T13:30:00Z"_s, Qt::ISODate);

// Task "<id>" with the given creation day of March: undated tasks list newest first, so a
// larger day goes higher.
TaskItem task(const QString& id, int day, bool important = false)
{
    // The result depends on the arguments alone, so a word that appears in two layouts gives equal
    // tasks and only the words that differ count as changes.
    TaskItem item;
    item.id = id;
    // The same id that OwnerStore signs in with, so the tasks belong to the current user.
    item.ownerId = u"u-1"_s;
    item.title = id;
    item.important = important;
    // Two digits keep the text in ISO form: day 3 becomes 2025-03-03T10:00:00.000Z.
    item.createdAt = u"2025-03-%1T10:00:00.000Z"_s.arg(day, 2, 10, QLatin1Char('0'));
    item.updatedAt = item.createdAt;
    return item;
}

// "a1 b2 c3": tasks a, b, c created on days 1, 2, 3; "a1!" is flagged.
QHash<QString, TaskItem> parse(const QString& layout)
{
    QHash<QString, TaskItem> tasks;
    // Skipping empty parts makes an empty layout an empty set of tasks rather than one task
    // without an id.
    for (const QString& word : layout.split(u' ', Qt::SkipEmptyParts)) {
        // The mark is cut off before the number is read, since toInt() would give 0 for "1!". The
        // id is the first letter only, so "b12!" is task b, day 12, flagged.
        const bool flagged = word.endsWith(u'!');
        const QString core = flagged ? word.chopped(1) : word;
        tasks.insert(core.left(1), task(core.left(1), core.mid(1).toInt(), flagged));
    }
    return tasks;
}

// A store with the owner "u-1" signed in.
struct OwnerStore
{
    Container container;
    Effects effects;
    // Built from `effects`, so it has to be declared after it: members are initialised in the
    // order of declaration and destroyed in reverse.
    Store store{effects.options()};

    OwnerStore()
    {
        Me me;
        me.id = u"u-1"_s;
        me.role = u"owner"_s;
        store.setMe(me);
    }
};

// Reads through index() and data() as a view would, so it shows what the model presents and not
// what the store holds.
QStringList rows(const TaskListModel& model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.data(model.index(row), TaskListModel::IdRole).toString());
    return ids;
}

} // namespace

// Each test changes a live store under a model and checks both the rows and the signals that
// announced them. The clock and the zone are pinned for the life of the test object.
class TaskListModelTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void followsChangesWithoutReset_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        // The number of rowsMoved signals expected, which holds the model to the fewest moves and
        // not just to the right final order.
        QTest::addColumn<int>("moves");

        QTest::newRow("insert at top") << u"a1 b2"_s << u"a1 b2 c3"_s << QStringList{u"c"_s, u"b"_s, u"a"_s} << 0;
        QTest::newRow("insert in the middle and at the end")
            << u"a1 c3 e5"_s << u"a1 b2 c3 d4 e5 z0"_s << QStringList{u"e"_s, u"d"_s, u"c"_s, u"b"_s, u"a"_s, u"z"_s}
            << 0;
        QTest::newRow("remove scattered") << u"a1 b2 c3 d4 e5"_s << u"b2 d4"_s << QStringList{u"d"_s, u"b"_s} << 0;
        // The rows go from d c b a to a d c b. Lifting a to the top is one move; pushing the other
        // three down would be three.
        QTest::newRow("flag moves one row up")
            << u"a1 b2 c3 d4"_s << u"a1! b2 c3 d4"_s << QStringList{u"a"_s, u"d"_s, u"c"_s, u"b"_s} << 1;
        QTest::newRow("unflag moves one row down")
            << u"a1 b2! c3 d4"_s << u"a1 b2 c3 d4"_s << QStringList{u"d"_s, u"c"_s, u"b"_s, u"a"_s} << 1;
        QTest::newRow("neighbours trade places")
            << u"a1 b2 c3"_s << u"a1 b2! c3"_s << QStringList{u"b"_s, u"c"_s, u"a"_s} << 1;
        // Flagging d changes its data but not its place, as it is already on top, so a is the only
        // row to move.
        QTest::newRow("swap ends") << u"a1 b2 c3 d4"_s << u"a1! b2 c3 d4!"_s
                                   << QStringList{u"d"_s, u"a"_s, u"c"_s, u"b"_s} << 1;
        // From d c b a to a e d c: b is removed, e is inserted and a alone moves.
        QTest::newRow("remove, move and insert at once")
            << u"a1 b2 c3 d4"_s << u"a1! c3 d4 e5"_s << QStringList{u"a"_s, u"e"_s, u"d"_s, u"c"_s} << 1;
        QTest::newRow("last row to the top")
            << u"a1 b2 c3 d4 e5"_s << u"a1! b2 c3 d4 e5"_s << QStringList{u"a"_s, u"e"_s, u"d"_s, u"c"_s, u"b"_s} << 1;
        // The kept rows d c b stay in the same order between them, so changes at both ends need no
        // move at all.
        QTest::newRow("both ends replaced, middle kept")
            << u"a1 b2 c3 d4 e5"_s << u"b2 c3 d4 f6 z0"_s << QStringList{u"f"_s, u"d"_s, u"c"_s, u"b"_s, u"z"_s} << 0;
        QTest::newRow("empty to full") << u""_s << u"a1 b2"_s << QStringList{u"b"_s, u"a"_s} << 0;
        QTest::newRow("full to empty") << u"a1 b2"_s << u""_s << QStringList{} << 0;
    }

    void followsChangesWithoutReset()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        QFETCH(int, moves);

        OwnerStore owner;
        Store& store = owner.store;
        store.setTasks(parse(before));

        TaskListModel model;
        // Checks the model's consistency whenever it signals a change and reports a violation as a
        // test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFilter(ListFilter::all());
        model.setStore(&store);
        // The spies start after setStore, so the first filling of the model isn't counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

        store.setTasks(parse(after));
        QCOMPARE(rows(model), expected);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(moved.size(), moves);
        // Every row shows the task as the store now holds it, not the one it was made from.
        for (int row = 0; row < model.rowCount(); ++row) {
            const TaskItem shown = model.data(model.index(row), TaskListModel::TaskRole).value<TaskItem>();
            QCOMPARE(shown, store.tasks().value(shown.id));
        }
    }

    void rolesAndDataChanges()
    {
        OwnerStore owner;
        Store& store = owner.store;
        store.setTasks(parse(u"a1 b2"_s));
        TaskListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Undated tasks are ordered by creation, so a new title leaves the task where it is: b is
        // newer and has row 0, a has row 1.
        store.update(u"a"_s, {{u"title"_s, u"Renamed"_s}});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        const QModelIndex renamed = model.index(1);
        QCOMPARE(model.data(renamed, TaskListModel::TitleRole).toString(), u"Renamed"_s);
        QCOMPARE(model.data(renamed, Qt::DisplayRole).toString(), u"Renamed"_s);
        QCOMPARE(model.data(renamed, TaskListModel::TaskRole).value<TaskItem>().id, u"a"_s);
        QCOMPARE(model.data(renamed, TaskListModel::ImportantRole).toBool(), false);
        QCOMPARE(model.roleNames().value(TaskListModel::IdRole), QByteArray("taskId"));

        // Completing moves the row out of All and into Completed.
        store.toggleDone(u"a"_s);
        QCOMPARE(rows(model), QStringList{u"b"_s});
        // Changing the filter on a model that is already showing rows must list them anew from the
        // same store.
        model.setFilter(ListFilter::completed());
        QCOMPARE(rows(model), QStringList{u"a"_s});
        QVERIFY(model.data(model.index(0), TaskListModel::DoneRole).toBool());

        // The Completed list still shows a at this point, so signing out has a row to take away.
        store.setMe(std::nullopt);
        QCOMPARE(model.rowCount(), 0);
    }

    // A view follows the rows only through the signals: replaying them on its own copy of the ids
    // must give the model's rows, also when a change moves rows a long way through a long list.
    // Beyond `maxOperations` a change comes as one layout change, after which a view reads its
    // rows again; it never resets, and persistent indexes stay on their tasks.
    void signalsReplayToTheRows_data()
    {
        QTest::addColumn<int>("flagged");
        QTest::addColumn<int>("unflagged");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        // Whether the change is expected as one layout change. The rows keep well clear of the
        // limit on either side: at most 140 tasks change when it is false, at least 300 when it is
        // true.
        QTest::addColumn<bool>("laidOut");

        QTest::newRow("flags set far down") << 40 << 0 << 0 << 0 << false;
        QTest::newRow("flags cleared") << 0 << 40 << 0 << 0 << false;
        QTest::newRow("flags both ways, removals and new tasks") << 30 << 20 << 50 << 40 << false;
        QTest::newRow("many flags set") << 400 << 0 << 0 << 0 << true;
        QTest::newRow("many flags cleared") << 0 << 300 << 0 << 0 << true;
        QTest::newRow("many removals") << 0 << 0 << 600 << 0 << true;
        QTest::newRow("many new tasks") << 0 << 0 << 0 << 500 << true;
        QTest::newRow("many of everything") << 300 << 100 << 300 << 300 << true;
        QTest::newRow("more removals than new tasks") << 100 << 0 << 400 << 100 << true;
        QTest::newRow("more new tasks than removals") << 100 << 0 << 100 << 400 << true;
    }

    void signalsReplayToTheRows()
    {
        QFETCH(int, flagged);
        QFETCH(int, unflagged);
        QFETCH(int, removed);
        QFETCH(int, added);
        QFETCH(bool, laidOut);

        OwnerStore owner;
        Store& store = owner.store;
        // Undated tasks, newest first: a flag moves a task to the top, clearing it moves it back.
        const auto make = [](int i, bool important) {
            TaskItem item = task(u"t%1"_s.arg(i), 1, important);
            // Task i was created i minutes before now, so t0 is the newest and the unflagged tasks
            // list in the order of their numbers.
            item.createdAt = formatISOFractional(pinnedNow.addSecs(-60 * i));
            return item;
        };
        constexpr int count = 12000;
        QHash<QString, TaskItem> tasks;
        // Flags t5, t42, t79 and so on, `unflagged` of them, which are exactly the tasks whose
        // flag is cleared later. With 20 the last is t708.
        for (int i = 0; i < count; ++i)
            tasks.insert(u"t%1"_s.arg(i), make(i, i % 37 == 5 && i / 37 < unflagged));
        store.setTasks(tasks);
        TaskListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);

        // Copied before the handlers are connected; from here on only signals may change it.
        QStringList mirror = rows(model);
        // The handlers call this while a signal is being delivered, so the model must already hold
        // the new rows when it announces them.
        const auto idAt = [&model](int row) { return model.data(model.index(row), TaskListModel::IdRole).toString(); };
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row)
                mirror.insert(row, idAt(row));
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex&, int first, int last) { mirror.remove(first, last - first + 1); });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
            [&](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                // The rows are lifted out together and put back one after another, which keeps
                // their order.
                const QStringList moving = mirror.mid(first, last - first + 1);
                mirror.remove(first, moving.size());
                // Qt gives the destination as counted before the move. When rows 2 and 3 go to 6,
                // taking them out shifts the target to 4; a move upwards needs no correction.
                const int at = to > first ? to - int(moving.size()) : to;
                for (int i = 0; i < moving.size(); ++i)
                    mirror.insert(at + i, moving.at(i));
            });
        // A list view keeps its row count through a layout change and reads the rows again.
        connect(&model, &QAbstractItemModel::layoutChanged, this, [&] {
            // Rows gained or lost must have been announced by their own signals before this one,
            // so the mirror already has the right length.
            QCOMPARE(model.rowCount(), mirror.size());
            mirror = rows(model);
        });
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        // Indexes held on tasks all over the list.
        QList<std::pair<QPersistentModelIndex, QString>> held;
        // Each id is noted beside its index, since after the change the row number no longer tells
        // which task was meant.
        for (int row = 0; row < model.rowCount(); row += 97)
            held.append({QPersistentModelIndex(model.index(row)), idAt(row)});

        // Flags are changed before tasks are removed because operator[] on a QHash creates a
        // missing entry: afterwards it would bring a removed task back as an empty one.
        for (int i = 0; i < flagged; ++i)
            tasks[u"t%1"_s.arg(i * 29 + 100)].important = true;
        for (int i = 0; i < unflagged; ++i)
            tasks[u"t%1"_s.arg(i * 37 + 5)].important = false;
        // Some of these were flagged just above, so one change covers both: t448 gets its flag at
        // i = 12 and is removed at i = 23.
        for (int i = 0; i < removed; ++i)
            tasks.remove(u"t%1"_s.arg(i * 19 + 11));
        for (int i = 0; i < added; ++i) {
            TaskItem item = make(count + i, false);
            // The extra 30 seconds place each new task between two existing ones without a tie.
            // The first is 210 seconds old and goes between t3 at 180 and t4 at 240.
            item.createdAt = formatISOFractional(pinnedNow.addSecs(-60 * (i * 23 + 3) - 30));
            tasks.insert(item.id, item);
        }
        store.setTasks(tasks);

        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), laidOut ? 1 : 0);
        QStringList expected;
        // The order to expect comes from the store's own listing, computed afresh, and owes
        // nothing to the model's step-by-step updates.
        for (const TaskItem& item : StoreLists::listTasks(store, ListFilter()))
            expected.append(item.id);
        QCOMPARE(rows(model), expected);
        // The rows can be right while the signals describe them wrongly; only the mirror shows
        // that.
        QCOMPARE(mirror, expected);
        for (const auto& [index, id] : std::as_const(held)) {
            // An index must stay valid exactly as long as its task exists, and then point to that
            // task's new row.
            QCOMPARE(index.isValid(), tasks.contains(id));
            if (index.isValid())
                QCOMPARE(idAt(index.row()), id);
        }
    }
};

QTEST_GUILESS_MAIN(TaskListModelTest)
#include "tasklistmodeltest.moc"
