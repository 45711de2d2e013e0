// test-labels: unit
#include "model/environment.h"
#include "storetesting.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// Tests what single edits do to a store, on two sides: the local tasks and notifications, and the
// mutations queued for the server. The table-driven tests turn JSON rows into a starting task and
// a call, then compare the resulting fields and the queue, which may differ on purpose because the
// queue carries the caller's patch and not the store's own adjustments. The remaining tests count
// signals, check cached results and let the debounced sync run against a server that fails. Time
// is pinned to this moment, 10:30:15 in Paris, so stamps and next occurrences can be written as
// literals.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);
// The pinned time in the text form the store writes, with milliseconds. It has to change together
// with pinnedNow, as do the same literals inside the data rows.
const QString nowText = u"2025-03-14T09:30:15.000Z"_s;
// Differs from the pinned time, so a test can tell a value that was kept from one that was stamped
// anew.
const QString earlier = u"2025-03-01T08:00:00.000Z"_s;

// A plain open task of the owner "u-1", with `overrides` written over it.
TaskItem makeTask(const QByteArray& overrides = "{}")
{
    // Both timestamps lie before the pinned time. A row can therefore see whether an edit stamped
    // updatedAt or left it at 1 March.
    Json json = Json::parse(R"({"id": "t-1", "ownerId": "u-1", "title": "Water the plants", "notes": "",
        "status": "open", "bucket": "inbox", "important": false, "source": "manual", "sortKey": "m",
        "createdAt": "2025-03-01T08:00:00.000Z", "updatedAt": "2025-03-01T08:00:00.000Z"})");
    // A merge patch replaces the keys it names and removes those it sets to null, so "{}" leaves
    // the base task as it is.
    json.merge_patch(JsonCodec::parse(overrides));
    return TaskItem::fromJson(json);
}

// The queue in its JSON form equals `expected`.
bool queueIs(const Store& store, const Json& expected)
{
    // The comparison covers the order and number of mutations too, since JSON arrays are equal
    // only element by element.
    const Json actual = JsonCodec::encode(store.queue());
    if (actual == expected)
        return true;
    // QVERIFY on the result would report just a false expression, so both sides are printed here
    // to show where they differ.
    qWarning("queue: %s\nexpected: %s", actual.dump().c_str(), expected.dump().c_str());
    return false;
}

} // namespace

// Each test declares its Container, Effects and Store in that order. Locals are destroyed in
// reverse, so the store goes first, while the effects it was built with still exist. The pin is a
// member and thus holds for all tests of the object; its Paris zone makes local days and hours
// differ from the UTC texts in the rows.
class StoreEditsTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

