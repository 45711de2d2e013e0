// test-labels: unit
#include "model/environment.h"
#include "model/isodates.h"
#include "store/duerule.h"
#include "storetesting.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// Rows below are written around this minute: it falls on a Friday, with Paris one hour ahead of
// UTC, so a reminder given in UTC and a deadline given as a local day can be checked against the
// same clock.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);

// Tasks from [{"id", ...overrides}].
QHash<QString, TaskItem> makeTasks(const QByteArray& list)
{
    // A hash keeps no order of its own, so any order seen in a result comes from the store's
    // sorting and not from the order of the JSON rows.
    QHash<QString, TaskItem> tasks;
    for (const Json& overrides : JsonCodec::parse(list)) {
        Json json = Json::parse(R"({"ownerId": "u-0", "title": "Task", "notes": "", "status": "open",
            "bucket": "inbox", "important": false, "source": "manual", "sortKey": "m",
            "createdAt": "2025-03-01T08:00:00.000Z", "updatedAt": "2025-03-01T08:00:00.000Z"})");
        // The patch is laid over the defaults key by key: a row names just the fields it cares
        // about, and a null in it would remove the default instead of storing null.
        json.merge_patch(overrides);
        const TaskItem task = TaskItem::fromJson(json);
        // Tasks are keyed by id, so of two rows with the same id the later one stays.
        tasks.insert(task.id, task);
    }
    return tasks;
}

// Notifications from [{"id", "taskId", "createdAt", "readAt"?}].
QHash<QString, AppNotification> makeNotifications(const QByteArray& list)
{
    QHash<QString, AppNotification> notifications;
    // Taken by value because the loop fills in further fields before decoding.
    for (Json json : JsonCodec::parse(list)) {
        // These three are set after parsing, so they overwrite whatever a row gives for them; the
        // inbox rows vary just the task, the time and the read mark.
        json["kind"] = "mention";
        json["actorId"] = "u-2";
        json["body"] = "@Ada look";
        const AppNotification notification = AppNotification::fromJson(json);
        notifications.insert(notification.id, notification);
    }
    return notifications;
}

// An assistant works for "u-0".
Me userIn(const QString& role)
{
    // An owner gets no owner id, while any other role is tied to "u-0", the default owner in
    // makeTasks.
    return userWithRole(role, role == u"owner"_s ? std::nullopt : std::optional(u"u-0"_s));
}

// Works on any list whose elements have an id. The ids keep the list's order, so comparing the
// result checks order as well as content.
template <typename List> QStringList idsOf(const List& list)
{
    QStringList ids;
    for (const auto& element : list)
        ids.append(element.id);
    return ids;
}

} // namespace

// Checks the lists a store derives from its records: the inbox, the due tasks with their tally,
// and the assistants, plus the signals that announce them. Each test builds a container, effects
// and a store of its own, feeds the store through its setters, ticks or a merged page, and
// compares the getters with a table row. Time and zone come from an Environment pin, so the
// machine's clock and zone do not decide a result. Tests that move time hold a second pin and must
// call tick() after moving it, since the store's lists follow its own minute clock.
class InboxTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

