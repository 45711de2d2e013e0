// test-labels: unit
#include "store/reminderscheduler.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "platform/desktoppushregistrar.h"
#include "platform/notificationcenter.h"
#include "testlib/coro.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Status = NotificationCenter::AuthorizationStatus;

namespace {

// Tuesday 5 March 2024, 09:00 in Paris.
const QDateTime pinnedNow(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC);
// Given to the pinned environment so that local days and hours don't depend on the machine. Paris
// is one hour ahead of UTC on the pinned day, and two hours ahead from 01:00 UTC on 31 March 2024.
const QTimeZone paris("Europe/Paris");

// An open task of "u-1" with a reminder, with `overrides` written over it.
TaskItem makeTask(const QString& id, const QByteArray& overrides = "{}")
{
    // As it stands, this task is one the scheduler accepts for "u-1": open, owned by that user,
    // without an assignee, and reminding 75 minutes and 40 seconds after the pinned now. A row
    // that overrides one field tests that field alone.
    Json json = Json::parse(R"({"ownerId": "u-1", "title": "Call the bank", "notes": "",
        "status": "open", "bucket": "inbox", "important": false, "source": "manual", "sortKey": "m",
        "remindAt": "2024-03-05T09:15:40.000Z",
        "createdAt": "2024-03-01T08:00:00.000Z", "updatedAt": "2024-03-01T08:00:00.000Z"})");
    json["id"] = JsonCodec::fromQString(id);
    // A JSON merge patch replaces or adds the members it names and deletes those given as null, so
    // {"remindAt": null} makes a task without that member. It is applied after the id is set, so
    // an override could change the id too.
    json.merge_patch(JsonCodec::parse(overrides));
    return TaskItem::fromJson(json);
}

// `count` tasks "t00", "t01", … reminding one hour apart from an hour after now.
QList<TaskItem> hourlyTasks(int count)
{
    QList<TaskItem> tasks;
    for (int i = 0; i < count; ++i) {
        const QString remind = formatISOFractional(pinnedNow.addSecs(3600 * (i + 1)));
        // The number is padded to two digits so that sorting ids as text follows the fire dates.
        // Unpadded, "t10" would sort before "t2", and comparisons with the sorted result of
        // pendingIds() would fail.
        tasks.append(makeTask(u"t%1"_s.arg(i, 2, 10, QLatin1Char('0')), "{\"remindAt\": \"" + remind.toUtf8() + "\"}"));
    }
    return tasks;
}

QStringList ids(const QList<TaskItem>& tasks, int from, int to)
{
    QStringList result;
    for (int i = from; i < to; ++i)
        result.append(u"task-"_s + tasks.at(i).id);
    return result;
}

// A notification centre without a notification service: the status is set by the test, calls are
// recorded, shown requests only announce their delivery.
class FakeCenter : public NotificationCenter
{
public:
    // A QDBusConnection made from a name alone refers to a connection opened earlier under that
    // name and opens none itself. Nothing here opens this one, so the tests don't reach the
    // desktop's real notifications.
    explicit FakeCenter(const QString& path)
        : NotificationCenter(path, QDBusConnection(u"velnor-no-bus"_s))
    { }

    Status status = Status::Authorized;
    QStringList refused;
    QStringList added;
    // One entry per call, not per identifier, so a test can tell one batched removal from several,
    // and no call from a call with an empty list.
    QList<QStringList> removals;
    QList<int> authorizationRequests;

    QCoro::Task<Status> authorizationStatus() override { co_return status; }
    QCoro::Task<bool> requestAuthorization(int options) override
    {
        authorizationRequests.append(options);
        // The request is granted but `status` stays as it was, so a test that asked while
        // undetermined still finds NotDetermined afterwards.
        co_return true;
    }
    void removePendingNotificationRequests(const QStringList& identifiers) override
    {
        removals.append(identifiers);
        NotificationCenter::removePendingNotificationRequests(identifiers);
    }
    QCoro::Task<bool> add(Request request) override
    {
        if (refused.contains(request.identifier))
            co_return false;
        // The identifier is copied to the log before the request is moved away, since a moved-from
        // string has no guaranteed content. Refused requests have already returned and are not
        // logged.
        added.append(request.identifier);
        auto adding = NotificationCenter::add(std::move(request));
        co_return co_await std::move(adding);
    }
    QList<Request> pending() { return Coro::waitFor(pendingNotificationRequests()); }
    void clearLog()
    {
        added.clear();
        removals.clear();
    }

protected:
    QCoro::Task<> show(Request request) override
    {
        markDelivered(request);
        co_return;
    }
};

