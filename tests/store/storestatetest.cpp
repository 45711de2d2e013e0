// test-labels: unit
#include "model/environment.h"
#include "store/snapshot.h"
#include "storetesting.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// Starts from the fixture and sets the status itself, so the tests that toggle or compare tasks do
// not depend on the status in that file. Two calls with the same arguments give equal tasks, which
// the "same" rows rely on.
TaskItem makeTask(const QString& id, const QString& title)
{
    TaskItem task = TaskItem::fromJson(fixture(u"task-minimal.json"_s));
    task.id = id;
    task.title = title;
    task.status = TaskStatus::Open;
    return task;
}

// The name can differ while the id stays, which lets a test change the user without changing who
// is signed in.
Me makeMe(const QString& id, const QString& name = u"Ada"_s)
{
    Me me;
    me.id = id;
    me.email = id + u"@example.com"_s;
    me.name = name;
    me.role = u"owner"_s;
    me.timezone = u"Europe/Paris"_s;
    return me;
}

// Belongs to task t-1, the same id that the filled comment caches use as their key.
Comment makeComment(const QString& id)
{
    Comment comment;
    comment.id = id;
    comment.taskId = u"t-1"_s;
    comment.authorId = u"u-1"_s;
    comment.body = u"Looks good"_s;
    comment.createdAt = u"2025-03-14T09:00:00.000Z"_s;
    return comment;
}

// readAt is left unset, so the notification counts as unread until a test sets it.
AppNotification makeNotification(const QString& id)
{
    AppNotification notification;
    notification.id = id;
    notification.kind = AppNotification::Kind::Comment;
    notification.taskId = u"t-1"_s;
    notification.actorId = u"u-2"_s;
    notification.body = u"Done?"_s;
    notification.createdAt = u"2025-03-14T09:00:00.000Z"_s;
    return notification;
}

Member makeMember(const QString& id)
{
    Member member;
    member.id = id;
    member.email = id + u"@example.com"_s;
    member.name = u"Bo"_s;
    member.role = u"assistant"_s;
    return member;
}

Connection makeConnection(const QString& id)
{
    Connection connection;
    connection.id = id;
    connection.account = u"ada@example.com"_s;
    return connection;
}

// The 15 seconds matter to the tick rows: 45 more seconds reach exactly 09:31:00, while 30 more
// stay within the same minute.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);

} // namespace

