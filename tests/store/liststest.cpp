// test-labels: unit
#include "model/environment.h"
#include "model/isodates.h"
#include "model/taskorder.h"
#include "store/listfilter.h"
#include "store/listmembership.h"
#include "store/quickdate.h"
#include "store/storelists.h"
#include "store/tasklist.h"
#include "storetesting.h"

#include <QRandomGenerator>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// Wednesday 12 March 2025, 14:30 in Paris.
const QDateTime pinnedNow = QDateTime::fromString(u"2025-03-12T13:30:00Z"_s, Qt::ISODate);
const QTimeZone paris("Europe/Paris");

QHash<QString, TaskItem> fixtureTasks()
{
    QHash<QString, TaskItem> tasks;
    const Json document = fixture(u"lists-tasks.json"_s);
    for (const Json& entry : document.at("tasks")) {
        const TaskItem task = TaskItem::fromJson(entry);
        tasks.insert(task.id, task);
    }
    return tasks;
}

std::optional<Me> viewer(const QString& who)
{
    if (who == u"nobody"_s)
        return std::nullopt;
    Me me;
    me.id = who == u"owner"_s ? u"u-1"_s : u"u-2"_s;
    me.name = u"Ada"_s;
    me.role = who == u"owner"_s ? u"owner"_s : u"assistant"_s;
    me.timezone = u"Europe/Paris"_s;
    return me;
}

QStringList idsOf(const QList<TaskItem>& tasks)
{
    QStringList ids;
    for (const TaskItem& task : tasks)
        ids.append(task.id);
    return ids;
}

QStringList idsOf(const TaskList& tasks)
{
    return tasks.ids();
}

QDateTime paris_(const QString& local)
{
    return QDateTime(
        QDate::fromString(local.left(10), u"yyyy-MM-dd"_s), QTime::fromString(local.mid(11), u"HH:mm:ss"_s), paris)
        .toUTC();
}

// A varied collection for comparing the keyed sort with the comparator: late and future
// reminders and deadlines, flags, unreadable dates, reminder and deadline on one task, and
// repeated creation times so that ties occur.
QList<TaskItem> variedTasks(int count)
{
    QRandomGenerator random(42);
    QList<TaskItem> tasks;
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = u"v-%1"_s.arg(i);
        task.important = random.bounded(4) == 0;
        task.createdAt = u"2025-03-%1T10:00:00.000Z"_s.arg(1 + random.bounded(5), 2, 10, QLatin1Char('0'));
        switch (random.bounded(6)) {
        case 0:
            task.dueDate = pinnedNow.addDays(random.bounded(-5, 6)).toString(u"yyyy-MM-dd"_s);
            break;
        case 1:
            task.remindAt = formatISOPlain(pinnedNow.addSecs(3600 * random.bounded(-72, 72)));
            break;
        case 2:
            task.dueDate = pinnedNow.addDays(random.bounded(-3, 3)).toString(u"yyyy-MM-dd"_s);
            task.remindAt = formatISOFractional(pinnedNow.addSecs(1800 * random.bounded(-48, 48)));
            break;
        case 3:
            task.dueDate = u"soon"_s;
            break;
        default:
            break;
        }
        tasks.append(task);
    }
    return tasks;
}

// The lists' order: `less`, then the id between the tasks `less` cannot tell apart.
template <typename Less> void sortForLists(QList<TaskItem>& tasks, Less less)
{
    std::sort(
        tasks.begin(), tasks.end(), [](const TaskItem& a, const TaskItem& b) { return a.id.view() < b.id.view(); });
    std::stable_sort(tasks.begin(), tasks.end(), less);
}

} // namespace

class ListsTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, paris};