private Q_SLOTS:
    // Runs before the other tests and points the standard paths at test locations, so that no
    // store made here uses the real user's folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void inbox_data()
    {
        QTest::addColumn<QByteArray>("notifications");
        QTest::addColumn<QStringList>("inbox");
        QTest::addColumn<int>("unread");

        // n-3 is dropped because "t-gone" is not among the tasks. The rest run from 12 to 10
        // March: n-2, n-4, n-1. n-4 has been read, which leaves two unread.
        QTest::newRow("newest first, only about tasks the store holds")
            << QByteArray(R"([{"id": "n-1", "taskId": "t-1", "createdAt": "2025-03-10T08:00:00.000Z"},
                   {"id": "n-2", "taskId": "t-1", "createdAt": "2025-03-12T08:00:00.000Z"},
                   {"id": "n-3", "taskId": "t-gone", "createdAt": "2025-03-13T08:00:00.000Z"},
                   {"id": "n-4", "taskId": "t-2", "createdAt": "2025-03-11T08:00:00.000Z",
                    "readAt": "2025-03-11T09:00:00.000Z"}])")
            << QStringList{u"n-2"_s, u"n-4"_s, u"n-1"_s} << 2;
        // As text 'T09' comes after 'T08', and 'Z' after '.', which gives n-3, n-2, n-1 from the
        // newest down. As instants the order would be reversed: n-3 is 04:00 UTC, and n-1 is half
        // a second later than n-2.
        QTest::newRow("ordered as text, not as instants")
            << QByteArray(R"([{"id": "n-1", "taskId": "t-1", "createdAt": "2025-03-10T08:00:00.500Z"},
                   {"id": "n-2", "taskId": "t-1", "createdAt": "2025-03-10T08:00:00Z"},
                   {"id": "n-3", "taskId": "t-2", "createdAt": "2025-03-10T09:00:00+05:00"}])")
            << QStringList{u"n-3"_s, u"n-2"_s, u"n-1"_s} << 3;
        // The notification is unread, yet the count is 0: the unread count leaves out the same
        // notifications as the list does.
        QTest::newRow("every notification about a missing task")
            << QByteArray(R"([{"id": "n-1", "taskId": "t-9", "createdAt": "2025-03-10T08:00:00.000Z"}])")
            << QStringList() << 0;
    }

    void inbox()
    {
        QFETCH(QByteArray, notifications);
        QFETCH(QStringList, inbox);
        QFETCH(int, unread);

        Container container;
        Effects effects;
        Store store(effects.options());
        // Just these two tasks are held, so a row that names another task id tests the filter.
        store.setTasks(makeTasks(R"([{"id": "t-1"}, {"id": "t-2"}])"));
        store.setNotifications(makeNotifications(notifications));

        QCOMPARE(idsOf(store.inbox()), inbox);
        QCOMPARE(store.unreadCount(), unread);
        // Views read through the meta-object, so the properties are checked beside the C++ getters
        // they have to agree with.
        QCOMPARE(store.property("inbox").toList().size(), inbox.size());
        QCOMPARE(store.property("unreadCount").toInt(), unread);
    }

    // Due at the minute clock 2025-03-14 10:30 in Paris (09:30 UTC), ordered by reminder, else deadline.
    void dueItems_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QDateTime>("clock");
        QTest::addColumn<QByteArray>("tasks");
        QTest::addColumn<QStringList>("due");

        const QDateTime clock = pinnedNow;
        // The comparison includes the clock's own minute: 09:30 is due and 09:31 is not. "plain"
        // has no fraction of a second and must still be read; at 09:00 it comes first.
        QTest::newRow("a reminder at the clock is due, a minute later is not")
            << u"owner"_s << clock << QByteArray(R"([{"id": "now", "remindAt": "2025-03-14T09:30:00.000Z"},
                   {"id": "later", "remindAt": "2025-03-14T09:31:00.000Z"},
                   {"id": "plain", "remindAt": "2025-03-14T09:00:00Z"}])")
            << QStringList{u"plain"_s, u"now"_s};
        QTest::newRow("a deadline of today or before is due, tomorrow's is not")
            << u"owner"_s << clock
            << QByteArray(R"([{"id": "today", "dueDate": "2025-03-14"}, {"id": "past", "dueDate": "2025-03-10"},
                   {"id": "tomorrow", "dueDate": "2025-03-15"}])")
            << QStringList{u"past"_s, u"today"_s};
        // Either date is enough. The deadline of 20 March is still ahead, but the reminder passed
        // at 08:00 UTC.
        QTest::newRow("a passed reminder makes a later deadline due")
            << u"owner"_s << clock
            << QByteArray(R"([{"id": "reminded", "remindAt": "2025-03-14T08:00:00.000Z", "dueDate": "2025-03-20"}])")
            << QStringList{u"reminded"_s};
        // "x" sorts by its reminder of 14 March, not by its deadline of 1 March, so it follows "y"
        // and "z". "evening" is due through today's deadline although its reminder is still to
        // come, and that reminder still places it last. "noon" has no reminder; its deadline must
        // sort between 09:00 and 18:00 UTC of the day.
        QTest::newRow("the reminder orders a task even when its deadline lies earlier")
            << u"owner"_s << clock
            << QByteArray(R"([{"id": "x", "remindAt": "2025-03-14T09:00:00.000Z", "dueDate": "2025-03-01"},
                   {"id": "y", "dueDate": "2025-03-05"},
                   {"id": "z", "remindAt": "2025-03-13T07:00:00.000Z"},
                   {"id": "evening", "remindAt": "2025-03-14T18:00:00.000Z", "dueDate": "2025-03-14"},
                   {"id": "noon", "dueDate": "2025-03-14"}])")
            << QStringList{u"y"_s, u"z"_s, u"x"_s, u"noon"_s, u"evening"_s};
        // Both reminders have passed, so the status alone decides. A change that treated canceled
        // like done would empty this list.
        QTest::newRow("done tasks never, canceled tasks still")
            << u"owner"_s << clock
            << QByteArray(R"([{"id": "done", "status": "done", "remindAt": "2025-03-14T08:00:00.000Z"},
                   {"id": "canceled", "status": "canceled", "remindAt": "2025-03-14T08:00:00.000Z"}])")
            << QStringList{u"canceled"_s};
        // The signed-in user's tasks are those assigned to "u-1". "bea" has the earliest deadline,
        // so a missing filter would show at the head of the list.
        QTest::newRow("the owner: own and unassigned tasks, not an assistant's")
            << u"owner"_s << clock << QByteArray(R"([{"id": "mine", "assigneeId": "u-1", "dueDate": "2025-03-13"},
                   {"id": "nobody", "dueDate": "2025-03-12"},
                   {"id": "bea", "assigneeId": "u-2", "dueDate": "2025-03-11"}])")
            << QStringList{u"nobody"_s, u"mine"_s};
        // Same tasks and same result as for the owner: the role does not widen or narrow the list.
        QTest::newRow("an assistant alike")
            << u"assistant"_s << clock << QByteArray(R"([{"id": "mine", "assigneeId": "u-1", "dueDate": "2025-03-13"},
                   {"id": "nobody", "dueDate": "2025-03-12"},
                   {"id": "bea", "assigneeId": "u-2", "dueDate": "2025-03-11"}])")
            << QStringList{u"nobody"_s, u"mine"_s};
        // The empty user keeps the test from calling setMe, so "u-1" matches nobody and its task
        // stays out.
        QTest::newRow("signed out: only unassigned tasks")
            << QString() << clock << QByteArray(R"([{"id": "assigned", "assigneeId": "u-1", "dueDate": "2025-03-13"},
                   {"id": "nobody", "dueDate": "2025-03-12"}])")
            << QStringList{u"nobody"_s};
        // A date that cannot be read must not hide the other one: "bad reminder" is due by its
        // deadline. "bad both" has no usable date left and is not due.
        QTest::newRow("unreadable dates count as absent")
            << u"owner"_s << clock
            << QByteArray(R"([{"id": "bad reminder", "remindAt": "soon", "dueDate": "2025-03-14"},
                   {"id": "bad both", "remindAt": "yesterday", "dueDate": "next week"}])")
            << QStringList{u"bad reminder"_s};
        // 23:30 UTC on Friday is already 00:30 on Saturday 15 March in Paris. Comparing with the
        // UTC day would leave "saturday" out.
        QTest::newRow("the clock's day is the user's day")
            << u"owner"_s << QDateTime(QDate(2025, 3, 14), QTime(23, 30), Qt::UTC)
            << QByteArray(R"([{"id": "saturday", "dueDate": "2025-03-15"}, {"id": "sunday", "dueDate": "2025-03-16"}])")
            << QStringList{u"saturday"_s};
    }

    void dueItems()
    {
        QFETCH(QString, user);
        QFETCH(QDateTime, clock);
        QFETCH(QByteArray, tasks);
        QFETCH(QStringList, due);

        Container container;
        Effects effects;
        Store store(effects.options());
        if (!user.isEmpty())
            store.setMe(userIn(user));
        // Sets the minute clock directly, so a row can use another time than the one pinned for
        // the class.
        store.setClock(clock);
        store.setTasks(makeTasks(tasks));

        QCOMPARE(idsOf(store.dueItems()), due);
        QCOMPARE(store.property("dueItems").toList().size(), due.size());
        // The bell counts without making the list: the two must agree.
        QCOMPARE(dueCount(store), due.size());
    }

    // The due list follows the minute clock, not the wall clock.
    void dueItems_followTheMinuteClock()
    {
        Container container;
        Effects effects;
        // The pin has to exist before the store, so that the store's clock starts at 09:30. The
        // first tick below relies on it: with another starting minute that tick would change the
        // clock and raise a signal.
        Environment::Pin at(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5), Qt::UTC), QTimeZone("Europe/Paris"));
        Store store(effects.options());
        store.setTasks(makeTasks(R"([{"id": "t-1", "remindAt": "2025-03-14T09:30:30.000Z"}])"));
        // Attached after setTasks, which raises this signal too; the counts below are for the
        // ticks alone.
        QSignalSpy dueSpy(&store, &Store::dueItemsChanged);

        // The wall clock is now past the reminder at 09:30:30, but the minute clock still stands
        // at 09:30:00, so the tick changes nothing and announces nothing.
        at.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 40), Qt::UTC));
        store.tick();
        QVERIFY(store.dueItems().isEmpty());
        QCOMPARE(dueSpy.size(), 0);

        // The minute clock moves to 09:31, which is past 09:30:30: the task turns due and the
        // change is announced once.
        at.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 31, 2), Qt::UTC));
        store.tick();
        QCOMPARE(idsOf(store.dueItems()), QStringList{u"t-1"_s});
        QCOMPARE(dueSpy.size(), 1);
    }

    // The bell's tally follows writes, ticks and replacements and always equals the due list.
    // Due at 10:30 in Paris: "reminded" and "deadline"; "later" turns due at 10:45.
    void dueTallyFollowsTheStore_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("due");
        QTest::addColumn<QDateTime>("tick");
        QTest::addColumn<bool>("countedBeforeTick");
        QTest::addColumn<int>("dueAfterTick");

        // An invalid time means the row has no tick; its last column is then not read.
        const QDateTime none;
        // One minute past the reminder of "later" at 09:45 UTC.
        const QDateTime quarterTo = QDateTime(QDate(2025, 3, 14), QTime(9, 46), Qt::UTC);
        // Already 00:30 on 15 March in Paris, so the tick changes the user's day as well as the
        // time.
        const QDateTime nextDay = QDateTime(QDate(2025, 3, 14), QTime(23, 30), Qt::UTC);
        QTest::newRow("a write makes a task due") << u"deadline today"_s << 3 << none << true << 0;
        QTest::newRow("a write makes a task not due") << u"complete"_s << 1 << none << true << 0;
        QTest::newRow("reassigned away") << u"reassign away"_s << 1 << none << true << 0;
        QTest::newRow("reassigned to the user") << u"reassign here"_s << 3 << none << true << 0;
        QTest::newRow("deleted") << u"delete"_s << 1 << none << true << 0;
        QTest::newRow("added") << u"add"_s << 3 << none << true << 0;
        // The total stays 2 although the tasks behind it change: "tomorrow" comes in and
        // "deadline" goes out, beside "reminded".
        QTest::newRow("a page merged") << u"page"_s << 2 << none << true << 0;
        QTest::newRow("the collection replaced") << u"replace"_s << 1 << none << true << 0;
        // For "u-2" the task "bea" counts too, beside the two unassigned ones.
        QTest::newRow("another user") << u"other user"_s << 3 << none << true << 0;
        // In Pago Pago, eleven hours behind UTC, it is still 22:30 on 13 March. The deadline of
        // the 14th is no longer due and just "reminded" is left.
        QTest::newRow("another zone") << u"zone"_s << 1 << none << true << 0;
        QTest::newRow("a tick crosses a reminder") << u"nothing"_s << 2 << quarterTo << true << 3;
        // The move to 09:40 takes "reminded" out and leaves "deadline". At 09:46 both "reminded"
        // and "later" have been crossed, which makes 3.
        QTest::newRow("a reminder moved later, then crossed") << u"remind later"_s << 1 << quarterTo << true << 3;
        // The same steps without a count between them, so the tally meets the write and the tick
        // together. Counting "reminded" once for each would give 4. The second column is not
        // checked in such a row.
        QTest::newRow("a reminder moved later and crossed, counted once")
            << u"remind later"_s << 1 << quarterTo << false << 3;
        // At 09:46 "plain", given a reminder at 09:40 by the page, joins "reminded" and
        // "tomorrow". "later" must stay out, since the page assigned it to "u-3" before its old
        // reminder was crossed.
        QTest::newRow("a page, then a tick counted with it") << u"page"_s << 2 << quarterTo << false << 3;
        // "later" has passed its reminder and "tomorrow" has reached its day, beside the two
        // already due; "bea" still belongs to someone else.
        QTest::newRow("a tick into the next day") << u"nothing"_s << 2 << nextDay << true << 4;
        // Time can also run backwards: at 08:30 UTC the reminder of 09:00 lies ahead again, and
        // "deadline" alone stays due. A tally that just added what a tick crosses would stay at 2.
        QTest::newRow("a tick back") << u"nothing"_s << 2 << pinnedNow.addSecs(-3600) << true << 1;
    }

    void dueTallyFollowsTheStore()
    {
        QFETCH(QString, write);
        QFETCH(int, due);
        QFETCH(QDateTime, tick);
        QFETCH(bool, countedBeforeTick);
        QFETCH(int, dueAfterTick);

        Container container;
        Effects effects;
        Environment::Pin at(pinnedNow, QTimeZone("Europe/Paris"));
        Store store(effects.options());
        store.setMe(userIn(u"owner"_s));
        const QByteArray stored = R"([{"id": "reminded", "remindAt": "2025-03-14T09:00:00.000Z"},
            {"id": "later", "remindAt": "2025-03-14T09:45:00.000Z"},
            {"id": "tomorrow", "dueDate": "2025-03-15"},
            {"id": "deadline", "dueDate": "2025-03-14"},
            {"id": "plain"},
            {"id": "bea", "assigneeId": "u-2", "dueDate": "2025-03-13"}])";
        store.setTasks(makeTasks(stored));
        // The tally hears of task changes through note(), which carries nothing about the user,
        // the zone or the clock. Changes of those have to be picked up when count() is called with
        // the store.
        DueTally tally;
        connect(&store, &Store::taskRecordsWritten, &store,
            [&tally](const QList<TaskChange>& changes, bool replaced) { tally.note(changes, replaced); });
        // This first count comes before the write on purpose: the rows are to test a tally brought
        // up to date, not one made fresh after the write.
        QCOMPARE(tally.count(store), 2);

        // The returned function runs later, when the temporary strings passed in are gone, so it
        // holds copies of them. The store is held by reference and outlives it.
        const auto edit = [&store](const QString& id, const QString& field, const QString& value) {
            return std::function<void()>([&store, id, field, value] { store.update(id, {{field, value}}); });
        };
        const QHash<QString, std::function<void()>> writes{
            {u"nothing"_s, [] {}},
            {u"deadline today"_s, edit(u"tomorrow"_s, u"dueDate"_s, u"2025-03-14"_s)},
            {u"complete"_s, [&] { store.toggleDone(u"reminded"_s); }},
            {u"reassign away"_s, edit(u"deadline"_s, u"assigneeId"_s, u"u-2"_s)},
            {u"reassign here"_s, edit(u"bea"_s, u"assigneeId"_s, u"u-1"_s)},
            {u"delete"_s, [&] { store.deleteTask(u"deadline"_s); }},
            {u"add"_s,
                [&] {
                    store.addTask(u"New"_s, {{u"dueDate"_s, u"2025-03-01"_s}});
                }},
            {u"remind later"_s, edit(u"reminded"_s, u"remindAt"_s, u"2025-03-14T09:40:00.000Z"_s)},
            {u"page"_s,
                [&] {
                    // One task made due, one due later, one deleted, one taken over by someone else.
                    SyncPage page;
                    // Applied over the stored tasks, these records replace those with the same id:
                    // the new deadline of "tomorrow" has passed, "plain" waits until 09:40,
                    // "deadline" carries a deletion time and "later" goes to "u-3". "reminded" is
                    // not in the page and stays as it was.
                    page.tasks = makeTasks(R"([{"id": "tomorrow", "ownerId": "u-1", "dueDate": "2025-03-10"},
                        {"id": "plain", "ownerId": "u-1", "remindAt": "2025-03-14T09:40:00.000Z"},
                        {"id": "deadline", "ownerId": "u-1", "deletedAt": "2025-03-14T09:00:00.000Z"},
                        {"id": "later", "ownerId": "u-1", "assigneeId": "u-3",
                         "remindAt": "2025-03-14T09:45:00.000Z"}])")
                                     .values();
                    page.cursor = 1;
                    store.applyPage(page);
                }},
            {u"replace"_s, [&] { store.setTasks(makeTasks(R"([{"id": "x", "dueDate": "2025-03-01"}])")); }},
            {u"other user"_s,
                [&] {
                    // Just the id changes and the role stays owner, so the different count comes
                    // from who the tasks are assigned to.
                    Me bea = userIn(u"owner"_s);
                    bea.id = u"u-2"_s;
                    store.setMe(bea);
                }},
            {u"zone"_s, [&] { Environment::setTimeZoneOverride(QTimeZone("Pacific/Pago_Pago")); }},
        };
        // Guards against a mistyped row: value() would return an empty function for an unknown
        // key, and calling that throws.
        QVERIFY(writes.contains(write));
        writes.value(write)();
        // Counting may itself bring the tally up to date, so rows that test a write and a tick
        // taken together must skip this step.
        if (countedBeforeTick) {
            // The store's list is checked first: if it is off, the row's number or the store is in
            // question rather than the tally.
            QCOMPARE(store.dueItems().size(), due);
            QCOMPARE(tally.count(store), due);
        }
        if (tick.isValid()) {
            at.setNow(tick);
            store.tick();
            QCOMPARE(store.dueItems().size(), dueAfterTick);
            QCOMPARE(tally.count(store), dueAfterTick);
        }
    }

    // A tally made ahead of a large collection (read in stretches) counts as the store does, and
    // follows ticks past the reminders it set aside.
    void dueTallyOfManyTasks()
    {
        Container container;
        Effects effects;
        const QTimeZone paris("Europe/Paris");
        Environment::Pin at(pinnedNow, paris);
        Store store(effects.options());
        store.setMe(userIn(u"owner"_s));
        QHash<QString, TaskItem> tasks;
        // The steps 3, 5, 11 and 13 share no factor, so each mix of reminder, deadline, other
        // assignee and done occurs within 2145 tasks. Reminders run from 300 minutes before the
        // pinned time to 696 after it, deadlines from three days before to three days after. Task
        // 3, for example, has a reminder 297 minutes ago and nothing else, so it is due.
        for (int i = 0; i < 30000; ++i) {
            TaskItem task;
            task.id = u"t-%1"_s.arg(i);
            task.ownerId = u"u-1"_s;
            if (i % 3 == 0)
                task.remindAt = formatISOFractional(pinnedNow.addSecs(60 * (i % 997 - 300)));
            if (i % 5 == 0)
                task.dueDate = pinnedNow.addDays(i % 7 - 3).toString(u"yyyy-MM-dd"_s);
            if (i % 11 == 0)
                task.assigneeId = u"u-2"_s;
            if (i % 13 == 0)
                task.status = TaskStatus::Done;
            tasks.insert(task.id, task);
        }
        store.setTasks(tasks);
        // Built from the parts of the store instead of the store itself, and not connected to its
        // writes: after this point just the clock may change.
        DueTally tally = DueTally::of(store.tasks(), store.clock(), store.me(), paris);
        QCOMPARE(tally.count(store), dueCount(store));
        // Without this, two counts of zero would agree and the test would prove nothing.
        QVERIFY(dueCount(store) > 0);
        // Minutes count from the pinned time, not from the step before. The last step is 18:50 in
        // Paris on the same day, so the changes come from reminders alone, and some reminders
        // still lie ahead at the end.
        for (const int minutes : {1, 45, 200, 500}) {
            at.setNow(pinnedNow.addSecs(60 * minutes));
            store.tick();
            QCOMPARE(tally.count(store), dueCount(store));
        }
    }

    void assistants_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QStringList>("names");

        // The role must match exactly, so "Assistant" is left out. Names compare by character
        // value: capitals come before small letters, which puts "Zoe" before "bea", and "É" comes
        // after both.
        QTest::newRow("only the role assistant, by name as text")
            << QByteArray(R"([{"id": "u-2", "name": "bea", "role": "assistant"},
                   {"id": "u-3", "name": "Zoe", "role": "assistant"},
                   {"id": "u-4", "name": "Émile", "role": "assistant"},
                   {"id": "u-5", "name": "Adam", "role": "assistant"},
                   {"id": "u-0", "name": "Owen", "role": "owner"},
                   {"id": "u-6", "name": "Al", "role": "Assistant"},
                   {"id": "u-7", "name": "Ann", "role": "viewer"}])")
            << QStringList{u"Adam"_s, u"Zoe"_s, u"bea"_s, u"Émile"_s};
        // The raw string leaves the escapes to the JSON parser, which joins the first pair into
        // U+1D49C. By code point U+FF21 is smaller and comes first; comparing UTF-16 units would
        // turn this round, since the pair starts with D835, below FF21.
        QTest::newRow("by code point, beyond the basic plane")
            << QByteArray(R"([{"id": "u-2", "name": "\ud835\udc9c", "role": "assistant"},
                   {"id": "u-3", "name": "\uff21", "role": "assistant"}])")
            << QStringList{u"\uff21"_s, u"\U0001D49C"_s};
        QTest::newRow("nobody") << QByteArray(R"([{"id": "u-0", "name": "Owen", "role": "owner"}])") << QStringList();
    }

    void assistants()
    {
        QFETCH(QByteArray, members);
        QFETCH(QStringList, names);

        Container container;
        Effects effects;
        Store store(effects.options());
        QHash<QString, Member> all;
        for (Json json : JsonCodec::parse(members)) {
            // Derived from the id, so the rows need not spell out an address that plays no part in
            // the order.
            json["email"] = json["id"].get<std::string>() + "@example.com";
            const Member member = Member::fromJson(json);
            all.insert(member.id, member);
        }
        store.setMembers(all);

        QStringList found;
        for (const Member& member : store.assistants())
            found.append(member.name);
        // The members went in through a hash, so this order can come from the store alone.
        QCOMPARE(found, names);
        QCOMPARE(store.property("assistants").toList().size(), names.size());
    }

    // Views follow the derived lists through these signals.
    void notifications_data()
    {
        // The three numbers are how often inboxChanged, dueItemsChanged and membersChanged are
        // raised by the one write.
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("inbox");
        QTest::addColumn<int>("due");
        QTest::addColumn<int>("members");

        // Replacing the tasks announces both lists, although both are empty before and after:
        // "t-1" and "t-2" have no dates and there are no notifications. The signals follow a
        // change of what the lists are made from, not a difference in the lists.
        QTest::newRow("tasks") << u"tasks"_s << 1 << 1 << 0;
        // Writing equal content must stay silent, or views would refresh for nothing.
        QTest::newRow("the same tasks") << u"same tasks"_s << 0 << 0 << 0;
        QTest::newRow("notifications") << u"notifications"_s << 1 << 0 << 0;
        // Who is signed in decides which assigned tasks are due, but not what the inbox holds.
        QTest::newRow("the user") << u"me"_s << 0 << 1 << 0;
        QTest::newRow("the clock") << u"clock"_s << 0 << 1 << 0;
        QTest::newRow("the same clock") << u"same clock"_s << 0 << 0 << 0;
        QTest::newRow("members") << u"members"_s << 0 << 0 << 1;
    }

    void notifications()
    {
        QFETCH(QString, write);
        QFETCH(int, inbox);
        QFETCH(int, due);
        QFETCH(int, members);

        Container container;
        Effects effects;
        Store store(effects.options());
        const auto tasks = makeTasks(R"([{"id": "t-1"}])");
        // Set before the spies are attached, so that this first write is not counted.
        store.setTasks(tasks);
        QSignalSpy inboxSpy(&store, &Store::inboxChanged);
        QSignalSpy dueSpy(&store, &Store::dueItemsChanged);
        QSignalSpy clockSpy(&store, &Store::clockChanged);
        QSignalSpy membersSpy(&store, &Store::membersChanged);

        const QHash<QString, std::function<void()>> writes{
            {u"tasks"_s, [&] { store.setTasks(makeTasks(R"([{"id": "t-2"}])")); }},
            {u"same tasks"_s, [&] { store.setTasks(tasks); }},
            {u"notifications"_s,
                [&] {
                    store.setNotifications(makeNotifications(
                        R"([{"id": "n-1", "taskId": "t-1", "createdAt": "2025-03-10T08:00:00.000Z"}])"));
                }},
            {u"me"_s, [&] { store.setMe(userIn(u"owner"_s)); }},
            {u"clock"_s, [&] { store.setClock(pinnedNow.addSecs(60)); }},
            {u"same clock"_s, [&] { store.setClock(store.clock()); }},
            {u"members"_s,
                [&] {
                    store.setMembers({{u"u-2"_s, Member{u"u-2"_s, {}, u"Bea"_s, u"assistant"_s}}});
                }},
        };
        QVERIFY(writes.contains(write));
        writes.value(write)();

        QCOMPARE(inboxSpy.size(), inbox);
        QCOMPARE(dueSpy.size(), due);
        QCOMPARE(membersSpy.size(), members);
        // Matches both clock rows. There clockChanged is expected as often as dueItemsChanged:
        // once for a new minute, not at all for the same one.
        if (write.endsWith(u"clock"_s))
            QCOMPARE(clockSpy.size(), due);
    }
};

// Runs the tests with a core application and no display. The class is declared in a source file,
// so its generated meta-object code has to be included here.
QTEST_GUILESS_MAIN(InboxTest)
#include "inboxtest.moc"