// Checks the store's state without a server: which writes signal and which caches they drop, when
// the clock moves, and when side effects and snapshot writes run. Most tests set the state
// directly through the setters and then look at spies, caches or counters. The timing tests pass
// short or very long waits to the store and let the event loop run. The pinned clock is shared by
// all tests, so one that moves it has to put it back.
class StoreStateTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

    // A store holding one of everything, with every cache filled.
    void populate(Store& store)
    {
        // The values set here are the ones the "same" rows of writes() set again, so a change on
        // one side needs the same change on the other. The phase, the online state and the
        // available connections keep their defaults, and those rows use the defaults.
        store.setMe(makeMe(u"u-1"_s));
        store.setTasks({{u"t-1"_s, makeTask(u"t-1"_s, u"Call the bank"_s)}});
        store.setComments({{u"c-1"_s, makeComment(u"c-1"_s)}});
        store.setMembers({{u"u-2"_s, makeMember(u"u-2"_s)}});
        store.setNotifications({{u"n-1"_s, makeNotification(u"n-1"_s)}});
        store.setConnections({makeConnection(u"k-1"_s)});
        store.setLastSyncedAt(pinnedNow);
        store.setCursor(7);
        store.setQueue({Mutation{u"task"_s, u"t-1"_s, u"delete"_s, {}}});
        // Comes last because the setters above empty caches; filled any earlier, some would
        // already be gone before the write under test.
        fillCaches(store);
    }

    // Puts something into each of the four caches. The contents are not checked; what counts is
    // whether they are still there after a write.
    static void fillCaches(Store& store)
    {
        store.listCache().insert(u"all"_s, {makeTask(u"t-1"_s, u"Call the bank"_s)});
        store.commentCountsCache() = QHash<QString, qint64>{{u"t-1"_s, 1}};
        store.firstCommentCache() = QHash<QString, Comment>{{u"t-1"_s, makeComment(u"c-1"_s)}};
        store.unreadTasksCache() = QSet<QString>{u"t-1"_s};
    }

    // Names the caches that a write has dropped. The list cache counts as dropped when it is
    // empty, the other three when they hold no value. The names come in a fixed order, and the
    // expected lists in the data rows must follow it, since lists are compared in order.
    static QStringList emptiedCaches(Store& store)
    {
        QStringList emptied;
        if (store.listCache().isEmpty())
            emptied << u"list"_s;
        if (!store.commentCountsCache())
            emptied << u"commentCounts"_s;
        if (!store.firstCommentCache())
            emptied << u"firstComment"_s;
        if (!store.unreadTasksCache())
            emptied << u"unreadTasks"_s;
        return emptied;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void freshStore()
    {
        Container container;
        // Built without options and not started, so these are the values a view sees before
        // start() has run.
        Store store;
        QCOMPARE(store.phase(), Store::Phase::Loading);
        QVERIFY(store.online());
        QVERIFY(store.inForeground());
        QCOMPARE(store.cursor(), 0);
        QVERIFY(store.queue().isEmpty());
        QVERIFY(!store.me());
        QVERIFY(store.tasks().isEmpty());
        QVERIFY(!store.lastSyncedAt());
        QVERIFY(!store.lastSideEffectsKey());
        QVERIFY(!store.isSyncing());
        // The clock is already set from the pinned environment, without a first tick.
        QCOMPARE(store.clock(), pinnedNow);
        QVERIFY(!store.connectionsAvailable().gmail && !store.connectionsAvailable().slack);
    }

    // Each write notifies only on a real change, while its caches go on every write.
    void writes_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<bool>("notifies");
        QTest::addColumn<QStringList>("emptied");

        const QStringList none;
        const QStringList list{u"list"_s};
        // In the order in which emptiedCaches() adds the names.
        const QStringList tasks{u"list"_s, u"unreadTasks"_s};
        const QStringList comments{u"commentCounts"_s, u"firstComment"_s};
        const QStringList unread{u"unreadTasks"_s};

        QTest::newRow("phase, same") << u"phase same"_s << QByteArray("phaseChanged") << false << none;
        QTest::newRow("phase, changed") << u"phase changed"_s << QByteArray("phaseChanged") << true << none;
        // Setting an equal user sends no signal, yet the list cache still goes.
        QTest::newRow("me, same user") << u"me same"_s << QByteArray("meChanged") << false << list;
        QTest::newRow("me, other user") << u"me changed"_s << QByteArray("meChanged") << true << list;
        QTest::newRow("me, none") << u"me none"_s << QByteArray("meChanged") << true << list;
        QTest::newRow("tasks, equal map") << u"tasks same"_s << QByteArray("tasksChanged") << false << tasks;
        QTest::newRow("tasks, changed") << u"tasks changed"_s << QByteArray("tasksChanged") << true << tasks;
        QTest::newRow("comments, equal map")
            << u"comments same"_s << QByteArray("commentsChanged") << false << comments;
        QTest::newRow("comments, changed")
            << u"comments changed"_s << QByteArray("commentsChanged") << true << comments;
        QTest::newRow("members, equal map") << u"members same"_s << QByteArray("membersChanged") << false << none;
        QTest::newRow("members, changed") << u"members changed"_s << QByteArray("membersChanged") << true << none;
        QTest::newRow("notifications, equal map")
            << u"notifications same"_s << QByteArray("notificationsChanged") << false << unread;
        QTest::newRow("notifications, changed")
            << u"notifications changed"_s << QByteArray("notificationsChanged") << true << unread;
        // modifyNotification changes the entry in place through a callback.
        QTest::newRow("notification modified in place")
            << u"notification read"_s << QByteArray("notificationsChanged") << true << unread;
        // The callback changes nothing and the signal still comes, because a change in place is
        // announced without comparing the entry before and after.
        QTest::newRow("notification in place, no change")
            << u"notification untouched"_s << QByteArray("notificationsChanged") << true << unread;
        QTest::newRow("online, same") << u"online same"_s << QByteArray("onlineChanged") << false << none;
        QTest::newRow("online, changed") << u"online changed"_s << QByteArray("onlineChanged") << true << none;
        QTest::newRow("connections, same")
            << u"connections same"_s << QByteArray("connectionsChanged") << false << none;
        QTest::newRow("connections, changed")
            << u"connections changed"_s << QByteArray("connectionsChanged") << true << none;
        // Unlike the other setters, this one signals even when the value is equal, so a listener
        // cannot take the signal as proof of a change.
        QTest::newRow("connectionsAvailable, same value")
            << u"available same"_s << QByteArray("connectionsAvailableChanged") << true << none;
        QTest::newRow("connectionsAvailable, changed")
            << u"available changed"_s << QByteArray("connectionsAvailableChanged") << true << none;
        QTest::newRow("lastSyncedAt, same") << u"synced same"_s << QByteArray("lastSyncedAtChanged") << false << none;
        QTest::newRow("lastSyncedAt, changed")
            << u"synced changed"_s << QByteArray("lastSyncedAtChanged") << true << none;
        QTest::newRow("cursor, same") << u"cursor same"_s << QByteArray("cursorChanged") << false << none;
        QTest::newRow("cursor, changed") << u"cursor changed"_s << QByteArray("cursorChanged") << true << none;
        QTest::newRow("queue, same") << u"queue same"_s << QByteArray("queueChanged") << false << none;
        QTest::newRow("queue, changed") << u"queue changed"_s << QByteArray("queueChanged") << true << none;
        QTest::newRow("clock, same") << u"clock same"_s << QByteArray("clockChanged") << false << none;
        QTest::newRow("clock, changed") << u"clock changed"_s << QByteArray("clockChanged") << true << none;
    }

    void writes()
    {
        QFETCH(QString, write);
        QFETCH(QByteArray, signal);
        QFETCH(bool, notifies);
        QFETCH(QStringList, emptied);

        Container container;
        Store store;
        populate(store);
        // The string form of QSignalSpy expects what the SIGNAL macro produces, which is the
        // signature with a leading 2, for example "2phaseChanged()". Building it by hand lets the
        // data row name the signal.
        QSignalSpy spy(&store, QByteArray("2" + signal + "()").constData());
        // A misspelled signal name makes the spy invalid. Without this check, the rows that expect
        // no signal would pass for the wrong reason.
        QVERIFY(spy.isValid());

        // Maps each name in the data table to its write. The lambdas refer to the local store, so
        // they have to run within this test.
        const QHash<QString, std::function<void()>> writes{
            {u"phase same"_s, [&] { store.setPhase(Store::Phase::Loading); }},
            {u"phase changed"_s, [&] { store.setPhase(Store::Phase::Ready); }},
            {u"me same"_s, [&] { store.setMe(makeMe(u"u-1"_s)); }},
            {u"me changed"_s, [&] { store.setMe(makeMe(u"u-1"_s, u"Ada L."_s)); }},
            {u"me none"_s, [&] { store.setMe(std::nullopt); }},
            {u"tasks same"_s,
                [&] {
                    // Builds a new map with equal content, so the setter has to compare values; a
                    // check for the same object would not be enough.
                    store.setTasks({{u"t-1"_s, makeTask(u"t-1"_s, u"Call the bank"_s)}});
                }},
            {u"tasks changed"_s,
                [&] {
                    store.setTasks({{u"t-1"_s, makeTask(u"t-1"_s, u"Call the bank now"_s)}});
                }},
            {u"comments same"_s,
                [&] {
                    store.setComments({{u"c-1"_s, makeComment(u"c-1"_s)}});
                }},
            {u"comments changed"_s, [&] { store.setComments({}); }},
            {u"members same"_s,
                [&] {
                    store.setMembers({{u"u-2"_s, makeMember(u"u-2"_s)}});
                }},
            {u"members changed"_s, [&] { store.setMembers({}); }},
            {u"notifications same"_s,
                [&] {
                    store.setNotifications({{u"n-1"_s, makeNotification(u"n-1"_s)}});
                }},
            {u"notifications changed"_s, [&] { store.setNotifications({}); }},
            {u"notification read"_s,
                [&] {
                    // The callback receives the stored notification by reference, so setting
                    // readAt changes the store's own entry.
                    store.modifyNotification(
                        u"n-1"_s, [](AppNotification& n) { n.readAt = u"2025-03-14T09:31:00.000Z"_s; });
                }},
            {u"notification untouched"_s, [&] { store.modifyNotification(u"n-1"_s, [](AppNotification&) {}); }},
            {u"online same"_s, [&] { store.setOnline(true); }},
            {u"online changed"_s, [&] { store.setOnline(false); }},
            {u"connections same"_s, [&] { store.setConnections({makeConnection(u"k-1"_s)}); }},
            {u"connections changed"_s, [&] { store.setConnections({}); }},
            {u"available same"_s, [&] { store.setConnectionsAvailable({}); }},
            {u"available changed"_s,
                [&] {
                    store.setConnectionsAvailable({true, false});
                }},
            {u"synced same"_s, [&] { store.setLastSyncedAt(pinnedNow); }},
            {u"synced changed"_s, [&] { store.setLastSyncedAt(pinnedNow.addSecs(60)); }},
            {u"cursor same"_s, [&] { store.setCursor(7); }},
            {u"cursor changed"_s, [&] { store.setCursor(8); }},
            {u"queue same"_s,
                [&] {
                    store.setQueue({Mutation{u"task"_s, u"t-1"_s, u"delete"_s, {}}});
                }},
            {u"queue changed"_s, [&] { store.setQueue({}); }},
            {u"clock same"_s, [&] { store.setClock(pinnedNow); }},
            {u"clock changed"_s, [&] { store.setClock(pinnedNow.addSecs(60)); }},
        };
        // Calling the empty function that value() returns for an unknown name would throw, so a
        // row without a matching write is reported by name instead.
        QVERIFY2(writes.contains(write), qPrintable(write));
        writes.value(write)();

        QCOMPARE(spy.size(), notifies ? 1 : 0);
        // The lists are compared whole: a cache dropped without need fails the test just as one
        // that was wrongly kept.
        QCOMPARE(emptiedCaches(store), emptied);
    }

    void tick_data()
    {
        QTest::addColumn<QDateTime>("later");
        QTest::addColumn<bool>("newMinute");

        // 09:30:15 plus 30 seconds is 09:30:45, still the same minute.
        QTest::newRow("same minute") << pinnedNow.addSecs(30) << false;
        // 09:30:15 plus 45 seconds is 09:31:00, the first second of the next minute.
        QTest::newRow("next minute") << pinnedNow.addSecs(45) << true;
        // 11:30:15 has the same minute number as 09:30:15. Comparing just that field would miss
        // the change, and the next row does the same for the date.
        QTest::newRow("whole hours later, same minute field") << pinnedNow.addSecs(2 * 3600) << true;
        QTest::newRow("a day later, same minute field") << pinnedNow.addDays(1) << true;
        // The system clock can also be set back, and the store has to follow it.
        QTest::newRow("earlier minute") << pinnedNow.addSecs(-60) << true;
    }

    void tick()
    {
        QFETCH(QDateTime, later);
        QFETCH(bool, newMinute);

        Container container;
        // Made while the pin still shows pinnedNow, so the store's clock starts there and the tick
        // below is measured from it.
        Store store;
        fillCaches(store);
        QSignalSpy clockSpy(&store, &Store::clockChanged);
        m_pin.setNow(later);
        store.tick();
        // The pin belongs to the whole test class, so it goes back at once, before a failing check
        // can leave the function. The store keeps the time it took in tick().
        m_pin.setNow(pinnedNow);

        // Within the same minute the clock is not moved at all: it stays at 09:30:15 and does not
        // go to 09:30:45. Views that follow it are therefore not woken for nothing.
        QCOMPARE(store.clock(), newMinute ? later : pinnedNow);
        QCOMPARE(clockSpy.size(), newMinute ? 1 : 0);
        // The list cache goes together with the clock, since what a list shows can depend on the
        // time.
        QCOMPARE(store.listCache().isEmpty(), newMinute);
        // The other caches do not follow the clock.
        QVERIFY(store.unreadTasksCache());
    }

    // The side effects run when the tasks or the user's id changed since the last call.
    void sideEffectsKey_data()
    {
        // rearms tells whether the change must lead to another run. Comments, notifications,
        // members and the user's name do not count, while a difference in any task field tried
        // here does.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rearms");

        QTest::newRow("nothing") << u"nothing"_s << false;
        QTest::newRow("a task's notes") << u"notes"_s << true;
        QTest::newRow("a task's update time") << u"updatedAt"_s << true;
        QTest::newRow("a task added") << u"task added"_s << true;
        QTest::newRow("a task removed") << u"task removed"_s << true;
        QTest::newRow("the same tasks in a new map") << u"tasks rebuilt"_s << false;
        QTest::newRow("a comment") << u"comment"_s << false;
        QTest::newRow("a notification") << u"notification"_s << false;
        QTest::newRow("a member") << u"member"_s << false;
        QTest::newRow("the user's name") << u"user name"_s << false;
        QTest::newRow("the user's id") << u"user id"_s << true;
        QTest::newRow("signed out") << u"no user"_s << true;
    }

    void sideEffectsKey()
    {
        QFETCH(QString, change);
        QFETCH(bool, rearms);

        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(makeMe(u"u-1"_s));
        store.setTasks(
            {{u"t-1"_s, makeTask(u"t-1"_s, u"Call the bank"_s)}, {u"t-2"_s, makeTask(u"t-2"_s, u"Pay rent"_s)}});
        // The first run sets the state that later calls are compared with. Waiting for it keeps it
        // from merging with the run under test.
        store.scheduleSideEffects();
        QTRY_COMPARE(effects.widgets->reloads, 1);
        // Kept so the later check can tell whether the second call armed a new job, without
        // waiting for it to run.
        const qint64 job = store.sideEffectsJob();

        // Works on a copy, so the store sees the change when setTasks() is called and not before.
        QHash<QString, TaskItem> tasks = store.tasks().toHash();
        if (change == u"notes"_s) {
            tasks[u"t-1"_s].notes = u"ask for the form"_s;
            store.setTasks(tasks);
        } else if (change == u"updatedAt"_s) {
            tasks[u"t-1"_s].updatedAt = u"2025-03-14T09:31:00.000Z"_s;
            store.setTasks(tasks);
        } else if (change == u"task added"_s) {
            tasks.insert(u"t-3"_s, makeTask(u"t-3"_s, u"Water plants"_s));
            store.setTasks(tasks);
        } else if (change == u"task removed"_s) {
            tasks.remove(u"t-2"_s);
            store.setTasks(tasks);
        } else if (change == u"tasks rebuilt"_s) {
            // Inserts the same two tasks in the other order. The result must count as unchanged,
            // so the comparison may not depend on the order of insertion or on the identity of the
            // map.
            QHash<QString, TaskItem> rebuilt;
            rebuilt.insert(u"t-2"_s, tasks.value(u"t-2"_s));
            rebuilt.insert(u"t-1"_s, tasks.value(u"t-1"_s));
            store.setTasks(rebuilt);
        } else if (change == u"comment"_s) {
            store.setComments({{u"c-1"_s, makeComment(u"c-1"_s)}});
        } else if (change == u"notification"_s) {
            store.setNotifications({{u"n-1"_s, makeNotification(u"n-1"_s)}});
        } else if (change == u"member"_s) {
            store.setMembers({{u"u-2"_s, makeMember(u"u-2"_s)}});
        } else if (change == u"user name"_s) {
            store.setMe(makeMe(u"u-1"_s, u"Ada L."_s));
        } else if (change == u"user id"_s) {
            // The tasks stay as they are, and the new id alone must cause a run, since reminders
            // belong to a user.
            store.setMe(makeMe(u"u-9"_s));
        } else if (change == u"no user"_s) {
            store.setMe(std::nullopt);
        }
        store.scheduleSideEffects();

        // The job number goes up within the call itself, so it is checked before any wait.
        QCOMPARE(store.sideEffectsJob(), rearms ? job + 1 : job);
        // Long enough for an armed run to happen, and for an unwanted one to show itself in the
        // rows that expect none.
        QTest::qWait(120);
        QCOMPARE(effects.widgets->reloads, rearms ? 2 : 1);
        QCOMPARE(effects.reminders->runs.size(), rearms ? 2 : 1);
    }

    void sideEffects_burstRunsOnceWithTheStateAtTheEnd()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(makeMe(u"u-1"_s));
        store.setTasks({{u"t-1"_s, makeTask(u"t-1"_s, u"Call the bank"_s)}});
        // The edits come 10 ms apart and no call to scheduleSideEffects() is made here: addTask()
        // asks for the run itself, and the requests must merge into one.
        for (int i = 0; i < 5; ++i) {
            store.addTask(u"Task %1"_s.arg(i));
            QTest::qWait(10);
        }
        QTRY_COMPARE(effects.widgets->reloads, 1);
        // The first reload has been seen; this wait would catch a second one.
        QTest::qWait(100);
        QCOMPARE(effects.reminders->runs.size(), 1);
        // One task from the start plus five added makes six, so the run read the state at its end
        // and not the one at the first request.
        QCOMPARE(effects.reminders->runs.first().tasks, 6);
        QCOMPARE(effects.reminders->runs.first().userId, std::optional(u"u-1"_s));
    }

    void sideEffects_undoWithinTheWaitStillRuns()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(makeMe(u"u-1"_s));
        const QHash<QString, TaskItem> before{{u"t-1"_s, makeTask(u"t-1"_s, u"Call the bank"_s)}};
        store.setTasks(before);
        store.scheduleSideEffects();
        QTRY_COMPARE(effects.widgets->reloads, 1);

        // Changes a copy, so the original map stays available for the undo.
        auto edited = before;
        edited[u"t-1"_s].important = true;
        store.setTasks(edited);
        store.scheduleSideEffects();
        // The undo makes the state equal to that of the last run, but each of the two calls saw a
        // change since the call before it. One run therefore has to follow; skipping it would be
        // wrong if the edit had already been acted on.
        store.setTasks(before);
        store.scheduleSideEffects();
        QTRY_COMPARE(effects.widgets->reloads, 2);
        // The edit and its undo share one run, so no third reload may come.
        QTest::qWait(100);
        QCOMPARE(effects.widgets->reloads, 2);
    }

    void sideEffects_signOutRemovesEveryReminder()
    {
        Container container;
        container.setToken(u"secret"_s);
        Effects effects;
        Store store(effects.options());
        store.setMe(makeMe(u"u-1"_s));
        store.setTasks({{u"t-1"_s, makeTask(u"t-1"_s, u"Call the bank"_s)}});
        store.scheduleSideEffects();
        QTRY_COMPARE(effects.widgets->reloads, 1);

        store.signOut();
        QTRY_COMPARE(effects.widgets->reloads, 2);
        // The run after the sign-out gets no tasks and no user, although the reminders had last
        // been set for u-1.
        QCOMPARE(effects.reminders->runs.last().tasks, 0);
        QCOMPARE(effects.reminders->runs.last().userId, std::nullopt);
    }

    // The snapshot is written once after a quiet period, with the state at the end of the wait.
    void persist_burstWritesTheLastState()
    {
        Container container;
        Effects effects;
        // The side effects wait an hour and stay out of the way, while the snapshot waits 150 ms.
        Store store(effects.options(std::chrono::hours(1), std::chrono::milliseconds(150)));
        store.setMe(makeMe(u"u-1"_s));
        // Ten requests 20 ms apart take at least 200 ms, longer than the wait of 150 ms. A wait
        // that was not restarted by each request would have written the file before the loop
        // ended.
        for (int i = 1; i <= 10; ++i) {
            store.setCursor(i);
            store.schedulePersist();
            QTest::qWait(20);
        }
        // Set without a new request. It must still end up in the file, because the state is read
        // when the wait ends and not when the write is asked for.
        store.setCursor(42);
        // Still inside the wait that the last request restarted.
        QVERIFY(!QFile::exists(container.snapshotPath()));
        QTRY_VERIFY(QFile::exists(container.snapshotPath()));
        const auto written = SnapshotFile::load(container.dir.path());
        QVERIFY(written);
        QCOMPARE(written->cursor, 42);
        QCOMPARE(written->me, makeMe(u"u-1"_s));
    }

    void persist_requestBeforeSignOutWritesTheSignedOutState()
    {
        Container container;
        container.setToken(u"secret"_s);
        Effects effects;
        Store store(effects.options());
        store.setMe(makeMe(u"u-1"_s));
        store.setTasks({{u"t-1"_s, makeTask(u"t-1"_s, u"Call the bank"_s)}});
        store.setCursor(9);
        // Gives the store an unsent edit and a pending write just before the sign-out. The write
        // must not bring the old account's data back to disk afterwards.
        store.enqueue(Mutation{u"task"_s, u"t-1"_s, u"delete"_s, {}});
        store.signOut();
        QTRY_VERIFY(QFile::exists(container.snapshotPath()));
        // Lets any further write finish, so the file read below is the final one.
        QTest::qWait(50);
        const auto written = SnapshotFile::load(container.dir.path());
        QVERIFY(written);
        // The file exists but is that of a signed-out store: no user, no tasks, cursor 0 and an
        // empty queue.
        QCOMPARE(written->me, std::nullopt);
        QVERIFY(written->tasks.isEmpty());
        QCOMPARE(written->cursor, 0);
        QVERIFY(written->queue.isEmpty());
    }

    // Quitting inside the wait keeps the edits of that wait.
    void persist_destroyedStoreKeepsTheLastEdits()
    {
        Container container;
        Effects effects;
        {
            // With waits of an hour, no timer can write the file during the test, so whatever is
            // found later was written when the store was destroyed.
            Store store(effects.options(std::chrono::hours(1), std::chrono::hours(1)));
            store.setMe(makeMe(u"u-1"_s));
            store.setTasks({{u"t-1"_s, makeTask(u"t-1"_s, u"Call the bank"_s)}});
            // Changes the task and queues one edit for the server; both must be in the file.
            store.toggleDone(u"t-1"_s);
            QVERIFY(!QFile::exists(container.snapshotPath()));
        }
        // Read without waiting: the destructor has to finish the write before it returns, since a
        // program that is quitting may run no event loop afterwards.
        const auto written = SnapshotFile::load(container.dir.path());
        QVERIFY(written);
        QCOMPARE(written->queue.size(), 1);
        QCOMPARE(written->tasks.value(u"t-1"_s).status, TaskStatus::Done);
    }
};

QTEST_GUILESS_MAIN(StoreStateTest)
#include "storestatetest.moc"