class CountingPushRegistrar : public DesktopPushRegistrar
{
public:
    using DesktopPushRegistrar::DesktopPushRegistrar;
    int registrations = 0;

protected:
    void registerForRemoteNotifications() override { ++registrations; }
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList pendingIds(const QList<NotificationCenter::Request>& pending)
{
    QStringList result;
    for (const auto& request : pending)
        result.append(request.identifier);
    return sorted(result);
}

} // namespace

// Each test function, and each data row, gets a new centre, scheduler and directory from init(),
// so nothing scheduled by one row is pending in the next. Tests act through run() and then check
// the centre's pending list, the calls FakeCenter logged, or both.
class ReminderSchedulerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeCenter> m_center;
    std::unique_ptr<ReminderScheduler> m_scheduler;

    // Blocks until the rescheduling coroutine has finished, so the checks that follow see its
    // final state. The default user is the owner that makeTask() sets; std::nullopt means no user.
    void run(const QList<TaskItem>& tasks, const std::optional<QString>& userId = u"u-1"_s)
    {
        Coro::waitFor(m_scheduler->rescheduleTaskReminders(tasks, userId));
    }

private Q_SLOTS:
    void init()
    {
        m_pin = std::make_unique<Environment::Pin>(pinnedNow, paris);
        m_dir = std::make_unique<QTemporaryDir>();
        m_center = std::make_unique<FakeCenter>(m_dir->filePath(u"Notifications.json"_s));
        m_scheduler = std::make_unique<ReminderScheduler>(m_center.get());
    }

    void cleanup()
    {
        // Torn down in the reverse order of init(): the scheduler was given a plain pointer to the
        // centre, the centre's file lies in the directory, and the pinned clock goes last so that
        // no destructor sees the real time.
        m_scheduler.reset();
        m_center.reset();
        m_dir.reset();
        m_pin.reset();
    }

    void selection_data()
    {
        QTest::addColumn<QList<TaskItem>>("tasks");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QStringList>("expected");

        // "past" and "at-now" fix the boundary: 07:59:59.999 is a millisecond too early, and
        // 08:00:00, equal to now, is left out as well, so a reminder must lie strictly in the
        // future. An unreadable date counts as no reminder.
        const QList<TaskItem> mixed{
            makeTask(u"mine"_s),
            makeTask(u"done"_s, R"({"status": "done"})"),
            makeTask(u"canceled"_s, R"({"status": "canceled"})"),
            makeTask(u"past"_s, R"({"remindAt": "2024-03-05T07:59:59.999Z"})"),
            makeTask(u"at-now"_s, R"({"remindAt": "2024-03-05T08:00:00Z"})"),
            makeTask(u"unreadable"_s, R"({"remindAt": "tomorrow"})"),
            makeTask(u"no-reminder"_s, R"({"remindAt": null})"),
            makeTask(u"delegated"_s, R"({"assigneeId": "u-2"})"),
            makeTask(u"assigned-to-me"_s, R"({"ownerId": "u-9", "assigneeId": "u-1"})"),
            makeTask(u"someone-else"_s, R"({"ownerId": "u-9"})"),
        };
        // The person responsible is the assignee if there is one, otherwise the owner.
        // "assigned-to-me" belongs to "u-9" but is scheduled for "u-1"; "delegated" belongs to
        // "u-1" but is scheduled for "u-2", as the "assistant" row shows.
        const QStringList mine{u"task-assigned-to-me"_s, u"task-mine"_s};
        QTest::newRow("open, future, responsible") << mixed << u"u-1"_s << Status::Authorized << mine;
        QTest::newRow("provisional") << mixed << u"u-1"_s << Status::Provisional << mine;
        QTest::newRow("assistant") << mixed << u"u-2"_s << Status::Authorized << QStringList{u"task-delegated"_s};
        // selection() turns this null string into std::nullopt. An empty string that isn't null
        // would be passed on as a user id.
        QTest::newRow("no user") << mixed << QString() << Status::Authorized << QStringList();
        // Without permission the outcome is an empty schedule, not an untouched one: selection()
        // still expects the leftover request to be removed.
        QTest::newRow("denied") << mixed << u"u-1"_s << Status::Denied << QStringList();
        QTest::newRow("not determined") << mixed << u"u-1"_s << Status::NotDetermined << QStringList();
        QTest::newRow("ephemeral") << mixed << u"u-1"_s << Status::Ephemeral << QStringList();

        // One more than the scheduler keeps pending: "t00" to "t59" stay and "t60", 61 hours
        // ahead, is dropped. The reversed list gives the same result, so the cut goes by fire date
        // and not by input order.
        const QList<TaskItem> many = hourlyTasks(61);
        QTest::newRow("61 reminders: the 60 soonest") << many << u"u-1"_s << Status::Authorized << ids(many, 0, 60);
        QList<TaskItem> reversed(many.rbegin(), many.rend());
        QTest::newRow("61 reminders in any order") << reversed << u"u-1"_s << Status::Authorized << ids(many, 0, 60);

        // Two tasks share the 60th fire date: the one given first wins the place.
        QList<TaskItem> tie = hourlyTasks(59);
        // The 59 hourly tasks end on 7 March, so these two compete for the one place left. Both
        // spellings name the same instant. Sorting by id, or by the date as text ('.' comes before
        // 'Z'), would pick "tie-a"; comparing instants and keeping the given order picks "tie-b".
        tie.append(makeTask(u"tie-b"_s, R"({"remindAt": "2024-03-31T00:00:00Z"})"));
        tie.append(makeTask(u"tie-a"_s, R"({"remindAt": "2024-03-31T00:00:00.000Z"})"));
        QTest::newRow("tie at the 60th place")
            << tie << u"u-1"_s << Status::Authorized << (ids(tie, 0, 59) << u"task-tie-b"_s);
    }

    void selection()
    {
        QFETCH(QList<TaskItem>, tasks);
        QFETCH(QString, userId);
        QFETCH(Status, status);
        QFETCH(QStringList, expected);

        // Something left from an earlier run, and a request of another part of the app.
        Coro::waitFor(m_center->add(
            ReminderScheduler::makeRequest(u"task-gone"_s, {makeTask(u"gone"_s), pinnedNow.addDays(1), u"x"_s})));
        // Built like a reminder, but its identifier has no "task-" prefix. It has to survive each
        // row, including those that expect no reminders at all.
        NotificationCenter::Request foreign
            = ReminderScheduler::makeRequest(u"test-notification"_s, {makeTask(u"x"_s), pinnedNow.addDays(1), {}});
        Coro::waitFor(m_center->add(foreign));

        m_center->status = status;
        run(tasks, userId.isNull() ? std::nullopt : std::optional(userId));

        QStringList remaining = pendingIds(m_center->pending());
        QVERIFY(remaining.removeOne(u"test-notification"_s));
        QCOMPARE(remaining, sorted(expected));
        // One call that names just the stale request. Removing everything and adding the selection
        // again would leave the same pending list but fail here.
        QCOMPARE(m_center->removals.size(), 1);
        QCOMPARE(m_center->removals.constFirst(), QStringList{u"task-gone"_s});
    }

    // The body is the first of these that applies: the label of a readable deadline, the notes,
    // the word "Reminder". The thread is the task's area, or "velnor" without one. Labels count
    // from the pinned local day, Tuesday 5 March, so the 8th reads "Due Friday".
    void request_data()
    {
        QTest::addColumn<TaskItem>("task");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("thread");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");

        // 09:15:40 UTC is 10:15:40 in Paris; the trigger keeps the seconds, so it never fires early.
        QTest::newRow("plain") << makeTask(u"a"_s) << u"Reminder"_s << u"velnor"_s << QDate(2024, 3, 5) << 10 << 15
                               << 40;
        QTest::newRow("notes") << makeTask(u"a"_s, R"({"notes": "Ask about the loan", "area": "work"})")
                               << u"Ask about the loan"_s << u"work"_s << QDate(2024, 3, 5) << 10 << 15 << 40;
        QTest::newRow("deadline over notes")
            << makeTask(u"a"_s, R"({"notes": "Ask", "dueDate": "2024-03-06", "area": "perso"})") << u"Due Tomorrow"_s
            << u"perso"_s << QDate(2024, 3, 5) << 10 << 15 << 40;
        QTest::newRow("deadline today") << makeTask(u"a"_s, R"({"dueDate": "2024-03-05"})") << u"Due Today"_s
                                        << u"velnor"_s << QDate(2024, 3, 5) << 10 << 15 << 40;
        QTest::newRow("deadline in days") << makeTask(u"a"_s, R"({"dueDate": "2024-03-08"})") << u"Due Friday"_s
                                          << u"velnor"_s << QDate(2024, 3, 5) << 10 << 15 << 40;
        QTest::newRow("unreadable deadline") << makeTask(u"a"_s, R"({"dueDate": "soon", "notes": "n"})") << u"n"_s
                                             << u"velnor"_s << QDate(2024, 3, 5) << 10 << 15 << 40;
        // 00:30:59 at +01:00 is 23:30:59 UTC on 5 March, so the trigger must take its day from the
        // Paris time, not from the UTC one.
        QTest::newRow("offset and local midnight")
            << makeTask(u"a"_s, R"({"remindAt": "2024-03-06T00:30:59+01:00"})") << u"Reminder"_s << u"velnor"_s
            << QDate(2024, 3, 6) << 0 << 30 << 59;
        // Paris clocks jump from 02:00 to 03:00 at 01:00 UTC that day, so 01:05 UTC is 03:05.
        // Using the pinned day's offset of one hour would give 02:05, a time that doesn't exist on
        // that date.
        QTest::newRow("after the clock change") << makeTask(u"a"_s, R"({"remindAt": "2024-03-31T01:05:00Z"})")
                                                << u"Reminder"_s << u"velnor"_s << QDate(2024, 3, 31) << 3 << 5 << 0;
    }

    void request()
    {
        QFETCH(TaskItem, task);
        QFETCH(QString, body);
        QFETCH(QString, thread);
        QFETCH(QDate, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);

        run({task});
        const auto pending = m_center->pending();
        QCOMPARE(pending.size(), 1);
        const auto& request = pending.constFirst();
        QCOMPARE(request.identifier, u"task-a"_s);
        QCOMPARE(request.content.title, task.title);
        QCOMPARE(request.content.body, body);
        QCOMPARE(request.content.categoryIdentifier, u"TASK_REMINDER"_s);
        QCOMPARE(request.content.threadIdentifier, thread);
        QVERIFY(!request.content.sound.isEmpty());
        // The fingerprint joins the fire time in epoch seconds, the title and the body, as in
        // "1709630140|Call the bank|Reminder" for the "plain" row. The map is compared whole, so
        // an extra key in it fails the test.
        const QString fp
            = QString::number(parseISODate(task.remindAt)->toSecsSinceEpoch()) + u'|' + task.title + u'|' + body;
        QCOMPARE(request.content.userInfo, (QVariantMap{{u"taskId"_s, u"a"_s}, {u"fp"_s, fp}}));
        QCOMPARE(request.trigger.date, day);
        QCOMPARE(request.trigger.hour, hour);
        QCOMPARE(request.trigger.minute, minute);
        QCOMPARE(request.trigger.second, second);
        QVERIFY(!request.trigger.repeats);
    }

    void fingerprint_data()
    {
        QTest::addColumn<QDateTime>("fire");
        QTest::addColumn<QString>("expected");
        const QDateTime whole(QDate(2024, 3, 5), QTime(9, 15, 40), Qt::UTC);
        QTest::newRow("whole second") << whole << u"1709630140|Call the bank|Reminder"_s;
        // Fractions are cut, not rounded: 40.5 seconds still gives 1709630140. The trigger holds
        // whole seconds too, so both requests would fire at the same time.
        QTest::newRow("half a second later") << whole.addMSecs(500) << u"1709630140|Call the bank|Reminder"_s;
        QTest::newRow("a second later") << whole.addSecs(1) << u"1709630141|Call the bank|Reminder"_s;
    }

    void fingerprint()
    {
        QFETCH(QDateTime, fire);
        QFETCH(QString, expected);
        QCOMPARE(ReminderScheduler::fingerprint(fire, u"Call the bank"_s, u"Reminder"_s), expected);
    }

    // What a second run changes in the notification centre after a first one.
    void secondRun_data()
    {
        QTest::addColumn<QList<TaskItem>>("first");
        QTest::addColumn<QList<TaskItem>>("second");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("added");

        // Task "b" is the same in both lists of each row, so it must not turn up in either log: a
        // run touches only what changed. A changed reminder is removed and added again under the
        // same identifier.
        const QList<TaskItem> two{makeTask(u"a"_s), makeTask(u"b"_s, R"({"remindAt": "2024-03-05T12:00:00Z"})")};
        QTest::newRow("unchanged") << two << two << QStringList() << QStringList();
        QTest::newRow("other fields changed")
            << two << QList<TaskItem>{makeTask(u"a"_s, R"({"important": true, "sortKey": "z"})"), two.at(1)}
            << QStringList() << QStringList();
        QTest::newRow("title changed") << two
                                       << QList<TaskItem>{makeTask(u"a"_s, R"({"title": "Call the bank!"})"), two.at(1)}
                                       << QStringList{u"task-a"_s} << QStringList{u"task-a"_s};
        QTest::newRow("body changed") << two << QList<TaskItem>{makeTask(u"a"_s, R"({"notes": "n"})"), two.at(1)}
                                      << QStringList{u"task-a"_s} << QStringList{u"task-a"_s};
        QTest::newRow("a second later") << two
                                        << QList<TaskItem>{makeTask(u"a"_s, R"({"remindAt": "2024-03-05T09:15:41Z"})"),
                                               two.at(1)}
                                        << QStringList{u"task-a"_s} << QStringList{u"task-a"_s};
        QTest::newRow("fraction only")
            << two << QList<TaskItem>{makeTask(u"a"_s, R"({"remindAt": "2024-03-05T09:15:40.900Z"})"), two.at(1)}
            << QStringList() << QStringList();
        QTest::newRow("completed") << two << QList<TaskItem>{makeTask(u"a"_s, R"({"status": "done"})"), two.at(1)}
                                   << QStringList{u"task-a"_s} << QStringList();
        QTest::newRow("reminder cleared")
            << two << QList<TaskItem>{makeTask(u"a"_s, R"({"remindAt": null})"), two.at(1)} << QStringList{u"task-a"_s}
            << QStringList();
        QTest::newRow("deleted") << two << QList<TaskItem>{two.at(1)} << QStringList{u"task-a"_s} << QStringList();
        QTest::newRow("new task") << two << (QList<TaskItem>(two) << makeTask(u"c"_s)) << QStringList()
                                  << QStringList{u"task-c"_s};
    }

    void secondRun()
    {
        QFETCH(QList<TaskItem>, first);
        QFETCH(QList<TaskItem>, second);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, added);

        run(first);
        m_center->clearLog();
        run(second);
        // With nothing to remove, the centre must not be called at all; a call with an empty list
        // would be logged as an entry and fail.
        QCOMPARE(m_center->removals, removed.isEmpty() ? QList<QStringList>() : QList<QStringList>{removed});
        QCOMPARE(m_center->added, added);
    }

    void pendingWithoutTextFingerprintIsReplaced()
    {
        const TaskItem task = makeTask(u"a"_s);
        run({task});
        auto request = m_center->pending().constFirst();
        // The task and its fire date stay the same, so only the fingerprint can make the next run
        // replace this request. One that isn't text has to count as a mismatch.
        request.content.userInfo[u"fp"_s] = 42;
        Coro::waitFor(m_center->add(request));
        m_center->clearLog();

        run({task});
        QCOMPARE(m_center->removals, QList<QStringList>{QStringList{u"task-a"_s}});
        QCOMPARE(m_center->added, QStringList{u"task-a"_s});
        QCOMPARE(m_center->pending().constFirst().content.userInfo.value(u"fp"_s).typeId(), QMetaType::QString);
    }

    void refusedAddDoesNotStopTheRun()
    {
        // All three tasks share a fire date and so keep the order given. The refused one stands in
        // the middle to show that the run goes on to "c".
        m_center->refused = {u"task-b"_s};
        run({makeTask(u"a"_s), makeTask(u"b"_s), makeTask(u"c"_s)});
        QCOMPARE(pendingIds(m_center->pending()), (QStringList{u"task-a"_s, u"task-c"_s}));
    }

    // Once the scheduled batch has fired, the reminders that did not fit come next.
    void reschedulesWhenTheBatchHasFired()
    {
        const QList<TaskItem> tasks = hourlyTasks(62);
        run(tasks);
        QCOMPARE(m_center->pending().size(), 60);

        QSignalSpy runs(m_scheduler.get(), &ReminderScheduler::rescheduled);
        // Half a minute past the 60th hour "t59" has come due, while "t60" is still 59 and a half
        // minutes away. So the whole batch is delivered at once, and both waiting reminders are
        // still in the future.
        m_pin->setNow(pinnedNow.addSecs(3600 * 60 + 30));
        m_center->deliverDueRequests();
        QTRY_VERIFY(!runs.isEmpty());
        QCOMPARE(pendingIds(m_center->pending()), ids(tasks, 60, 62));
    }

    void noRescheduleWhileTheBatchIsNotUsedUp()
    {
        run(hourlyTasks(61));
        QSignalSpy runs(m_scheduler.get(), &ReminderScheduler::rescheduled);
        // Two of the 60 pending requests are due, which leaves 58. There is now room for "t60",
        // yet it has to wait until the batch is used up.
        m_pin->setNow(pinnedNow.addSecs(3600 * 2 + 30));
        m_center->deliverDueRequests();
        // A run started by mistake would finish through the event loop, so it gets time to show
        // itself before the count is checked.
        QTest::qWait(50);
        QCOMPARE(runs.size(), 0);
        QCOMPARE(m_center->pending().size(), 58);
    }

    // A deadline label moves from "Tomorrow" to "Today" at midnight, and the reminder with it.
    void reschedulesOnANewDay()
    {
        run({makeTask(u"a"_s, R"({"dueDate": "2024-03-06", "remindAt": "2024-03-06T15:00:00Z"})")});
        QCOMPARE(m_center->pending().constFirst().content.body, u"Due Tomorrow"_s);

        QSignalSpy runs(m_scheduler.get(), &ReminderScheduler::rescheduled);
        // 22:59 UTC is 23:59 in Paris, still 5 March, and 23:00:01 UTC is one second past midnight
        // there. The UTC date is the 5th both times, so a check based on it would miss the new
        // day.
        m_pin->setNow(QDateTime(QDate(2024, 3, 5), QTime(22, 59), Qt::UTC));
        m_scheduler->checkDayChange();
        QCOMPARE(runs.size(), 0);

        m_pin->setNow(QDateTime(QDate(2024, 3, 5), QTime(23, 0, 1), Qt::UTC));
        m_scheduler->checkDayChange();
        QTRY_COMPARE(runs.size(), 1);
        QCOMPARE(m_center->pending().constFirst().content.body, u"Due Today"_s);
    }

    void category()
    {
        // Registering again has to leave a single category, so the call can be repeated without
        // piling up duplicates.
        m_scheduler->registerReminderCategories();
        m_scheduler->registerReminderCategories();
        const auto categories = m_center->notificationCategories();
        QCOMPARE(categories.size(), 1);
        const auto& category = categories.constFirst();
        QCOMPARE(category.identifier, u"TASK_REMINDER"_s);
        QVERIFY(category.customDismissAction);
        QVERIFY(category.intentIdentifiers.isEmpty());
        const QList<NotificationCenter::Action> expected{
            {u"DONE"_s, u"Mark as Completed"_s, u"checkmark.circle"_s},
            {u"SNOOZE_15"_s, u"Remind Me in 15 Minutes"_s, u"clock"_s},
            {u"SNOOZE_HOUR"_s, u"Remind Me in an Hour"_s, u"clock"_s},
            {u"SNOOZE_TOMORROW"_s, u"Remind Me Tomorrow"_s, u"sunrise"_s},
        };
        QCOMPARE(category.actions, expected);
    }

    void permissionAndPush_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("registers");
        // Asking leads to no registration in this row, because FakeCenter grants the request
        // without changing its status. Registration needs Authorized or Provisional, the same two
        // statuses under which selection_data() expects reminders.
        QTest::newRow("not determined") << Status::NotDetermined << true << false;
        QTest::newRow("denied") << Status::Denied << false << false;
        QTest::newRow("authorized") << Status::Authorized << false << true;
        QTest::newRow("provisional") << Status::Provisional << false << true;
        QTest::newRow("ephemeral") << Status::Ephemeral << false << false;
    }

    void permissionAndPush()
    {
        QFETCH(Status, status);
        QFETCH(bool, asks);
        QFETCH(bool, registers);

        m_center->status = status;
        Coro::waitFor(m_scheduler->requestNotificationPermissionIfNeeded());
        QCOMPARE(m_center->authorizationRequests, asks ? QList<int>{7} : QList<int>());

        CountingPushRegistrar push(m_center.get());
        Coro::waitFor(push.registerForPushIfAuthorized());
        QCOMPARE(push.registrations, registers ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(ReminderSchedulerTest)
#include "reminderschedulertest.moc"
