// test-labels: unit
#include "lists/shownlistmodel.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/storelists.h"
#include "store/storetesting.h"
#include "store/taskkeys.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

const QDateTime pinnedNow = QDateTime::fromString(u"2025-03-12T13:30:00Z"_s, Qt::ISODate);

// Task "<id>" created on March <day>: undated tasks list newest first.
TaskItem task(const QString& id, int day, const QByteArray& fields = "{}")
{
    TaskItem item = budgetTask(fields);
    item.id = id;
    item.title = QString(u"Task "_s + id);
    item.createdAt = u"2025-03-%1T10:00:00.000Z"_s.arg(day, 2, 10, QLatin1Char('0'));
    return item;
}

QStringList keys(const ShownListModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row), ShownListModel::KeyRole).toString());
    return result;
}

// The keys of a model's rows as a view knows them: it follows the model's signals.
struct Mirror
{
    QStringList keys;

    explicit Mirror(ShownListModel& model)
        : keys(::keys(model))
    {
        using M = QAbstractItemModel;
        const auto keyAt
            = [&model](int row) { return model.data(model.index(row), ShownListModel::KeyRole).toString(); };
        QObject::connect(&model, &M::rowsInserted, &model, [this, keyAt](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row)
                keys.insert(row, keyAt(row));
        });
        QObject::connect(&model, &M::rowsRemoved, &model,
            [this](const QModelIndex&, int first, int last) { keys.remove(first, last - first + 1); });
        QObject::connect(
            &model, &M::rowsMoved, &model, [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                const QStringList moving = keys.mid(first, last - first + 1);
                keys.remove(first, moving.size());
                const int at = to > first ? to - int(moving.size()) : to;
                for (int i = 0; i < moving.size(); ++i)
                    keys.insert(at + i, moving.at(i));
            });
        // After a layout change or a reset a view reads every row again.
        QObject::connect(&model, &M::layoutChanged, &model, [this, &model] { keys = ::keys(model); });
        QObject::connect(&model, &M::modelReset, &model, [this, &model] { keys = ::keys(model); });
    }
};

// A signed-in store with tasks, and one window's state on it.
struct Fixture
{
    Container container;
    Effects effects;
    Store store{effects.options()};
    Router router{nullptr};
    SplitRootState state;
    ShownListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};

    explicit Fixture(const QList<TaskItem>& tasks)
    {
        store.setMe(userWithRole(u"owner"_s));
        QHash<QString, TaskItem> byId;
        for (const TaskItem& item : tasks)
            byId.insert(item.id, item);
        store.setTasks(byId);
        state.setStore(&store);
        state.setRouter(&router);
        model.setWindowState(&state);
    }
    ~Fixture() { state.setRefineRaw(QString()); }
};

const QByteArray overdue = R"({"dueDate": "2025-03-01"})";

} // namespace

class ShownListModelTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void followsTheWindowState()
    {
        Fixture fixture({task(u"a"_s, 1), task(u"b"_s, 2, overdue), task(u"c"_s, 3, R"({"notes": "call Bob"})")});
        QCOMPARE(keys(fixture.model), (QStringList{u"header:late"_s, u"b"_s, u"header:rest"_s, u"c"_s, u"a"_s}));
        QCOMPARE(fixture.model.orderedIds(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));

        fixture.state.setSearch(u"bo"_s);
        QCOMPARE(keys(fixture.model), (QStringList{u"header:rest"_s, u"c"_s}));
        fixture.state.setSearch(u"bob"_s);
        QCOMPARE(keys(fixture.model), (QStringList{u"header:rest"_s, u"c"_s}));
        fixture.state.setSearch(u"x"_s);
        QVERIFY(fixture.model.isEmpty());
        // The search never picks the empty state.
        QCOMPARE(fixture.model.emptyTitle(), u"All clear"_s);
        fixture.state.setSearch(QString());

        QSignalSpy empty(&fixture.model, &ShownListModel::emptyChanged);
        fixture.state.setRefineRaw(uR"({"show":["repeating"],"sort":"smart"})"_s);
        QVERIFY(fixture.model.isEmpty());
        QCOMPARE(fixture.model.emptyTitle(), u"No tasks match"_s);
        QCOMPARE(empty.size(), 1);

        fixture.state.setRefineRaw(uR"({"show":[],"sort":"title"})"_s);
        QCOMPARE(keys(fixture.model), (QStringList{u"header:rest"_s, u"a"_s, u"b"_s, u"c"_s}));

        fixture.state.setRefineRaw(QString());
        fixture.state.setFilter(ListFilter::today());
        QCOMPARE(keys(fixture.model), (QStringList{u"brief"_s, u"header:late"_s, u"b"_s}));
        const QModelIndex header = fixture.model.index(1);
        QCOMPARE(fixture.model.data(header, ShownListModel::HeaderTitleRole).toString(), u"Late"_s);
        QCOMPARE(fixture.model.data(header, ShownListModel::HeaderCountRole).toInt(), 1);
        QCOMPARE(fixture.model.data(header, ShownListModel::KindRole).toInt(), int(ShownListModel::LateHeaderRow));
    }

    // A view hands row items from row to row and reads only the roles it is told of: a header
    // that comes to head completed tasks says so, and every role has a value of its type on every
    // row (a role without one would leave a header showing the task its item showed before).
    void everyRowTellsEveryRole()
    {
        Fixture fixture({task(u"a"_s, 1), task(u"b"_s, 2, overdue), task(u"d"_s, 3, R"({"status": "done",
            "completedAt": "2025-03-11T10:00:00.000Z"})")});
        QSignalSpy changes(&fixture.model, &QAbstractItemModel::dataChanged);
        fixture.state.setFilter(ListFilter::completed());
        QCOMPARE(keys(fixture.model), (QStringList{u"header:rest"_s, u"d"_s}));
        const QModelIndex header = fixture.model.index(0);
        QCOMPARE(fixture.model.data(header, ShownListModel::HeaderTitleRole).toString(), u"Completed"_s);
        QVERIFY(std::any_of(changes.cbegin(), changes.cend(), [&header](const QList<QVariant>& change) {
            return change.at(0).toModelIndex() == header
                && change.at(2).value<QList<int>>().contains(ShownListModel::HeaderTitleRole);
        }));
        fixture.state.setFilter(ListFilter::all());
        QCOMPARE(fixture.model.data(fixture.model.index(2), ShownListModel::HeaderTitleRole).toString(), u"Tasks"_s);

        const QHash<int, QByteArray> roles = fixture.model.roleNames();
        for (int row = 0; row < fixture.model.rowCount(); ++row) {
            for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
                // Only the link and the origin may be missing: they are objects.
                if (role.key() == ShownListModel::LinkRole || role.key() == ShownListModel::OriginRole)
                    continue;
                QVERIFY2(fixture.model.data(fixture.model.index(row), role.key()).isValid(),
                    qPrintable(keys(fixture.model).at(row) + u": "_s + QString::fromLatin1(role.value())));
            }
        }
    }

    // The keyboard walks task rows only, past the headers, from no row or one past the end too.
    void taskRowsForTheKeyboard_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        // Rows: header:late, b, header:rest, c, a.
        QTest::newRow("down from no row: the first task") << -1 << 1 << 1;
        QTest::newRow("up from no row: the first task too") << -1 << -1 << 1;
        QTest::newRow("down past a header") << 1 << 1 << 3;
        QTest::newRow("up past a header") << 3 << -1 << 1;
        QTest::newRow("up from the first task: none") << 1 << -1 << -1;
        QTest::newRow("down from the last task: none") << 4 << 1 << -1;
        QTest::newRow("up from one past the end: the last task") << 5 << -1 << 4;
        QTest::newRow("down from one past the end: none") << 5 << 1 << -1;
        QTest::newRow("beyond that: none") << 6 << -1 << -1;
    }

    void taskRowsForTheKeyboard()
    {
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, expected);
        Fixture fixture({task(u"a"_s, 1), task(u"b"_s, 2, overdue), task(u"c"_s, 3)});
        QCOMPARE(keys(fixture.model), (QStringList{u"header:late"_s, u"b"_s, u"header:rest"_s, u"c"_s, u"a"_s}));
        QCOMPARE(fixture.model.taskRowFrom(from, step), expected);
    }

    void aTaskTurningLateMovesAcrossTheHeader()
    {
        Fixture fixture({task(u"a"_s, 1), task(u"b"_s, 2, overdue), task(u"c"_s, 3)});
        QSignalSpy resets(&fixture.model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&fixture.model, &QAbstractItemModel::rowsMoved);
        fixture.store.update(u"a"_s, {{u"dueDate"_s, u"2025-03-02"_s}});
        QCOMPARE(keys(fixture.model), (QStringList{u"header:late"_s, u"b"_s, u"a"_s, u"header:rest"_s, u"c"_s}));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(fixture.model.data(fixture.model.index(0), ShownListModel::HeaderCountRole).toInt(), 2);

        // Completed, it leaves the list: a removal, not a reset.
        QSignalSpy removals(&fixture.model, &QAbstractItemModel::rowsRemoved);
        fixture.store.toggleDone(u"a"_s);
        QCOMPARE(keys(fixture.model), (QStringList{u"header:late"_s, u"b"_s, u"header:rest"_s, u"c"_s}));
        QCOMPARE(removals.size(), 1);
        QCOMPARE(resets.size(), 0);
    }

    // A page of the server's changes that moves many rows lands at once; edits made here, and
    // pages that move a few rows, animate.
    void serverPagesAnimateOnlyWhenSmall_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("flagged");
        QTest::addColumn<bool>("animated");

        QTest::newRow("an edit here") << u"edit"_s << 8 << true;
        QTest::newRow("a page that renames") << u"page"_s << 0 << true;
        QTest::newRow("a page that moves one row") << u"page"_s << 1 << true;
        QTest::newRow("a page that moves many rows") << u"page"_s << 8 << false;
    }

    void serverPagesAnimateOnlyWhenSmall()
    {
        QFETCH(QString, change);
        QFETCH(int, flagged);
        QFETCH(bool, animated);

        QList<TaskItem> tasks;
        for (int day = 1; day <= 20; ++day)
            tasks.append(task(u"t%1"_s.arg(day), day));
        Fixture fixture(tasks);
        // A large page first: what follows must turn the animation back on by itself.
        SyncPage large;
        for (int i = 0; i < 10; ++i) {
            TaskItem moved = tasks.at(i * 2);
            moved.important = true;
            large.tasks.append(moved);
            tasks[i * 2] = moved;
        }
        fixture.store.applyPage(large);
        QVERIFY(!fixture.model.animated());

        QSignalSpy animatedChanged(&fixture.model, &ShownListModel::animatedChanged);
        if (change == u"edit"_s) {
            Store::Batch batch(fixture.store);
            for (int i = 0; i < flagged; ++i)
                fixture.store.update(tasks.at(i * 2 + 1).id, {{u"important"_s, true}});
        } else {
            SyncPage page;
            TaskItem renamed = tasks.at(1);
            renamed.title = u"Renamed"_s;
            page.tasks.append(renamed);
            for (int i = 0; i < flagged; ++i) {
                TaskItem moved = tasks.at(i * 2 + 3);
                moved.important = true;
                page.tasks.append(moved);
            }
            fixture.store.applyPage(page);
        }
        QCOMPARE(fixture.model.animated(), animated);
        QCOMPARE(animatedChanged.size(), animated ? 1 : 0);
    }

    // A page of the server's that changes hundreds of rows lands as one layout change, so the view
    // keeps its place and its rows; a search that does starts again at the top: every row goes,
    // then the new ones come, so the view takes their items from those it let go (a reset would
    // make them anew).
    void largeChangesKeepTheirPlaceOnlyForTheStore()
    {
        QList<TaskItem> tasks;
        for (int i = 0; i < 800; ++i) {
            TaskItem item = task((i % 2 ? u"b-"_s : u"a-"_s) + QString::number(i), 1);
            item.createdAt = formatISOFractional(pinnedNow.addSecs(-60 * i));
            tasks.append(item);
        }
        Fixture fixture(tasks);
        fixture.state.setSelection(u"b-401"_s);
        ShownListModel fresh;
        QSignalSpy resets(&fixture.model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&fixture.model, &QAbstractItemModel::layoutChanged);
        QSignalSpy removed(&fixture.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&fixture.model, &QAbstractItemModel::rowsInserted);
        // Every row, as (first, last).
        const auto whole = [](const QSignalSpy& spy, int count) {
            return spy.size() == 1 && spy.at(0).at(1).toInt() == 0 && spy.at(0).at(2).toInt() == count - 1;
        };

        const int all = fixture.model.rowCount();
        fixture.state.setSearch(u"a-"_s);
        QVERIFY(whole(removed, all));
        QVERIFY(whole(inserted, fixture.model.rowCount()));
        QCOMPARE(fixture.model.rowCount(), 401);
        removed.clear();
        inserted.clear();
        fixture.state.setSearch(QString());
        QVERIFY(whole(removed, 401));
        QVERIFY(whole(inserted, all));
        QCOMPARE(resets.size(), 0);
        QVERIFY(layouts.isEmpty());

        // Every other task flagged: four hundred rows move to the top.
        SyncPage page;
        for (int i = 0; i < 800; i += 2) {
            TaskItem flagged = tasks.at(i);
            flagged.important = true;
            page.tasks.append(flagged);
        }
        fixture.store.applyPage(page);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), 1);
        QVERIFY(!fixture.model.animated());
        fresh.setWindowState(&fixture.state);
        QCOMPARE(keys(fixture.model), keys(fresh));
        const int selected = int(keys(fixture.model).indexOf(u"b-401"_s));
        QVERIFY(selected > 400);
        QVERIFY(fixture.model.data(fixture.model.index(selected), ShownListModel::SelectedRole).toBool());
        QVERIFY(fixture.model.data(fixture.model.index(1), ShownListModel::ImportantRole).toBool());
    }

    // A page of the server's changes to a long list makes its rows at the next turn of the event
    // loop and shows them at the one after, the view keeping the rows before the page until then;
    // whatever else changes before either turn, the rows end as a fresh model's and the view's
    // signals replay to them.
    void largePagesShowTheirRowsAtTheNextTurn_data()
    {
        QTest::addColumn<QString>("meanwhile");
        // 0: before the rows are made; 1: made, before they are shown.
        QTest::addColumn<int>("turn");

        const QList<std::pair<const char*, QString>> changes{
            {"nothing", QString()},
            {"an edit here", u"edit"_s},
            {"another page", u"page"_s},
            {"another list", u"list"_s},
            {"a search", u"search"_s},
            {"the minute", u"clock"_s},
            {"another model deleted", u"delete"_s},
            {"another store", u"store"_s},
            {"another window", u"window"_s},
        };
        for (const auto& [name, meanwhile] : changes) {
            QTest::addRow("%s before the rows are made", name) << meanwhile << 0;
            QTest::addRow("%s before the rows are shown", name) << meanwhile << 1;
        }
    }

    void largePagesShowTheirRowsAtTheNextTurn()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, turn);
        const auto backInTime = qScopeGuard([this] { m_pin.setNow(pinnedNow); });

        const int count = int(ShownListModel::deferredPageRows) + 100;
        QList<TaskItem> tasks;
        for (int i = 0; i < count; ++i) {
            TaskItem item = task(u"t%1"_s.arg(i), 1, i % 5 == 0 ? overdue : "{}");
            item.createdAt = formatISOFractional(pinnedNow.addSecs(-60 * i));
            tasks.append(item);
        }
        Fixture fixture(tasks);
        Mirror mirror(fixture.model);
        const QStringList before = keys(fixture.model);
        const QString renamed = fixture.model.data(fixture.model.index(4), ShownListModel::TaskIdRole).toString();
        // Another window's list of the same store, with rows of its own waiting too.
        auto another = std::make_unique<ShownListModel>();
        another->setWindowState(&fixture.state);
        std::unique_ptr<Store> otherStore;
        SplitRootState otherWindow;

        // Every third task renamed, every sixth flagged: rows move all over the list.
        SyncPage page;
        for (int i = 0; i < count; i += 3) {
            TaskItem changed = tasks.at(i);
            changed.title = QString(u"Renamed "_s + changed.id);
            changed.important = i % 2 == 0;
            page.tasks.append(changed);
        }
        fixture.store.applyPage(page);
        QVERIFY(fixture.model.rowsPending());
        QCOMPARE(keys(fixture.model), before);
        QCOMPARE(fixture.model.data(fixture.model.index(4), ShownListModel::TaskIdRole).toString(), renamed);
        if (turn == 1) {
            // The rows are made, not shown: the view still has the rows before the page.
            QCoreApplication::processEvents();
            QVERIFY(fixture.model.rowsPending());
            QCOMPARE(keys(fixture.model), before);
            QCOMPARE(fixture.model.data(fixture.model.index(4), ShownListModel::TaskIdRole).toString(), renamed);
            QCOMPARE(mirror.keys, before);
        }

        if (meanwhile == u"edit"_s) {
            fixture.store.update(u"t7"_s, {{u"title"_s, u"Edited"_s}});
        } else if (meanwhile == u"page"_s) {
            SyncPage next;
            TaskItem flagged = tasks.at(1);
            flagged.important = true;
            next.tasks.append(flagged);
            fixture.store.applyPage(next);
        } else if (meanwhile == u"list"_s) {
            fixture.state.setFilter(ListFilter::flagged());
        } else if (meanwhile == u"search"_s) {
            fixture.state.setSearch(u"renamed t1"_s);
        } else if (meanwhile == u"clock"_s) {
            m_pin.setNow(pinnedNow.addSecs(3600));
            fixture.store.tick();
        } else if (meanwhile == u"delete"_s) {
            another.reset();
        } else if (meanwhile == u"store"_s) {
            // The same ids, other records: the rows shown are found by their keys.
            otherStore = std::make_unique<Store>(fixture.effects.options());
            otherStore->setMe(userWithRole(u"owner"_s));
            QHash<QString, TaskItem> byId;
            for (int i = 0; i < count; i += 2) {
                TaskItem item = tasks.at(i);
                item.title = QString(u"Elsewhere "_s + item.id);
                byId.insert(item.id, item);
            }
            otherStore->setTasks(byId);
            fixture.state.setStore(otherStore.get());
        } else if (meanwhile == u"window"_s) {
            otherWindow.setStore(&fixture.store);
            otherWindow.setFilter(ListFilter::flagged());
            fixture.model.setWindowState(&otherWindow);
        }
        QTRY_VERIFY(!fixture.model.rowsPending() && (!another || !another->rowsPending()));

        ShownListModel fresh;
        fresh.setWindowState(fixture.model.windowState());
        QCOMPARE(keys(fixture.model), keys(fresh));
        QCOMPARE(mirror.keys, keys(fixture.model));
        if (another) {
            ShownListModel freshHere;
            freshHere.setWindowState(&fixture.state);
            QCOMPARE(keys(*another), keys(freshHere));
        }
        for (int row = 0; row < fresh.rowCount(); ++row) {
            for (const int role : {ShownListModel::TitleRole, ShownListModel::ImportantRole, ShownListModel::LateRole,
                     ShownListModel::HeaderCountRole}) {
                QCOMPARE(fixture.model.data(fixture.model.index(row), role), fresh.data(fresh.index(row), role));
            }
        }
    }

    // A list shown as it is takes its rows from the list and its late count alone, without the
    // list keys a search or a refinement reads: the rows are the same either way.
    void rowsWithoutKeysAreTheKeyedRows_data()
    {
        QTest::addColumn<ListFilter>("list");

        QTest::newRow("All") << ListFilter::all();
        QTest::newRow("Today") << ListFilter::today();
        QTest::newRow("Work") << ListFilter::work();
        QTest::newRow("Flagged") << ListFilter::flagged();
        QTest::newRow("Repeating") << ListFilter::repeating();
        QTest::newRow("Completed") << ListFilter::completed();
    }

    void rowsWithoutKeysAreTheKeyedRows()
    {
        QFETCH(ListFilter, list);
        // 13:30 UTC on March 12 is 14:30 in Paris.
        Fixture fixture({
            task(u"plain"_s, 1, R"({"area": "work"})"),
            task(u"deadline-passed"_s, 2, R"({"dueDate": "2025-03-11", "area": "work"})"),
            task(u"deadline-today"_s, 3, R"({"dueDate": "2025-03-12", "important": true})"),
            task(u"reminded-earlier"_s, 4, R"({"remindAt": "2025-03-12T08:00:00Z", "important": true})"),
            task(u"reminded-later"_s, 5, R"({"remindAt": "2025-03-12T18:00:00Z", "area": "work"})"),
            task(u"reminded-tomorrow"_s, 6, R"({"remindAt": "2025-03-13T08:00:00Z"})"),
            task(u"unreadable-reminder"_s, 7, R"({"remindAt": "tomorrow", "area": "work"})"),
            task(u"repeating-late"_s, 8,
                R"({"dueDate": "2025-03-10", "repeat": {"freq": "weekly", "interval": 1, "weekdays": [2]}})"),
            task(u"done"_s, 9, R"({"status": "done", "completedAt": "2025-03-11T10:00:00Z"})"),
        });
        fixture.state.setFilter(list);
        const QStringList shown = keys(fixture.model);

        const TaskList tasks = StoreLists::listTasks(fixture.store, list);
        TaskKeys taskKeys;
        const ShownList::Rows keyed = ShownList::rows(taskKeys.keyed(tasks.rows(), &fixture.store.tasks()), list,
            ShownList::showsBrief(list, {}, {}), ListRefine(), Environment::now());
        QStringList expected;
        for (const ShownList::Row& row : keyed)
            expected.append(row.key().toString());
        QCOMPARE(shown, expected);
    }

    // The keys a search reads hold the records they were read for; once nothing searches, the
    // records the store replaces are let go.
    void keysGoWithTheSearch()
    {
        Fixture fixture({task(u"a"_s, 1, R"({"notes": "call Bob"})"), task(u"b"_s, 2)});
        fixture.state.setSearch(u"bob"_s);
        const std::weak_ptr<const TaskMap::Entry> searched = fixture.store.tasks().record(u"a"_s);
        fixture.store.update(u"a"_s, {{u"title"_s, u"Renamed"_s}});
        fixture.state.setSearch(QString());
        fixture.store.update(u"a"_s, {{u"title"_s, u"Renamed again"_s}});
        QVERIFY(searched.expired());
        QCOMPARE(keys(fixture.model), (QStringList{u"header:rest"_s, u"b"_s, u"a"_s}));
    }

    void searchTakesAndBringsBackRows()
    {
        Fixture fixture({task(u"a"_s, 1, R"({"notes": "call Bob"})"), task(u"b"_s, 2),
            task(u"c"_s, 3, R"({"notes": "Call Carl"})"), task(u"d"_s, 4)});
        const QStringList all{u"header:rest"_s, u"d"_s, u"c"_s, u"b"_s, u"a"_s};
        QCOMPARE(keys(fixture.model), all);
        QSignalSpy resets(&fixture.model, &QAbstractItemModel::modelReset);
        QSignalSpy removals(&fixture.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(&fixture.model, &QAbstractItemModel::rowsInserted);
        fixture.state.setSearch(u"CALL"_s);
        QCOMPARE(keys(fixture.model), (QStringList{u"header:rest"_s, u"c"_s, u"a"_s}));
        QCOMPARE(removals.size(), 2);
        fixture.state.setSearch(u"call c"_s);
        QCOMPARE(keys(fixture.model), (QStringList{u"header:rest"_s, u"c"_s}));
        fixture.state.setSearch(QString());
        QCOMPARE(keys(fixture.model), all);
        QCOMPARE(insertions.size(), 2);
        QCOMPARE(resets.size(), 0);
    }

    void anEditChangesOnlyItsRoles()
    {
        Fixture fixture({task(u"a"_s, 1), task(u"b"_s, 2)});
        QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
        fixture.store.update(u"a"_s, {{u"title"_s, u"<b>Renamed</b>"_s}});
        QCOMPARE(changed.size(), 1);
        const QModelIndex row = changed.first().at(0).toModelIndex();
        QCOMPARE(row.row(), 2);
        const auto roles = changed.first().at(2).value<QList<int>>();
        QVERIFY(roles.contains(ShownListModel::TitleRole));
        QVERIFY(!roles.contains(ShownListModel::DoneRole));
        QVERIFY(!roles.contains(ShownListModel::SelectedRole));
        QCOMPARE(fixture.model.data(row, ShownListModel::TitleRole).toString(), u"<b>Renamed</b>"_s);

        // Choosing a task tells its row alone.
        changed.clear();
        fixture.state.setSelection(u"b"_s);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(),
            (QList<int>{ShownListModel::SelectedRole, ShownListModel::PickedRole}));
        QVERIFY(fixture.model.data(fixture.model.index(1), ShownListModel::SelectedRole).toBool());
    }

    // The rows whose chips show a time are told at a new minute, in one signal; the others are not.
    void aNewMinuteTellsTheDatedRowsTheirChips()
    {
        const auto backInTime = qScopeGuard([this] { m_pin.setNow(pinnedNow); });
        Fixture fixture({task(u"a"_s, 1), task(u"b"_s, 2, R"({"dueDate": "2025-04-01"})"), task(u"c"_s, 3),
            task(u"d"_s, 4, R"({"remindAt": "2025-04-02T09:00:00.000Z"})"), task(u"e"_s, 5)});
        const QStringList shown = keys(fixture.model);
        QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
        m_pin.setNow(pinnedNow.addSecs(60));
        fixture.store.tick();

        QList<std::pair<int, int>> chipSpans;
        for (const QList<QVariant>& signal : std::as_const(changed)) {
            if (signal.at(2).value<QList<int>>().contains(ShownListModel::ChipsRole))
                chipSpans.append({signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row()});
        }
        const int b = int(shown.indexOf(u"b"_s));
        const int d = int(shown.indexOf(u"d"_s));
        QCOMPARE(chipSpans, (QList<std::pair<int, int>>{{std::min(b, d), std::max(b, d)}}));
    }

    // A view makes a row's chips again whenever it is told they changed: a rename must not tell it.
    void anEditNamesTheChipsOnlyWhenTheyMayChange_data()
    {
        QTest::addColumn<QString>("field");
        // Empty: the flag, set.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("chips");

        QTest::newRow("title") << u"title"_s << u"Renamed"_s << false;
        QTest::newRow("flag") << u"important"_s << QString() << false;
        QTest::newRow("reminder") << u"remindAt"_s << u"2025-03-20T09:00:00.000Z"_s << true;
        QTest::newRow("deadline") << u"dueDate"_s << u"2025-03-20"_s << true;
        QTest::newRow("tag") << u"area"_s << u"work"_s << true;
    }

    void anEditNamesTheChipsOnlyWhenTheyMayChange()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, chips);

        Fixture fixture({task(u"a"_s, 1)});
        QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
        fixture.store.update(u"a"_s, {{field, value.isEmpty() ? JSONValue(true) : JSONValue(value)}});
        QCOMPARE(changed.size(), 1);
        const auto roles = changed.first().at(2).value<QList<int>>();
        QCOMPARE(roles.contains(ShownListModel::ChipsRole), chips);
        QCOMPARE(roles.contains(ShownListModel::ChipsLineRole), chips);
        QCOMPARE(roles.contains(ShownListModel::PreviewRole), chips);
    }

    void previewIsEscaped()
    {
        Fixture fixture(
            {task(u"a"_s, 1, "{\"source\": \"granola\", \"aiSummary\": \"<img src='http://x/y.png'> & more\"}")});
        const QVariantMap preview = fixture.model.data(fixture.model.index(1), ShownListModel::PreviewRole).toMap();
        QCOMPARE(preview.value(u"text"_s).toString(), u"&lt;img src='http://x/y.png'&gt; &amp; more"_s);
        QCOMPARE(preview.value(u"author"_s).toString(), QString());
    }

    void clicksPickAndOpen()
    {
        Fixture fixture({task(u"a"_s, 4), task(u"b"_s, 3), task(u"c"_s, 2),
            task(u"d"_s, 1,
                "{\"readLater\": true, \"link\": {\"url\": \"https://example.org/r\", \"title\": \"A\", \"siteName\": "
                "\"Example\", \"summary\": \"\", \"kind\": \"article\"}}")});
        fixture.model.click(u"a"_s);
        QCOMPARE(fixture.state.selection(), std::optional<QString>(u"a"_s));

        // A modifier closes the inspector, then picks: the shown task is the first pick.
        QStringList writes;
        connect(&fixture.state, &SplitRootState::selectionChanged, this, [&] { writes << u"selection"_s; });
        connect(&fixture.state, &SplitRootState::pickedChanged, this, [&] { writes << u"picked"_s; });
        fixture.model.click(u"c"_s, Qt::ShiftModifier);
        QCOMPARE(writes, (QStringList{u"selection"_s, u"picked"_s}));
        QCOMPARE(fixture.state.selection(), std::nullopt);
        QCOMPARE(fixture.state.picked(), (QSet<QString>{u"a"_s, u"b"_s, u"c"_s}));
        QVERIFY(fixture.model.data(fixture.model.index(2), ShownListModel::PickedRole).toBool());

        // While picking, a plain click on the read-later task empties the picks and opens it
        // in the reader: nothing is picked any more when it opens.
        fixture.model.click(u"d"_s);
        QVERIFY(fixture.state.picked().isEmpty());
        QCOMPARE(fixture.router.readerTaskId(), std::optional<QString>(u"d"_s));
        QCOMPARE(fixture.state.selection(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ShownListModelTest)
#include "shownlistmodeltest.moc"