private Q_SLOTS:
    void init() { m_pin.setNow(pinnedNow); }

    void membership_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<ListFilter>("list");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("today: late first, then flagged, then by date")
            << u"owner"_s << ListFilter::today()
            << QStringList{
                   u"ord-remind-3days-ago"_s, u"ord-due-yesterday"_s, u"ord-due-today"_s, u"ord-remind-tonight"_s};
        QTest::newRow("all: ordinary open tasks, undated ones newest first")
            << u"owner"_s << ListFilter::all()
            << QStringList{u"ord-remind-3days-ago"_s, u"ord-due-yesterday"_s, u"ord-due-today"_s,
                   u"ord-remind-tonight"_s, u"ord-due-tomorrow"_s, u"read-false"_s, u"ord-assigned"_s,
                   u"ord-plain-old"_s};
        QTest::newRow("work") << u"owner"_s << ListFilter::work()
                              << QStringList{u"ord-remind-3days-ago"_s, u"read-false"_s};
        QTest::newRow("personal") << u"owner"_s << ListFilter::perso() << QStringList{u"ord-due-yesterday"_s};
        QTest::newRow("flagged: no repeating or e-mail task")
            << u"owner"_s << ListFilter::flagged() << QStringList{u"ord-due-today"_s};
        QTest::newRow("repeating: not the read-later or Slack ones")
            << u"owner"_s << ListFilter::repeating() << QStringList{u"repeat-flagged"_s, u"repeat-due-today"_s};
        QTest::newRow("read later") << u"owner"_s << ListFilter::reading() << QStringList{u"read-repeat"_s};
        QTest::newRow("email: not the deleted one") << u"owner"_s << ListFilter::email() << QStringList{u"gmail"_s};
        QTest::newRow("slack wins over read later and repeat")
            << u"owner"_s << ListFilter::slack() << QStringList{u"slack-read-repeat"_s};
        QTest::newRow("completed: newest first, undated last, every kind")
            << u"owner"_s << ListFilter::completed()
            << QStringList{u"done-late"_s, u"done-early"_s, u"done-assigned"_s, u"done-slack-repeat"_s, u"done-none"_s};
        QTest::newRow("delegated to a member")
            << u"owner"_s << ListFilter::delegated(u"u-2"_s) << QStringList{u"ord-assigned"_s};
        QTest::newRow("delegated to nobody known") << u"owner"_s << ListFilter::delegated(u"u-9"_s) << QStringList{};
        QTest::newRow("assistant: all") << u"assistant"_s << ListFilter::all() << QStringList{u"ord-assigned"_s};
        QTest::newRow("assistant: completed")
            << u"assistant"_s << ListFilter::completed() << QStringList{u"done-assigned"_s};
        QTest::newRow("assistant: today") << u"assistant"_s << ListFilter::today() << QStringList{};
        QTest::newRow("assistant: own delegated list")
            << u"assistant"_s << ListFilter::delegated(u"u-2"_s) << QStringList{u"ord-assigned"_s};
        QTest::newRow("signed out: all") << u"nobody"_s << ListFilter::all() << QStringList{};
        QTest::newRow("signed out: completed") << u"nobody"_s << ListFilter::completed() << QStringList{};
    }

    void membership()
    {
        QFETCH(QString, who);
        QFETCH(ListFilter, list);
        QFETCH(QStringList, expected);

        const QHash<QString, TaskItem> tasks = fixtureTasks();
        const ListMembership lists(tasks, viewer(who), pinnedNow, paris);
        QCOMPARE(lists.ids(list), expected);
        QCOMPARE(lists.count(list), expected.size());
        QCOMPARE(idsOf(computeList(tasks, list, viewer(who), pinnedNow, paris)), expected);

        Container container;
        Effects effects;
        Store store(effects.options());
        store.setTasks(tasks);
        store.setMe(viewer(who));
        QCOMPARE(idsOf(StoreLists::listTasks(store, list)), expected);
        QCOMPARE(StoreLists::listCount(store, list), expected.size());
    }

    void keyedOrderMatchesComparator_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("small") << 40;
        QTest::newRow("many ties") << 2000;
    }

    void keyedOrderMatchesComparator()
    {
        QFETCH(int, count);
        const QList<TaskItem> tasks = variedTasks(count);
        // Tasks the smart order cannot tell apart go by id, whatever order they come in: the
        // collection's own order changes from one launch to the next.
        QList<TaskItem> expected = tasks;
        sortForLists(expected, taskOrder);
        QList<TaskItem> keyed = tasks;
        std::reverse(keyed.begin(), keyed.end());
        sortInTaskOrder(keyed, pinnedNow, paris);
        QCOMPARE(idsOf(keyed), idsOf(expected));

        TaskMap collection;
        for (const TaskItem& task : tasks)
            collection.insert(task.id, task);
        Me owner = *viewer(u"owner"_s);
        QCOMPARE(ListMembership(collection, owner, pinnedNow, paris).ids(ListFilter::all()), idsOf(expected));
    }

    // Tasks completed in the same instant go by id: the collection's own order, which changes
    // from one launch to the next, decides nothing.
    void completedTogetherGoById()
    {
        TaskMap collection;
        QStringList ids;
        for (int i = 0; i < 12; ++i) {
            TaskItem done;
            done.id = u"done-%1"_s.arg(QChar(u'a' + (i * 5) % 12));
            done.status = TaskStatus::Done;
            done.createdAt = u"2025-03-01T10:00:00.000Z"_s;
            done.completedAt = u"2025-03-12T09:00:00.000Z"_s;
            collection.insert(done.id, done);
            ids.append(done.id);
        }
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ListMembership(collection, *viewer(u"owner"_s), pinnedNow, paris).ids(ListFilter::completed()), ids);
    }

    void largeCollection_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("walked at once") << 3000;
        // Walked in stretches side by side, then merged.
        QTest::newRow("walked in stretches") << 40000;
    }

    // Every list, count and assignee of a collection of many tasks with many ties is the one a
    // plain sort gives, ties by id.
    void largeCollection()
    {
        QFETCH(int, count);
        QRandomGenerator random(11);
        TaskMap collection;
        for (const TaskItem& base : variedTasks(count)) {
            TaskItem task = base;
            // Members first met anywhere in the collection, in any order.
            if (random.bounded(3) == 0)
                task.assigneeId = u"m-%1"_s.arg(random.bounded(9));
            if (random.bounded(3) != 0)
                task.area = random.bounded(2) ? Area::Work : Area::Perso;
            switch (random.bounded(20)) {
            case 0:
                task.status = TaskStatus::Canceled;
                break;
            case 1:
                task.deletedAt = formatISOFractional(pinnedNow);
                break;
            case 2:
            case 3:
            case 4:
                task.status = TaskStatus::Done;
                if (random.bounded(4) != 0)
                    task.completedAt = u"2025-03-%1T08:00:00.000Z"_s.arg(1 + random.bounded(5), 2, 10, QChar(u'0'));
                break;
            case 5: {
                Origin origin;
                origin.provider = random.bounded(2) ? Origin::Provider::Gmail : Origin::Provider::Slack;
                task.origin = origin;
                break;
            }
            case 6:
                task.readLater = true;
                break;
            case 7:
                task.repeat = RepeatRule::rule(RepeatRule::Preset::Weekly);
                break;
            default:
                break;
            }
            collection.insert(task.id, task);
        }

        QList<TaskItem> visible;
        qsizetype fromGmail = 0;
        qsizetype fromSlack = 0;
        for (const TaskItem& task : collection) {
            if (task.origin)
                ++(task.origin->provider == Origin::Provider::Gmail ? fromGmail : fromSlack);
            if (!task.deletedAt && task.status != TaskStatus::Canceled)
                visible.append(task);
        }
        const auto open = [&visible](TaskKind kind, const std::function<bool(const TaskItem&)>& keep) {
            QList<TaskItem> rows;
            for (const TaskItem& task : std::as_const(visible)) {
                if (task.status != TaskStatus::Done && taskKind(task) == kind && keep(task))
                    rows.append(task);
            }
            sortForLists(rows, taskOrder);
            return idsOf(rows);
        };
        const auto any = [](const TaskItem&) { return true; };
        QList<TaskItem> done;
        for (const TaskItem& task : std::as_const(visible)) {
            if (task.status == TaskStatus::Done)
                done.append(task);
        }
        sortForLists(done, completedAtDescending);

        QList<std::pair<ListFilter, QStringList>> expected{
            {ListFilter::all(), open(TaskKind::Ordinary, any)},
            {ListFilter::work(),
                open(TaskKind::Ordinary, [](const TaskItem& task) { return task.area == Area::Work; })},
            {ListFilter::perso(),
                open(TaskKind::Ordinary, [](const TaskItem& task) { return task.area == Area::Perso; })},
            {ListFilter::flagged(), open(TaskKind::Ordinary, [](const TaskItem& task) { return task.important; })},
            {ListFilter::email(), open(TaskKind::Email, any)},
            {ListFilter::slack(), open(TaskKind::Slack, any)},
            {ListFilter::reading(), open(TaskKind::ReadLater, any)},
            {ListFilter::repeating(), open(TaskKind::Repeating, any)},
            {ListFilter::completed(), idsOf(done)},
        };
        for (int member = 0; member < 10; ++member) {
            const QString id = u"m-%1"_s.arg(member);
            expected.append({ListFilter::delegated(id),
                open(TaskKind::Ordinary, [&id](const TaskItem& task) { return task.assigneeId == id; })});
        }

        const ListMembership lists(collection, viewer(u"owner"_s), pinnedNow, paris);
        for (const auto& [list, ids] : std::as_const(expected)) {
            QCOMPARE(lists.ids(list), ids);
            QCOMPARE(lists.count(list), ids.size());
        }
        QCOMPARE(lists.tasksFrom(Origin::Provider::Gmail), fromGmail);
        QCOMPARE(lists.tasksFrom(Origin::Provider::Slack), fromSlack);
    }

    // The order compares creation and completion times as text, by code point; the lists read a
    // packed form of the text and must agree with the plain comparison on every kind of text.
    void textOrder_data()
    {
        QTest::addColumn<QStringList>("texts");

        const QString stamp = u"2025-03-01T10:00:00.000Z"_s; // exactly the packed length
        QTest::newRow("timestamps") << QStringList{
            stamp, u"2025-03-01T10:00:00.001Z"_s, stamp, u"2025-02-28T23:59:59.999Z"_s, u"2025-03-01T10:00:00Z"_s};
        QTest::newRow("prefixes and lengths") << QStringList{u""_s, u"2025"_s, u"2025-03-01T10:00:00Z"_s, stamp,
            u"2025-03-01T10:00:00.000000Z"_s, u"2025-03-01T10:00:00.000+01:00"_s, u""_s};
        QTest::newRow("beyond the packed length")
            << QStringList{stamp + u'b', stamp + u'a', stamp, stamp + u"aé"_s, stamp + u'a'};
        QTest::newRow("eight-character steps")
            << QStringList{u"abcdefgh"_s, u"abcdefg"_s, u"abcdefghi"_s, u"abcdefgi"_s, u"abcdefg"_s};
        QTest::newRow("control characters")
            << QStringList{u"a"_s, u"a"_s + QChar(0), u"a"_s + QChar(0) + QChar(0), QString(QChar(0)), u"a"_s};
        QTest::newRow("non-ASCII") << QStringList{
            u"é"_s, u"e"_s, stamp.left(10) + u"é"_s, stamp.left(10) + u"z"_s, u"ä2025"_s, u""_s};
        // By code point U+0100 < U+E000 < U+FFFF < U+1D49C, though the surrogate units of the last
        // sort below U+E000 as plain 16-bit numbers.
        QTest::newRow("outside the basic plane") << QStringList{u"￿"_s, u"𝒜"_s, u""_s, u"Ā"_s, u"x𝒜"_s, u"x￿"_s};
    }

    void textOrder()
    {
        QFETCH(QStringList, texts);

        QHash<QString, TaskItem> collection;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            TaskItem open;
            open.id = u"open-%1"_s.arg(i);
            open.createdAt = texts.at(i);
            collection.insert(open.id, open);
            TaskItem done = open;
            done.id = u"done-%1"_s.arg(i);
            done.status = TaskStatus::Done;
            done.completedAt = texts.at(i);
            collection.insert(done.id, done);
        }
        TaskItem undated;
        undated.id = u"done-none"_s;
        undated.status = TaskStatus::Done;
        collection.insert(undated.id, undated);

        // Equal texts go by id.
        const TaskMap tasks(collection);
        QList<TaskItem> open;
        QList<TaskItem> done;
        for (const TaskItem& task : tasks)
            (task.status == TaskStatus::Done ? done : open).append(task);
        sortForLists(open, taskOrder);
        sortForLists(done, [](const TaskItem& a, const TaskItem& b) {
            return codePointLess(b.completedAt.value_or(QString()), a.completedAt.value_or(QString()));
        });

        const ListMembership lists(tasks, viewer(u"owner"_s), pinnedNow, paris);
        QCOMPARE(lists.ids(ListFilter::all()), idsOf(open));
        QCOMPARE(lists.ids(ListFilter::completed()), idsOf(done));
        QList<TaskItem> keyed(tasks.cbegin(), tasks.cend());
        keyed.removeIf([](const TaskItem& task) { return task.status == TaskStatus::Done; });
        sortInTaskOrder(keyed, pinnedNow, paris);
        QCOMPARE(idsOf(keyed), idsOf(open));
    }

    // The lists of one state share one copy of the tasks, and a list once taken keeps showing that
    // state whatever the store does next.
    void listsShareOneSnapshot()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(viewer(u"owner"_s));
        store.setTasks(fixtureTasks());

        const TaskList all = StoreLists::listTasks(store, ListFilter::all());
        const TaskList work = StoreLists::listTasks(store, ListFilter::work());
        QCOMPARE(StoreLists::listTasks(store, ListFilter::all()).rows().data(), all.rows().data());
        QCOMPARE(&work.at(0), &all.at(all.ids().indexOf(work.at(0).id)));

        const QString renamed = all.at(0).id;
        const QString title = all.at(0).title;
        store.update(renamed, {{u"title"_s, u"Renamed"_s}});
        QCOMPARE(all.at(0).title, title);
        QCOMPARE(StoreLists::listTasks(store, ListFilter::all()).at(0).title, u"Renamed"_s);

        const QStringList ids = all.ids();
        store.setTasks({});
        store.listCache().clear();
        QCOMPARE(all.ids(), ids);
        QCOMPARE(all.toList().first().title, title);
        QVERIFY(StoreLists::listTasks(store, ListFilter::all()).isEmpty());
    }

    void filters_data()
    {
        QTest::addColumn<ListFilter>("list");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<ListFilter::Tint>("tint");
        QTest::addColumn<QString>("identity");

        QTest::newRow("today") << ListFilter::today() << u"Today"_s << u"sun.max"_s << ListFilter::Tint::Flag
                               << u"today"_s;
        QTest::newRow("all") << ListFilter::all() << u"All"_s << u"tray"_s << ListFilter::Tint::Accent << u"all"_s;
        QTest::newRow("work") << ListFilter::work() << u"Work"_s << u"briefcase"_s << ListFilter::Tint::Work
                              << u"work"_s;
        QTest::newRow("perso") << ListFilter::perso() << u"Personal"_s << u"house"_s << ListFilter::Tint::Personal
                               << u"perso"_s;
        QTest::newRow("flagged") << ListFilter::flagged() << u"Flagged"_s << u"flag"_s << ListFilter::Tint::Flag
                                 << u"flagged"_s;
        QTest::newRow("repeating") << ListFilter::repeating() << u"Repeating"_s << u"repeat"_s
                                   << ListFilter::Tint::Repeating << u"repeating"_s;
        QTest::newRow("reading") << ListFilter::reading() << u"Read later"_s << u"book"_s << ListFilter::Tint::Reading
                                 << u"reading"_s;
        QTest::newRow("email") << ListFilter::email() << u"Starred emails"_s << u"envelope"_s << ListFilter::Tint::Email
                               << u"email"_s;
        QTest::newRow("slack") << ListFilter::slack() << u"Slack"_s << u"number"_s << ListFilter::Tint::Slack
                               << u"slack"_s;
        QTest::newRow("delegated") << ListFilter::delegated(u"u-2"_s) << u"Delegated"_s << u"person"_s
                                   << ListFilter::Tint::Delegate << u"delegated(\"u-2\")"_s;
        QTest::newRow("completed") << ListFilter::completed() << u"Completed"_s << u"checkmark"_s
                                   << ListFilter::Tint::InkFaint << u"completed"_s;
    }

    void filters()
    {
        QFETCH(ListFilter, list);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(ListFilter::Tint, tint);
        QFETCH(QString, identity);
        QCOMPARE(list.title(), title);
        QCOMPARE(list.symbol(), symbol);
        QCOMPARE(list.tint(), tint);
        QCOMPARE(list.identity(), identity);
    }

    void ownTints()
    {
        QCOMPARE(ListFilter::ownTint(ListFilter::Tint::Repeating), (ListFilter::OwnTint{0x2E8C87, 0x5CC4BD}));
        QCOMPARE(ListFilter::ownTint(ListFilter::Tint::Reading), (ListFilter::OwnTint{0xB0662A, 0xE6A468}));
        QCOMPARE(ListFilter::ownTint(ListFilter::Tint::Email), (ListFilter::OwnTint{0xD9402F, 0xF07A6C}));
        QCOMPARE(ListFilter::ownTint(ListFilter::Tint::Slack), (ListFilter::OwnTint{0x4A154B, 0xC58BC7}));
        QVERIFY(!ListFilter::ownTint(ListFilter::Tint::Flag));
    }

    void filterKeys()
    {
        QCOMPARE(ListFilter::delegated(u"u-2"_s), ListFilter::delegated(u"u-2"_s));
        QCOMPARE(qHash(ListFilter::delegated(u"u-2"_s)), qHash(ListFilter::delegated(u"u-2"_s)));
        QVERIFY(ListFilter::delegated(u"u-2"_s) != ListFilter::delegated(u"u-3"_s));
        QVERIFY(ListFilter::delegated(u"u-2"_s).identity() != ListFilter::delegated(u"u-3"_s).identity());
        QVERIFY(ListFilter::today() != ListFilter::flagged()); // same tint, different lists
        QSet<ListFilter> keys{ListFilter::delegated(u"u-2"_s), ListFilter::delegated(u"u-3"_s)};
        const QList<ListFilter> fixed = ListFilter::fixedLists();
        keys.unite(QSet<ListFilter>(fixed.cbegin(), fixed.cend()));
        QCOMPARE(keys.size(), 12);
    }

    void titlesAndSources()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        Member member;
        member.id = u"u-2"_s;
        member.name = u"Grace"_s;
        store.setMembers({{member.id, member}});
        QCOMPARE(StoreLists::listTitle(store, ListFilter::delegated(u"u-2"_s)), u"Grace"_s);
        QCOMPARE(StoreLists::listTitle(store, ListFilter::delegated(u"u-9"_s)), u"Delegated"_s);
        QCOMPARE(StoreLists::listTitle(store, ListFilter::perso()), u"Personal"_s);

        QVERIFY(!StoreLists::hasEmailSource(store));
        QVERIFY(!StoreLists::hasSlackSource(store));
        Connection gmail;
        gmail.id = u"k-1"_s;
        gmail.provider = Origin::Provider::Gmail;
        store.setConnections({gmail});
        QVERIFY(StoreLists::hasEmailSource(store));
        QVERIFY(!StoreLists::hasSlackSource(store));
        store.setConnections({});
        // Only the deleted task still carries a Gmail origin.
        QHash<QString, TaskItem> tasks = fixtureTasks();
        tasks.remove(u"gmail"_s);
        store.setTasks(tasks);
        QVERIFY(StoreLists::hasEmailSource(store));
        tasks.remove(u"deleted"_s);
        store.setTasks(tasks);
        QVERIFY(!StoreLists::hasEmailSource(store));
        QVERIFY(StoreLists::hasSlackSource(store)); // a completed Slack task counts too
    }

    void cacheFollowsChangesAndTheMinute()
    {
        Environment::Pin& pin = m_pin;
        Container container;
        Effects effects;
        Store store(effects.options());
        store.tick();
        store.setMe(viewer(u"owner"_s));
        QHash<QString, TaskItem> tasks = fixtureTasks();
        store.setTasks(tasks);

        const QStringList before = idsOf(StoreLists::listTasks(store, ListFilter::all()));
        QVERIFY(store.listCache().contains(u"all"_s));
        // A second read is served from the cache: a planted entry comes back unchanged, and the
        // count follows it.
        store.listCache()[u"all"_s] = {};
        QVERIFY(StoreLists::listTasks(store, ListFilter::all()).isEmpty());
        QCOMPARE(StoreLists::listCount(store, ListFilter::all()), 0);

        // Any write of the tasks recomputes.
        store.setTasks(tasks);
        QCOMPARE(idsOf(StoreLists::listTasks(store, ListFilter::all())), before);
        QCOMPARE(before.indexOf(u"ord-remind-tonight"_s), 3);

        // Reminder 21:00 local passes; the same minute keeps the cached order, a new minute moves
        // the task into the late group.
        pin.setNow(QDateTime::fromString(u"2025-03-12T20:00:30Z"_s, Qt::ISODate));
        store.tick();
        store.tick();
        pin.setNow(QDateTime::fromString(u"2025-03-12T20:01:00Z"_s, Qt::ISODate));
        store.tick();
        const QStringList after = idsOf(StoreLists::listTasks(store, ListFilter::all()));
        QCOMPARE(after.indexOf(u"ord-remind-tonight"_s), 2);
        QVERIFY(idsOf(StoreLists::listTasks(store, ListFilter::today())).contains(u"ord-remind-tonight"_s));

        // Sign-out empties every list even with a filled cache.
        store.setMe(std::nullopt);
        QVERIFY(StoreLists::listTasks(store, ListFilter::all()).isEmpty());
    }

    // The index follows writes and the passing of time instead of being built again; what it
    // answers must be what a fresh build answers, list by list, count by count.
    void indexFollowsWritesAndTime()
    {
        Environment::Pin& pin = m_pin;
        Container container;
        Effects effects;
        Store store(effects.options());
        const std::optional<Me> owner = viewer(u"owner"_s);
        store.setMe(owner);
        QRandomGenerator random(7);
        int serial = 0;
        // Every creation time differs, so the order has no ties and the lists compare exactly.
        const auto makeTask = [&](const QString& id) {
            TaskItem task;
            task.id = id;
            task.ownerId = u"u-1"_s;
            task.createdAt = formatISOFractional(pinnedNow.addSecs(-(++serial)));
            task.important = random.bounded(4) == 0;
            task.status = random.bounded(8) == 0 ? TaskStatus::Done : TaskStatus::Open;
            if (task.status == TaskStatus::Done)
                task.completedAt = formatISOFractional(pinnedNow.addSecs(-serial * 7));
            if (random.bounded(5) == 0)
                task.assigneeId = u"u-2"_s;
            if (random.bounded(3) != 0)
                task.area = random.bounded(2) ? Area::Work : Area::Perso;
            if (random.bounded(12) == 0)
                task.repeat = RepeatRule::rule(RepeatRule::Preset::Weekly);
            if (random.bounded(15) == 0)
                task.readLater = true;
            if (random.bounded(3) == 0)
                task.remindAt = formatISOPlain(pinnedNow.addSecs(600 * random.bounded(-30, 60)));
            if (random.bounded(4) == 0)
                task.dueDate = pinnedNow.addDays(random.bounded(-3, 4)).toString(u"yyyy-MM-dd"_s);
            return task;
        };
        QHash<QString, TaskItem> initial;
        for (int i = 0; i < 400; ++i) {
            const TaskItem task = makeTask(u"t-%1"_s.arg(i));
            initial.insert(task.id, task);
        }
        store.setTasks(initial);
        // Takes every page at once; the store under test takes some pages made ready before a
        // write of its own, as a sync does while the user edits.
        Store twin(effects.options());
        twin.setMe(owner);
        twin.setTasks(initial);
        QList<ListFilter> lists = ListFilter::fixedLists();
        lists.append(ListFilter::delegated(u"u-2"_s));

        const auto compareWithFresh = [&](const QString& step) {
            const ListMembership fresh(store.tasks(), owner, Environment::now(), paris);
            for (const ListFilter& list : std::as_const(lists)) {
                const QString where = step + u", list "_s + list.identity();
                QVERIFY2(StoreLists::listTasks(store, list).ids() == fresh.ids(list), qPrintable(where));
                QVERIFY2(StoreLists::listCounts(store, list) == fresh.counts(list), qPrintable(where));
            }
        };
        compareWithFresh(u"start"_s);

        // Rounds of a few writes (new, changed, deleted, removed tasks), and the clock moving by
        // minutes, past reminders, then past midnight.
        QDateTime now = pinnedNow;
        int next = 400;
        for (int round = 0; round < 12; ++round) {
            SyncPage page;
            page.cursor = round + 1;
            for (int write = 0; write < 1 + random.bounded(30); ++write) {
                const QString id = u"t-%1"_s.arg(random.bounded(next));
                switch (random.bounded(4)) {
                case 0:
                    page.tasks.append(makeTask(u"t-%1"_s.arg(next++)));
                    break;
                case 1: {
                    TaskItem task = makeTask(id);
                    task.deletedAt = formatISOFractional(now);
                    page.tasks.append(task);
                    break;
                }
                default:
                    page.tasks.append(makeTask(id));
                    break;
                }
            }
            const PreparedPage prepared = PreparedPage::prepare(page, store.pageBasis());
            switch (round % 4) {
            case 1: {
                // A write between: the page is merged again on top of it.
                SyncPage between;
                between.cursor = page.cursor;
                between.tasks.append(makeTask(u"t-%1"_s.arg(random.bounded(next))));
                between.tasks.append(makeTask(u"t-%1"_s.arg(next++)));
                store.applyPage(between);
                twin.applyPage(between);
                break;
            }
            case 2:
                // A read between builds or moves the index; the tasks stay as they were.
                StoreLists::listTasks(store, ListFilter::today());
                break;
            case 3: {
                // An edit queued between: the page leaves that task alone.
                const Mutation edit{u"task"_s, page.tasks.first().id, u"upsert"_s, {}};
                store.enqueue(edit);
                twin.enqueue(edit);
                break;
            }
            }
            store.applyPage(prepared);
            twin.applyPage(page);
            QVERIFY2(store.tasks() == twin.tasks(), qPrintable(u"round %1"_s.arg(round)));
            compareWithFresh(u"round %1 written"_s.arg(round));
            now = now.addSecs(round == 10 ? 12 * 3600 + 7 * 60 : 60 * (1 + random.bounded(90)));
            pin.setNow(now);
            store.tick();
            compareWithFresh(u"round %1 at %2"_s.arg(round).arg(now.toString(Qt::ISODate)));
        }
    }

    void drop_data()
    {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<ListFilter>("list");
        QTest::addColumn<QByteArray>("patch"); // empty: nothing queued

        QTest::newRow("all") << u"ord-due-today"_s << ListFilter::all() << QByteArray();
        QTest::newRow("email") << u"ord-due-today"_s << ListFilter::email() << QByteArray();
        QTest::newRow("slack") << u"ord-due-today"_s << ListFilter::slack() << QByteArray();
        QTest::newRow("work") << u"ord-due-today"_s << ListFilter::work() << QByteArray(R"({"area":"work"})");
        QTest::newRow("perso") << u"ord-due-today"_s << ListFilter::perso() << QByteArray(R"({"area":"perso"})");
        QTest::newRow("flagged, already flagged")
            << u"ord-due-today"_s << ListFilter::flagged() << QByteArray(R"({"important":true})");
        QTest::newRow("read later") << u"ord-plain-old"_s << ListFilter::reading()
                                    << QByteArray(R"({"readLater":true})");
        QTest::newRow("read later, marked false")
            << u"read-false"_s << ListFilter::reading() << QByteArray(R"({"readLater":true})");
        QTest::newRow("read later, already") << u"read-repeat"_s << ListFilter::reading() << QByteArray();
        QTest::newRow("repeating, already") << u"repeat-flagged"_s << ListFilter::repeating() << QByteArray();
        QTest::newRow("repeating, dated") << u"ord-due-today"_s << ListFilter::repeating()
                                          << QByteArray(R"({"repeat":{"freq":"weekly","interval":1}})");
        QTest::newRow("completed") << u"ord-due-today"_s << ListFilter::completed()
                                   << QByteArray(R"({"status":"done"})");
        QTest::newRow("delegated") << u"ord-due-today"_s << ListFilter::delegated(u"u-2"_s)
                                   << QByteArray(R"({"assigneeId":"u-2"})");
        // 14:30: the default slot is the next whole hour.
        QTest::newRow("today replaces the reminder") << u"ord-remind-tonight"_s << ListFilter::today()
                                                     << QByteArray(R"({"remindAt":"2025-03-12T14:00:00.000Z"})");
        QTest::newRow("today, e-mail task")
            << u"gmail"_s << ListFilter::today() << QByteArray(R"({"remindAt":"2025-03-12T14:00:00.000Z"})");
    }

    void drop()
    {
        QFETCH(QString, taskId);
        QFETCH(ListFilter, list);
        QFETCH(QByteArray, patch);

        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(viewer(u"owner"_s));
        store.setTasks(fixtureTasks());
        StoreLists::dropTask(store, taskId, list);
        if (patch.isEmpty()) {
            QVERIFY(store.queue().isEmpty());
            QCOMPARE(store.tasks().value(taskId), fixtureTasks().value(taskId));
            return;
        }
        QCOMPARE(store.queue().size(), 1);
        QCOMPARE(store.queue().first().id, taskId);
        QCOMPARE(JsonCodec::serialize(JSONValue(store.queue().first().patch).toJson()),
            JsonCodec::serialize(JsonCodec::parse(patch)));
        if (list.kind() == ListFilter::Kind::Today && taskId == u"gmail"_s)
            QVERIFY(!idsOf(StoreLists::listTasks(store, list)).contains(taskId));
        else if (list.kind() != ListFilter::Kind::Completed)
            QVERIFY(idsOf(StoreLists::listTasks(store, list)).contains(taskId));
    }

    void dropCompletesRepeatingTaskForward()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(viewer(u"owner"_s));
        store.setTasks(fixtureTasks());
        StoreLists::dropTask(store, u"repeat-due-today"_s, ListFilter::completed());
        const TaskItem task = store.tasks().value(u"repeat-due-today"_s);
        QCOMPARE(task.status, TaskStatus::Open);
        QCOMPARE(task.dueDate, std::optional<QString>(u"2025-03-19"_s));
        QCOMPARE(store.queue().size(), 1);
    }

    void dropUnknownTask()
    {
        QVERIFY(dropOnList(nullptr, ListFilter::repeating()).rule);
        QCOMPARE(dropOnList(nullptr, ListFilter::reading()).action, ListDrop::Action::Patch);
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(viewer(u"owner"_s));
        StoreLists::dropTask(store, u"missing"_s, ListFilter::work());
        StoreLists::dropTask(store, u"missing"_s, ListFilter::repeating());
        QVERIFY(store.queue().isEmpty());
        QVERIFY(store.tasks().isEmpty());
    }

    void quickDates_data()
    {
        QTest::addColumn<QString>("now"); // Paris wall time
        QTest::addColumn<QuickDate>("date");
        QTest::addColumn<QString>("expected");

        QTest::newRow("tonight before 19")
            << u"2025-03-12 18:59:00"_s << QuickDate(QuickDate::Case::Tonight) << u"2025-03-12 19:00:00"_s;
        QTest::newRow("tonight at 19 sharp")
            << u"2025-03-12 19:00:00"_s << QuickDate(QuickDate::Case::Tonight) << u"2025-03-13 19:00:00"_s;
        QTest::newRow("later today crosses midnight")
            << u"2025-03-12 22:00:00"_s << QuickDate(QuickDate::Case::LaterToday) << u"2025-03-13 01:00:00"_s;
        QTest::newRow("tomorrow morning")
            << u"2025-03-12 23:30:00"_s << QuickDate(QuickDate::Case::TomorrowMorning) << u"2025-03-13 09:00:00"_s;
        QTest::newRow("next week on a Monday")
            << u"2025-03-10 08:00:00"_s << QuickDate(QuickDate::Case::NextWeek) << u"2025-03-17 09:00:00"_s;
        QTest::newRow("next Monday on a Monday")
            << u"2025-03-10 08:00:00"_s << QuickDate(QuickDate::Case::NextMonday) << u"2025-03-17 12:00:00"_s;
        QTest::newRow("next Monday on a Sunday")
            << u"2025-03-16 23:00:00"_s << QuickDate(QuickDate::Case::NextMonday) << u"2025-03-17 12:00:00"_s;
        QTest::newRow("today at noon, evening")
            << u"2025-03-12 21:00:00"_s << QuickDate(QuickDate::Case::Today) << u"2025-03-12 12:00:00"_s;
        QTest::newRow("tomorrow") << u"2025-03-12 09:00:00"_s << QuickDate(QuickDate::Case::Tomorrow)
                                  << u"2025-03-13 12:00:00"_s;
        QTest::newRow("end of week on Friday evening")
            << u"2025-03-14 20:00:00"_s << QuickDate(QuickDate::Case::EndOfWeek) << u"2025-03-14 12:00:00"_s;
        QTest::newRow("end of week on Saturday")
            << u"2025-03-15 10:00:00"_s << QuickDate(QuickDate::Case::EndOfWeek) << u"2025-03-21 12:00:00"_s;
        QTest::newRow("end of week on Thursday")
            << u"2025-03-13 10:00:00"_s << QuickDate(QuickDate::Case::EndOfWeek) << u"2025-03-14 12:00:00"_s;
        // The clocks go forward on 30 March: 24 hours after 20:00 is 21:00 the next evening.
        QTest::newRow("tomorrow morning over the clock change")
            << u"2025-03-29 23:30:00"_s << QuickDate(QuickDate::Case::TomorrowMorning) << u"2025-03-31 09:00:00"_s;
        QTest::newRow("tonight over the clock change")
            << u"2025-03-29 20:00:00"_s << QuickDate(QuickDate::Case::Tonight) << u"2025-03-30 19:00:00"_s;
    }

    void quickDates()
    {
        QFETCH(QString, now);
        QFETCH(QuickDate, date);
        QFETCH(QString, expected);
        m_pin.setNow(paris_(now));
        QCOMPARE(date.date(), paris_(expected));
    }

    void quickDatePresets()
    {
        using C = QuickDate::Case;
        QCOMPARE(QuickDate::reminderPresets(),
            (QList<QuickDate>{C::LaterToday, C::Tonight, C::TomorrowMorning, C::NextWeek}));
        QCOMPARE(QuickDate::deadlinePresets(), (QList<QuickDate>{C::Today, C::Tomorrow, C::EndOfWeek, C::NextMonday}));
        QStringList labels;
        for (const QuickDate& date : QuickDate::reminderPresets() + QuickDate::deadlinePresets())
            labels.append(date.label());
        QCOMPARE(labels,
            (QStringList{u"In 3 hours"_s, u"Tonight (7 PM)"_s, u"Tomorrow morning (9 AM)"_s, u"Next Monday (9 AM)"_s,
                u"Today"_s, u"Tomorrow"_s, u"This Friday"_s, u"Next Monday"_s}));
    }

    void calendarSteps()
    {
        // 30 March 2025, 02:00 does not exist in Paris: the next existing time is taken.
        const QDateTime sunday = paris_(u"2025-03-30 10:00:00"_s);
        QCOMPARE(QuickDates::atHour(sunday, 2, paris), paris_(u"2025-03-30 03:00:00"_s));
        QCOMPARE(QuickDates::weekday(sunday, paris), 1);
        QCOMPARE(QuickDates::nextWeekday(1, paris, sunday), paris_(u"2025-04-06 00:00:00"_s));
        QCOMPARE(QuickDates::nextWeekday(8, paris, sunday), sunday);
        QCOMPARE(QuickDates::nextWeekday(7, paris, paris_(u"2025-03-28 23:59:59"_s)), paris_(u"2025-03-29 00:00:00"_s));
    }
};

QTEST_GUILESS_MAIN(ListsTest)
#include "liststest.moc"