private Q_SLOTS:
    // Runs before the first test and points the standard paths to test locations, away from the
    // user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The store's own rules around a patch: completion, roll-forward of repeating tasks, the
    // timestamps and the delegation status that follows the assignee.
    void update_data()
    {
        // "before" holds overrides for makeTask, "patch" is what the caller passes to
        // Store::update, and "after" lists just the fields that matter to the row.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QByteArray>("after");

        const QByteArray weekly = R"("repeat": {"freq": "weekly", "interval": 1})";
        // Both dates move by one week, from the 14th to the 21st. The task ends up open with
        // updatedAt still at 1 March: rolling forward stamps neither time, unlike an ordinary
        // edit.
        QTest::newRow("completing a repeating task moves it to its next occurrence")
            << QByteArray("{" + weekly + R"(, "remindAt": "2025-03-14T08:00:00.000Z", "dueDate": "2025-03-14"})")
            << QByteArray(R"({"status": "done"})")
            << QByteArray(R"({"status": "open", "remindAt": "2025-03-21T08:00:00.000Z", "dueDate": "2025-03-21",
                   "updatedAt": "2025-03-01T08:00:00.000Z", "completedAt": null})");
        // 08:00 UTC on 14 March is 09:00 in Paris. Three weeks later, on 4 April, summer time
        // applies and 09:00 there is 07:00 UTC; adding 21 days to the UTC time would give 08:00
        // and remind an hour late.
        QTest::newRow("the next reminder keeps the wall time across the clock change")
            << QByteArray(R"({"repeat": {"freq": "weekly", "interval": 3}, "remindAt": "2025-03-14T08:00:00.000Z"})")
            << QByteArray(R"({"status": "done"})")
            << QByteArray(R"({"status": "open", "remindAt": "2025-04-04T07:00:00.000Z", "dueDate": null})");
        // The next daily date would be 15 March, past the "until" of the 14th, so there is nothing
        // to roll to. The task is stamped as done and its reminder stays where it was.
        QTest::newRow("a repeating task whose series has ended is completed")
            << QByteArray(R"({"repeat": {"freq": "daily", "interval": 1, "until": "2025-03-14"},
                   "remindAt": "2025-03-14T08:00:00.000Z", "dueDate": "2025-03-14"})")
            << QByteArray(R"({"status": "done"})")
            << QByteArray(R"({"status": "done", "completedAt": "2025-03-14T09:30:15.000Z",
                   "updatedAt": "2025-03-14T09:30:15.000Z", "remindAt": "2025-03-14T08:00:00.000Z"})");
        QTest::newRow("an assigned repeating task starts its next occurrence as to do")
            << QByteArray(R"({"repeat": {"freq": "daily", "interval": 1}, "dueDate": "2025-03-14",
                   "assigneeId": "u-2", "delegationStatus": "done"})")
            << QByteArray(R"({"status": "done"})")
            << QByteArray(R"({"status": "open", "dueDate": "2025-03-15", "delegationStatus": "todo",
                   "assigneeId": "u-2"})");
        // Rolling forward depends on the change to done, not on the patch holding "done". Sending
        // it again must not skip a day or replace the first completion time, though updatedAt
        // still moves.
        QTest::newRow("a repeating task that was done already is not moved again")
            << QByteArray(R"({"repeat": {"freq": "daily", "interval": 1}, "dueDate": "2025-03-14",
                   "status": "done", "completedAt": "2025-03-13T10:00:00.000Z"})")
            << QByteArray(R"({"status": "done"})")
            << QByteArray(R"({"status": "done", "dueDate": "2025-03-14", "completedAt": "2025-03-13T10:00:00.000Z",
                   "updatedAt": "2025-03-14T09:30:15.000Z"})");
        // One reading of the time has to serve both fields, otherwise a completed task could look
        // edited after its completion.
        QTest::newRow("completing a task stamps both times alike")
            << QByteArray("{}") << QByteArray(R"({"status": "done"})")
            << QByteArray(R"({"status": "done", "completedAt": "2025-03-14T09:30:15.000Z",
                   "updatedAt": "2025-03-14T09:30:15.000Z"})");
        QTest::newRow("completing a canceled task")
            << QByteArray(R"({"status": "canceled"})") << QByteArray(R"({"status": "done"})")
            << QByteArray(R"({"status": "done", "completedAt": "2025-03-14T09:30:15.000Z"})");
        // The completion time exists only while the task is done, so leaving that status has to
        // remove it.
        QTest::newRow("reopening clears the completion time")
            << QByteArray(R"({"status": "done", "completedAt": "2025-03-13T10:00:00.000Z"})")
            << QByteArray(R"({"status": "open"})")
            << QByteArray(R"({"status": "open", "completedAt": null, "updatedAt": "2025-03-14T09:30:15.000Z"})");
        QTest::newRow("another edit of a done task keeps its completion time")
            << QByteArray(R"({"status": "done", "completedAt": "2025-03-13T10:00:00.000Z"})")
            << QByteArray(R"({"notes": "with the big can"})")
            << QByteArray(R"({"status": "done", "completedAt": "2025-03-13T10:00:00.000Z",
                   "notes": "with the big can", "updatedAt": "2025-03-14T09:30:15.000Z"})");
        // The unknown text is ignored locally, yet the edit still counts: updatedAt is stamped,
        // and update() below expects the raw "archived" in the queue.
        QTest::newRow("a status that names nothing changes no status")
            << QByteArray("{}") << QByteArray(R"({"status": "archived"})")
            << QByteArray(R"({"status": "open", "completedAt": null, "updatedAt": "2025-03-14T09:30:15.000Z"})");
        QTest::newRow("removing the assignee clears the delegation status")
            << QByteArray(R"({"assigneeId": "u-2", "delegationStatus": "in_progress"})")
            << QByteArray(R"({"assigneeId": null})") << QByteArray(R"({"assigneeId": null, "delegationStatus": null})");
        // The default applies because the patch has the assignee key and the task had no
        // delegation status; the next row shows that an existing one is not overwritten.
        QTest::newRow("a new assignee without a status gets to do")
            << QByteArray("{}") << QByteArray(R"({"assigneeId": "u-2"})")
            << QByteArray(R"({"assigneeId": "u-2", "delegationStatus": "todo"})");
        QTest::newRow("another assignee keeps the status")
            << QByteArray(R"({"assigneeId": "u-2", "delegationStatus": "blocked"})")
            << QByteArray(R"({"assigneeId": "u-3"})")
            << QByteArray(R"({"assigneeId": "u-3", "delegationStatus": "blocked"})");
        // The rules for the delegation status run only when the patch has the "assigneeId" key.
        // Here it has not, so "blocked" is stored although nobody is assigned.
        QTest::newRow("a delegation status without the assignee key is not adjusted")
            << QByteArray("{}") << QByteArray(R"({"delegationStatus": "blocked"})")
            << QByteArray(R"({"assigneeId": null, "delegationStatus": "blocked"})");
        // The opposite of an unknown status: the old "work" is not kept but becomes null.
        QTest::newRow("an area that names nothing clears the area")
            << QByteArray(R"({"area": "work"})") << QByteArray(R"({"area": "home"})")
            << QByteArray(R"({"area": null})");
        // A null cannot be stored in this flag, so true survives, but the edit is stamped like the
        // others.
        QTest::newRow("a read-later null changes nothing")
            << QByteArray(R"({"readLater": true})") << QByteArray(R"({"readLater": null})")
            << QByteArray(R"({"readLater": true, "updatedAt": "2025-03-14T09:30:15.000Z"})");
    }

    void update()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, patch);
        QFETCH(QByteArray, after);

        Container container;
        Effects effects;
        Store store(effects.options());
        store.setTasks({{u"t-1"_s, makeTask(before)}});
        QSignalSpy tasksSpy(&store, &Store::tasksChanged);
        // Puts an entry in the cache just before the edit, so that finding it empty afterwards
        // shows the update cleared it.
        store.listCache().insert(u"all"_s, {});

        // Kept as a separate value because the same object is compared with the queued patch at
        // the end.
        const JSONObject given = JSONValue::objectFromJson(JsonCodec::parse(patch));
        store.update(u"t-1"_s, given);

        verifyFields(store.tasks().value(u"t-1"_s), after);
        // One signal is due for every row, including those whose patch leaves the named field
        // unchanged.
        QCOMPARE(tasksSpy.size(), 1);
        QVERIFY(store.listCache().isEmpty());
        // The server receives the patch as the caller gave it, whatever the store did locally.
        QCOMPARE(store.queue(), (QList<Mutation>{Mutation{u"task"_s, u"t-1"_s, u"upsert"_s, given}}));
    }

    // The operations that build their patch, or queue without a task.
    void operations_data()
    {
        // "operation" is a key of the table of calls in operations(), "queue" is the entire
        // expected queue, and the last column counts requests for permission to show reminders.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("queue");
        QTest::addColumn<int>("permissionRequests");

        const QByteArray none = "[]";
        // Wraps a patch as a queue holding a single upsert of t-1, which also asserts that the
        // operation queued nothing else.
        auto upsert = [](const QByteArray& patch) {
            return QByteArray(R"([{"entity": "task", "id": "t-1", "op": "upsert", "patch": )" + patch + "}]");
        };
        QTest::newRow("reminder at a time")
            << u"remind at 9"_s << QByteArray("{}") << upsert(R"({"remindAt": "2025-03-15T08:00:00.000Z"})") << 1;
        QTest::newRow("reminder removed")
            << u"remind never"_s << QByteArray("{}") << upsert(R"({"remindAt": null})") << 0;
        // The request for permission does not depend on the task being found: nothing is queued,
        // yet one request is expected.
        QTest::newRow("reminder on a task the store does not hold")
            << u"remind unknown"_s << QByteArray("{}") << none << 1;
        // The call passes 23:30 UTC on 15 March, which is 00:30 on the 16th in Paris. The deadline
        // takes the local date, not the UTC one.
        QTest::newRow("deadline is the user's day")
            << u"due late evening"_s << QByteArray("{}") << upsert(R"({"dueDate": "2025-03-16"})") << 0;
        QTest::newRow("deadline removed") << u"due never"_s << QByteArray("{}") << upsert(R"({"dueDate": null})") << 0;
        QTest::newRow("area work") << u"area work"_s << QByteArray("{}") << upsert(R"({"area": "work"})") << 0;
        // setArea does not compare with the present value, so choosing the same area again still
        // queues a mutation.
        QTest::newRow("area personal, even when unchanged")
            << u"area perso"_s << QByteArray(R"({"area": "perso"})") << upsert(R"({"area": "perso"})") << 0;
        QTest::newRow("area removed") << u"area none"_s << QByteArray("{}") << upsert(R"({"area": null})") << 0;
        // With neither a deadline nor a reminder, the rule would have no date to repeat from. The
        // store adds a reminder at 09:00 Paris time on 15 March, the day after the pinned one, and
        // asks for permission because of it.
        QTest::newRow("repeat on a task without dates also reminds at its first occurrence")
            << u"repeat weekly"_s << QByteArray("{}")
            << upsert(R"({"repeat": {"freq": "weekly", "interval": 1}, "remindAt": "2025-03-15T08:00:00.000Z"})") << 1;
        // The deadline already gives the series its starting date, so no reminder is added and no
        // permission is asked.
        QTest::newRow("repeat on a task with a deadline changes the rule only")
            << u"repeat weekly"_s << QByteArray(R"({"dueDate": "2025-03-20"})")
            << upsert(R"({"repeat": {"freq": "weekly", "interval": 1}})") << 0;
        QTest::newRow("repeat on a task with a reminder changes the rule only")
            << u"repeat weekly"_s << QByteArray(R"({"remindAt": "2025-03-20T17:00:00.000Z"})")
            << upsert(R"({"repeat": {"freq": "weekly", "interval": 1}})") << 0;
        QTest::newRow("repeat removed") << u"repeat none"_s << QByteArray("{}") << upsert(R"({"repeat": null})") << 0;
        // Unlike setReminder with an unknown id, this asks for no permission: a reminder is added
        // only after the task has been found.
        QTest::newRow("repeat on a task the store does not hold")
            << u"repeat unknown"_s << QByteArray("{}") << none << 0;
        QTest::newRow("toggle an open task") << u"toggle"_s << QByteArray("{}") << upsert(R"({"status": "done"})") << 0;
        QTest::newRow("toggle a done task")
            << u"toggle"_s << QByteArray(R"({"status": "done"})") << upsert(R"({"status": "open"})") << 0;
        // Only a done task is reopened by the toggle; a canceled one becomes done, the same as an
        // open one.
        QTest::newRow("toggle a canceled task")
            << u"toggle"_s << QByteArray(R"({"status": "canceled"})") << upsert(R"({"status": "done"})") << 0;
        QTest::newRow("toggle a task the store does not hold") << u"toggle unknown"_s << QByteArray("{}") << none << 0;
        QTest::newRow("update a task the store does not hold") << u"update unknown"_s << QByteArray("{}") << none << 0;
        QTest::newRow("delete") << u"delete"_s << QByteArray("{}")
                                << QByteArray(R"([{"entity": "task", "id": "t-1", "op": "delete", "patch": {}}])") << 0;
        // Deleting differs from the other edits of an unknown id: the mutation is queued with an
        // empty patch, even though there is no local task to remove.
        QTest::newRow("delete a task the store does not hold")
            << u"delete unknown"_s << QByteArray("{}")
            << QByteArray(R"([{"entity": "task", "id": "t-9", "op": "delete", "patch": {}}])") << 0;
    }

    void operations()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, queue);
        QFETCH(int, permissionRequests);

        Container container;
        Effects effects;
        Store store(effects.options());
        store.setTasks({{u"t-1"_s, makeTask(before)}});

        // 08:00 UTC is 09:00 in Paris on the day after the pinned one.
        const QDateTime nineTomorrow(QDate(2025, 3, 15), QTime(8, 0), Qt::UTC);
        // The data rows are built before a store exists, so they carry a name and this table turns
        // it into a call. The lambdas capture the local store by reference and must run inside
        // this function.
        const QHash<QString, std::function<void()>> operations{
            {u"remind at 9"_s, [&] { store.setReminder(u"t-1"_s, nineTomorrow); }},
            {u"remind never"_s, [&] { store.setReminder(u"t-1"_s, std::nullopt); }},
            {u"remind unknown"_s, [&] { store.setReminder(u"t-9"_s, nineTomorrow); }},
            {u"due late evening"_s,
                [&] { store.setDueDate(u"t-1"_s, QDateTime(QDate(2025, 3, 15), QTime(23, 30), Qt::UTC)); }},
            {u"due never"_s, [&] { store.setDueDate(u"t-1"_s, std::nullopt); }},
            {u"area work"_s, [&] { store.setArea(u"t-1"_s, Area::Work); }},
            {u"area perso"_s, [&] { store.setArea(u"t-1"_s, Area::Perso); }},
            {u"area none"_s, [&] { store.setArea(u"t-1"_s, std::nullopt); }},
            {u"repeat weekly"_s, [&] { store.setRepeat(u"t-1"_s, RepeatRule::rule(RepeatRule::Preset::Weekly)); }},
            {u"repeat none"_s, [&] { store.setRepeat(u"t-1"_s, std::nullopt); }},
            {u"repeat unknown"_s, [&] { store.setRepeat(u"t-9"_s, RepeatRule::rule(RepeatRule::Preset::Weekly)); }},
            {u"toggle"_s, [&] { store.toggleDone(u"t-1"_s); }},
            {u"toggle unknown"_s, [&] { store.toggleDone(u"t-9"_s); }},
            {u"update unknown"_s,
                [&] {
                    store.update(u"t-9"_s, {{u"title"_s, u"x"_s}});
                }},
            {u"delete"_s, [&] { store.deleteTask(u"t-1"_s); }},
            {u"delete unknown"_s, [&] { store.deleteTask(u"t-9"_s); }},
        };
        // value() gives an empty std::function for a key it does not find, and calling that
        // throws. A misspelled row name should fail here with its text instead.
        QVERIFY2(operations.contains(operation), qPrintable(operation));
        operations.value(operation)();

        QVERIFY(queueIs(store, JsonCodec::parse(queue)));
        // The permission is asked after the operation returned.
        QCOMPARE(effects.reminders->permissionRequests, 0);
        // Lets the event loop run, which delivers the deferred request. Without it the count would
        // still be 0 for every row.
        QTest::qWait(10);
        QCOMPARE(effects.reminders->permissionRequests, permissionRequests);
    }

    void delete_notifiesAndKeepsTheDiscussion()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setTasks({{u"t-1"_s, makeTask()}});
        // A comment that points to the task through its taskId, to show that deleting the task
        // does not remove what refers to it.
        Comment comment;
        comment.id = u"c-1"_s;
        comment.taskId = u"t-1"_s;
        store.setComments({{u"c-1"_s, comment}});
        QSignalSpy tasksSpy(&store, &Store::tasksChanged);

        store.deleteTask(u"t-1"_s);
        QVERIFY(store.tasks().isEmpty());
        QCOMPARE(store.comments().size(), 1);
        // Even an id the store does not hold is a write of the tasks.
        store.unreadTasksCache() = QSet<QString>();
        // The cache was given an empty set just before, which still counts as a cached result. The
        // check below therefore shows that this delete dropped it.
        store.deleteTask(u"t-9"_s);
        QCOMPARE(tasksSpy.size(), 2);
        QVERIFY(!store.unreadTasksCache());
    }

    void addTask_data()
    {
        // "role" and "ownerId" describe the signed-in user, "task" the fields expected locally,
        // and "queued" the complete patch expected in the queue.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("ownerId");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QByteArray>("queued");

        // The store fills in the owner, status, bucket, sort key and both times locally. The
        // queued patch holds the title and source alone.
        QTest::newRow("by the owner")
            << u"owner"_s << QString() << QByteArray("{}")
            << QByteArray(R"({"ownerId": "u-1", "assigneeId": null, "delegationStatus": null, "title": "Buy milk",
                   "notes": "", "status": "open", "bucket": "inbox", "important": false, "source": "manual",
                   "sortKey": "m", "createdAt": "2025-03-14T09:30:15.000Z", "updatedAt": "2025-03-14T09:30:15.000Z",
                   "remindAt": null, "completedAt": null})")
            << QByteArray(R"({"title": "Buy milk", "source": "manual"})");
        // The task belongs to u-0, the owner named by the account, and is assigned to its creator
        // u-1 as to do. None of this is queued.
        QTest::newRow("by an assistant, for the account's owner")
            << u"assistant"_s << u"u-0"_s << QByteArray("{}")
            << QByteArray(R"({"ownerId": "u-0", "assigneeId": "u-1", "delegationStatus": "todo"})")
            << QByteArray(R"({"title": "Buy milk", "source": "manual"})");
        // Without an owner to name, the assistant's own id u-1 fills both fields, so the task
        // never lacks an owner.
        QTest::newRow("by an assistant without an owner")
            << u"assistant"_s << QString() << QByteArray("{}")
            << QByteArray(R"({"ownerId": "u-1", "assigneeId": "u-1", "delegationStatus": "todo"})")
            << QByteArray(R"({"title": "Buy milk", "source": "manual"})");
        // The role is compared with its case: "Owner" is not "owner", so the assistant's rules
        // apply.
        QTest::newRow("any role other than owner is an assistant")
            << u"Owner"_s << u"u-0"_s << QByteArray("{}") << QByteArray(R"({"ownerId": "u-0", "assigneeId": "u-1"})")
            << QByteArray(R"({"title": "Buy milk", "source": "manual"})");
        // The given createdAt wins over the pinned time, while updatedAt is still stamped. The
        // title differs by side: the local task shows the patch's "Other", the queue the "Buy
        // milk" passed to addTask. The source is "manual" in both.
        QTest::newRow("the patch sets fields and its title and source are replaced")
            << u"owner"_s << QString() << QByteArray(R"({"title": "Other", "source": "web", "readLater": true,
                   "createdAt": "2025-01-01T00:00:00.000Z", "remindAt": "2025-03-15T08:00:00.000Z"})")
            << QByteArray(R"({"title": "Other", "source": "manual", "readLater": true,
                   "createdAt": "2025-01-01T00:00:00.000Z", "remindAt": "2025-03-15T08:00:00.000Z",
                   "updatedAt": "2025-03-14T09:30:15.000Z"})")
            << QByteArray(R"({"title": "Buy milk", "source": "manual", "readLater": true,
                   "createdAt": "2025-01-01T00:00:00.000Z", "remindAt": "2025-03-15T08:00:00.000Z"})");
    }

    void addTask()
    {
        QFETCH(QString, role);
        QFETCH(QString, ownerId);
        QFETCH(QByteArray, patch);
        QFETCH(QByteArray, task);
        QFETCH(QByteArray, queued);

        Container container;
        Effects effects;
        Store store(effects.options());
        // An empty column text stands for an account without an owner and is turned into nullopt
        // here, since an empty id would be a different input.
        store.setMe(userWithRole(role, ownerId.isEmpty() ? std::nullopt : std::optional(ownerId)));

        const QString id = store.addTask(u"Buy milk"_s, JSONValue::objectFromJson(JsonCodec::parse(patch)));
        // A text that is no UUID parses to a null one, whose version is not Random, so this check
        // also catches a malformed id.
        QVERIFY(QUuid::fromString(id).version() == QUuid::Random);
        // Parsing accepts either case, so lower case needs a check of its own.
        QCOMPARE(id, id.toLower());
        QVERIFY(store.tasks().contains(id));
        verifyFields(store.tasks().value(id), task);
        QCOMPARE(store.queue().size(), 1);
        QCOMPARE(store.queue().first().id, id);
        QCOMPARE(store.queue().first().op, u"upsert"_s);
        QCOMPARE(store.queue().first().patch, JSONValue::objectFromJson(JsonCodec::parse(queued)));
    }

    // No user is set, so there is nobody to own the task. The empty id tells the caller that
    // nothing was made.
    void addTask_signedOut()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        QCOMPARE(store.addTask(u"Buy milk"_s), QString());
        QVERIFY(store.tasks().isEmpty());
        QVERIFY(store.queue().isEmpty());
    }

    // A batch makes each task as addTask would, with one change of the tasks and of the queue.
    void addTasks_oneChangeForTheBatch()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        // Signed out, the result still has one entry per request, each an empty string, so that
        // positions match the input.
        QCOMPARE(store.addTasks({{u"Buy milk"_s, {}}, {u"Call Ana"_s, {}}}), QStringList(2, QString()));
        QVERIFY(store.tasks().isEmpty());
        QVERIFY(store.queue().isEmpty());

        store.setMe(userWithRole(u"owner"_s));
        QSignalSpy tasks(&store, &Store::tasksChanged);
        QSignalSpy queue(&store, &Store::queueChanged);
        // The ids come back in the order of the requests, which the checks below rely on when they
        // index both the tasks and the queue.
        const QStringList ids
            = store.addTasks({{u"Buy milk"_s, {}}, {u"Call Ana"_s, {{u"important"_s, JSONValue(true)}}}});
        QCOMPARE(ids.size(), 2);
        QCOMPARE(store.tasks().value(ids[0]).title, u"Buy milk"_s);
        QVERIFY(store.tasks().value(ids[1]).important);
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(queue.size(), 1);
        QCOMPARE(store.queue().size(), 2);
        QCOMPARE(store.queue().at(0).id, ids[0]);
        QCOMPARE(store.queue().at(1).patch.value(u"title"_s), JSONValue(u"Call Ana"_s));
        // An empty batch returns no ids and must not signal: the count stays at one.
        QVERIFY(store.addTasks({}).isEmpty());
        QCOMPARE(tasks.size(), 1);
    }

    void markNotificationsRead()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        AppNotification unread;
        unread.id = u"n-1"_s;
        unread.taskId = u"t-1"_s;
        AppNotification read = unread;
        read.id = u"n-2"_s;
        // Already read at an older time, so overwriting it with the pinned time would be noticed.
        read.readAt = earlier;
        store.setNotifications({{u"n-1"_s, unread}, {u"n-2"_s, read}});
        QSignalSpy spy(&store, &Store::notificationsChanged);

        // An empty list queues nothing. The spy exists already, so the single signal counted below
        // allows none for this call.
        store.markNotificationsRead({});
        QVERIFY(store.queue().isEmpty());

        // Three cases in one call: n-2 is read already, keeps its time and is not queued; n-1 is
        // stamped and queued; n-9 is not held locally but is queued all the same, since the server
        // may know it.
        store.markNotificationsRead({u"n-2"_s, u"n-1"_s, u"n-9"_s});
        QCOMPARE(store.notifications().value(u"n-1"_s).readAt, std::optional(nowText));
        QCOMPARE(store.notifications().value(u"n-2"_s).readAt, std::optional(earlier));
        QCOMPARE(spy.size(), 1);
        QVERIFY(queueIs(store, Json::parse(R"([
            {"entity": "notification", "id": "n-1", "op": "upsert", "patch": {"readAt": "2025-03-14T09:30:15.000Z"}},
            {"entity": "notification", "id": "n-9", "op": "upsert", "patch": {"readAt": "2025-03-14T09:30:15.000Z"}}])")));
    }

    // Every queued mutation arms the snapshot write, the side effects and the sync; a burst of
    // edits gives one sync after the last one.
    void enqueue_burstGivesOneSync()
    {
        Container container;
        // Nothing is expected to answer here, so the sync ends in failure, which the test needs in
        // order to see the queue kept.
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        Effects effects;
        Store store(effects.options(std::chrono::milliseconds(80)));
        store.setMe(userWithRole(u"owner"_s));
        QSignalSpy syncs(&store, &Store::syncTaskChanged);
        QSignalSpy persists(&store, &Store::persistDebounceChanged);
        QSignalSpy pushes(&store, &Store::pushDebounceChanged);

        // The edits start about 20 ms apart, at 0, 20, 40, 60 and 80 ms. Unless each one restarted
        // the 80 ms delay, the first delay would run out during the loop and the check for no sync
        // below would fail.
        for (int i = 0; i < 5; ++i) {
            store.addTask(u"Task %1"_s.arg(i));
            QTest::qWait(20);
        }
        QCOMPARE(persists.size(), 5);
        QCOMPARE(pushes.size(), 5);
        QCOMPARE(syncs.size(), 0);
        // The two changes belong to a single run of the sync, so a second run would raise the
        // count further.
        QTRY_COMPARE(syncs.size(), 2);
        QTRY_VERIFY(!store.online());
        // Waits longer than the 80 ms delay, so a run left over from an earlier edit would have
        // time to show up.
        QTest::qWait(150);
        QCOMPARE(syncs.size(), 2);
        // The run failed: every mutation waits for the next one.
        QCOMPARE(store.queue().size(), 5);
        // The snapshot write has its own delay, so the file is polled for and not expected at
        // once.
        QTRY_VERIFY(QFile::exists(container.snapshotPath()));
    }
};

QTEST_GUILESS_MAIN(StoreEditsTest)
#include "storeeditstest.moc"
