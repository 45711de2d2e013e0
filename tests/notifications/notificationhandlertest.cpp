// test-labels: unit
#include "notifications/notificationhandler.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "navigation/router.h"
#include "notifications/core/notificationrules.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// The zone is named rather than a fixed offset because the snooze tests depend on its clock
// changes: one hour ahead of UTC in winter, two in summer.
const QTimeZone paris("Europe/Paris");
// Friday 14 March 2025, 10:30 in Paris.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);

// Turns the status into text so that a data row can hold it in a QString column and a failed
// comparison prints a word. A value outside the three cases yields an empty string, which no row
// expects.
QString statusText(TaskStatus status)
{
    switch (status) {
    case TaskStatus::Open:
        return u"open"_s;
    case TaskStatus::Done:
        return u"done"_s;
    case TaskStatus::Canceled:
        return u"canceled"_s;
    }
    return {};
}

// Builds a moment from what a clock in Paris shows, so equal times of day on two dates may lie at
// different UTC offsets: 10:00 on 29 March 2025 is 09:00 UTC, 10:00 on 30 March is 08:00 UTC.
QDateTime local(QDate date, QTime time)
{
    return QDateTime(date, time, paris);
}

} // namespace

// Checks the free rule functions first, with plain values and no store, then the handler on top of
// a real Store and Router, and last against a running server. The pinned time and zone are a
// member, so they hold for every test in the class and the snooze results can be written as fixed
// moments.
class NotificationHandlerTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, paris};

private Q_SLOTS:
    // Test mode sends QStandardPaths to separate locations, so nothing here reads or writes the
    // user's own data. It has to be on before a test builds a store.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void presentationOptions_areBannerListAndSound()
    {
        // The first check fixes the whole mask, so an option added or dropped fails it. The second
        // also fails if Badge's own value ever comes to share a bit with the mask.
        QCOMPARE(presentationOptions(), 26);
        QVERIFY(!(presentationOptions() & int(PresentationOption::Badge)));
    }

    // Qt Test runs this before routeResponse() and then calls that slot once for each row. QFETCH
    // finds a column by name and needs the exact type declared here, which is why the kind is cast
    // to int on both sides.
    void routeResponse_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("taskId");

        using Kind = ResponseRoute::Kind;
        QTest::newRow("morning brief") << QVariantMap{{u"brief"_s, u"morning"_s}} << int(Kind::Brief) << QString();
        // The brief is looked at before the task id, so a payload with both goes to the review and
        // the route carries no task.
        QTest::newRow("any other brief is the review, its task ignored")
            << QVariantMap{{u"brief"_s, u"week"_s}, {u"taskId"_s, u"t-1"_s}} << int(Kind::Review) << QString();
        // The number 1 could be converted to the text "1", which would make this a review. The
        // type itself has to be text, so the route falls through to the task id.
        QTest::newRow("a brief that is no text counts as absent")
            << QVariantMap{{u"brief"_s, 1}, {u"taskId"_s, u"t-1"_s}} << int(Kind::Task) << u"t-1"_s;
        QTest::newRow("a task reminder") << QVariantMap{{u"taskId"_s, u"t-1"_s}, {u"fp"_s, u"x"_s}} << int(Kind::Task)
                                         << u"t-1"_s;
        // The same strictness for the task id: 7 is not turned into "7", and with nothing else to
        // go by the response is ignored.
        QTest::newRow("a task id that is no text") << QVariantMap{{u"taskId"_s, 7}} << int(Kind::Ignore) << QString();
        QTest::newRow("nothing known") << QVariantMap{{u"other"_s, u"x"_s}} << int(Kind::Ignore) << QString();
    }

    void routeResponse()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(int, kind);
        QFETCH(QString, taskId);

        // The leading :: is needed because this slot has the same name and would hide the free
        // function inside the class.
        const ResponseRoute route = ::routeResponse(userInfo);
        QCOMPARE(int(route.kind), kind);
        QCOMPARE(route.taskId, taskId);
    }

    void snoozeTomorrowTime_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("reminder");
        QTest::addColumn<QDateTime>("expected");

        const QDateTime now = local(QDate(2025, 3, 14), QTime(10, 30));
        // The day is added to the reminder, not to now: 16 March 09:00 becomes 17 March 09:00
        // rather than 15 March 10:30.
        QTest::newRow("a future reminder moves a day past itself")
            << now << local(QDate(2025, 3, 16), QTime(9, 0)) << local(QDate(2025, 3, 17), QTime(9, 0));
        // The reminder stood at 09:30, an hour before now. Its time of day is dropped and the
        // result is 10:30 the next day, taken from now.
        QTest::newRow("a passed reminder moves to this moment tomorrow")
            << now << now.addSecs(-3600) << local(QDate(2025, 3, 15), QTime(10, 30));
        QTest::newRow("no reminder: this moment tomorrow")
            << now << QDateTime() << local(QDate(2025, 3, 15), QTime(10, 30));
        // Clocks go forward on 30 March: the day has 23 hours, the time of day stays.
        QTest::newRow("across the spring change")
            << local(QDate(2025, 3, 29), QTime(10, 0)) << QDateTime() << local(QDate(2025, 3, 30), QTime(10, 0));
        // Paris sets its clocks back on 26 October, so adding 24 hours to 21:15 would give 20:15.
        // The row expects the calendar day to move and 21:15 to stay.
        QTest::newRow("a future reminder across the autumn change")
            << local(QDate(2025, 10, 25), QTime(8, 0)) << local(QDate(2025, 10, 25), QTime(21, 15))
            << local(QDate(2025, 10, 26), QTime(21, 15));
    }

    void snoozeTomorrowTime()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, reminder);
        QFETCH(QDateTime, expected);

        // An invalid QDateTime in the table stands for "no reminder"; the function itself takes an
        // empty optional for that.
        const auto given = reminder.isValid() ? std::optional(reminder) : std::nullopt;
        const QDateTime moved = ::snoozeTomorrowTime(given, now, paris);
        // Both sides go to UTC so that only the instant counts, whichever zone the result is
        // expressed in.
        QCOMPARE(moved.toUTC(), expected.toUTC());
    }

    void snoozeTomorrowTime_keepsTheWallClockAcrossChanges()
    {
        const QDateTime before = local(QDate(2025, 3, 29), QTime(10, 0));
        // 10:00 in Paris is 09:00 UTC on the 29th and 08:00 UTC on the 30th, hence 23 hours. In
        // October it goes from 08:00 to 09:00 UTC, hence 25.
        QCOMPARE(before.secsTo(::snoozeTomorrowTime(std::nullopt, before, paris)), 23 * 3600);
        const QDateTime autumn = local(QDate(2025, 10, 25), QTime(10, 0));
        QCOMPARE(autumn.secsTo(::snoozeTomorrowTime(std::nullopt, autumn, paris)), 25 * 3600);
    }

    // The answer's effect on the store and the router. `remindAt` is what the task's reminder
    // reads afterwards (empty: unchanged); `queued` whether a task edit was queued.
    void answer_data()
    {
        // `task` holds JSON overrides for the one task in the store, and `opened` the task id the
        // router should show, empty for none.
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDateTime>("remindAt");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("brief");
        QTest::addColumn<bool>("review");

        const QVariantMap reminder{{u"taskId"_s, u"t-1"_s}, {u"fp"_s, u"f"_s}};
        const QDateTime now = pinnedNow;
        const QByteArray plain = "{}";
        QTest::newRow("done completes") << reminder << u"DONE"_s << plain << u"done"_s << QDateTime() << true
                                        << QString() << false << false;
        // The task must stay open: completing a daily repeat moves the reminder from 14 to 15
        // March at 08:00 UTC instead of setting the status to done.
        QTest::newRow("done on a repeating task moves it to its next occurrence")
            << reminder << u"DONE"_s
            << QByteArray(R"({"repeat": {"freq": "daily", "interval": 1}, "remindAt": "2025-03-14T08:00:00.000Z"})")
            << u"open"_s << QDateTime(QDate(2025, 3, 15), QTime(8, 0), Qt::UTC) << true << QString() << false << false;
        // Now is 09:30 UTC, so the expected time is 09:45. Counting from the reminder would give
        // 06:15, already past.
        QTest::newRow("snooze 15 counts from now, not from the reminder")
            << reminder << u"SNOOZE_15"_s << QByteArray(R"({"remindAt": "2025-03-14T06:00:00.000Z"})") << u"open"_s
            << now.addSecs(900) << true << QString() << false << false;
        QTest::newRow("snooze an hour") << reminder << u"SNOOZE_HOUR"_s << plain << u"open"_s << now.addSecs(3600)
                                        << true << QString() << false << false;
        QTest::newRow("snooze tomorrow past a future reminder")
            << reminder << u"SNOOZE_TOMORROW"_s << QByteArray(R"({"remindAt": "2025-03-16T08:00:00.000Z"})")
            << u"open"_s << QDateTime(QDate(2025, 3, 17), QTime(8, 0), Qt::UTC) << true << QString() << false << false;
        // Text that does not parse as a date is treated like no reminder. No clock change falls
        // between 14 and 15 March, so a day added in UTC equals a day in Paris.
        QTest::newRow("snooze tomorrow with an unreadable reminder counts from now")
            << reminder << u"SNOOZE_TOMORROW"_s << QByteArray(R"({"remindAt": "next tuesday"})") << u"open"_s
            << now.addDays(1) << true << QString() << false << false;
        QTest::newRow("a dismissal does nothing")
            << reminder << u"dismiss"_s << plain << u"open"_s << QDateTime() << false << QString() << false << false;
        QTest::newRow("a click opens the task")
            << reminder << u"default"_s << plain << u"open"_s << QDateTime() << false << u"t-1"_s << false << false;
        // Action names are matched by case: "done" is not "DONE", so it takes the fallback and the
        // task stays open.
        QTest::newRow("an unknown action opens the task")
            << reminder << u"done"_s << plain << u"open"_s << QDateTime() << false << u"t-1"_s << false << false;
        // The checks still read "t-1", which must come through untouched, and the router must not
        // open the unknown id either.
        QTest::newRow("done on a task the store lacks changes nothing")
            << QVariantMap{{u"taskId"_s, u"t-gone"_s}} << u"DONE"_s << plain << u"open"_s << QDateTime() << false
            << QString() << false << false;
        QTest::newRow("a morning brief push ignores its action and task")
            << QVariantMap{{u"brief"_s, u"morning"_s}, {u"taskId"_s, u"t-1"_s}} << u"DONE"_s << plain << u"open"_s
            << QDateTime() << false << QString() << true << false;
        QTest::newRow("any other brief opens the review")
            << QVariantMap{{u"brief"_s, u"month"_s}} << u"default"_s << plain << u"open"_s << QDateTime() << false
            << QString() << false << true;
    }

    void answer()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(QString, action);
        QFETCH(QByteArray, task);
        QFETCH(QString, status);
        QFETCH(QDateTime, remindAt);
        QFETCH(bool, queued);
        QFETCH(QString, opened);
        QFETCH(bool, brief);
        QFETCH(bool, review);

        // Declaration order matters: the handler holds pointers to the store and the router, so it
        // is declared last and destroyed first.
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        const TaskItem before = budgetTask(task);
        store.setTasks(TaskMap({{before.id, before}}));
        Router router(nullptr);
        NotificationHandler handler(&store, &router);

        NotificationResponse response;
        response.actionIdentifier = action;
        response.userInfo = userInfo;
        handler.didReceive(response);

        // The lookup result is dereferenced unchecked, which relies on budgetTask() giving its
        // task the id "t-1" and on no answer removing it.
        const TaskItem after = *store.tasks().constFind(u"t-1"_s);
        QCOMPARE(statusText(after.status), status);
        // A changed reminder is compared as a moment, so its text format is free. An unchanged one
        // must keep its exact text, even when that text is unreadable.
        if (remindAt.isValid())
            QCOMPARE(parseISODate(after.remindAt), std::optional(remindAt));
        else
            QCOMPARE(after.remindAt, before.remindAt);
        QCOMPARE(!store.queue().isEmpty(), queued);
        QCOMPARE(router.openTaskId().value_or(QString()), opened);
        QCOMPARE(router.showBrief(), brief);
        QCOMPARE(router.showReview(), review);
        // `isPush` was left at its default, so an answer to a local notification may queue an edit
        // but must not start a sync.
        QVERIFY(!store.isSyncing());
    }

    // A pushed reminder: the edit is queued before the sync starts, so that sync carries it.
    void pushAnswer_appliesTheActionThenSyncs()
    {
        ServerProcess server;
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        Container container;
        Effects effects;
        // The address has to be set before the store's first sync, which needs to reach this
        // server.
        AppGroup::setServerURL(server.baseUrl());
        const Account account = signIn(server, u"push@example.com"_s);
        QVERIFY(!account.token.isEmpty());
        Store store(effects.options());
        Coro::waitFor(store.didSignIn(account.token, account.me));
        // The task is created and pushed up front, so the server knows its id and the queue is
        // empty. Whatever is queued later can then come only from the answer.
        const QString id = store.addTask(u"Call the bank"_s);
        Coro::waitFor(store.sync());
        QVERIFY(store.queue().isEmpty());

        bool queuedWhenSyncStarted = false;
        // The signal is of interest only while a sync is running; the queue is sampled at that
        // moment, because after the sync it is empty either way.
        connect(&store, &Store::syncTaskChanged, this, [&] {
            if (store.isSyncing())
                queuedWhenSyncStarted = !store.queue().isEmpty();
        });
        Router router(nullptr);
        NotificationHandler handler(&store, &router);
        NotificationResponse response;
        response.actionIdentifier = u"DONE"_s;
        response.userInfo = {{u"taskId"_s, id}};
        response.isPush = true;
        // Created only now, so the push that carried the new task is not among the recorded
        // mutations and exactly one is expected.
        RecordingNetwork network;
        handler.didReceive(response);

        // Checked without waiting: didReceive() must have queued the edit and started the sync by
        // the time it returns. Only the end of the sync is waited for.
        QVERIFY(queuedWhenSyncStarted);
        QTRY_VERIFY(!store.isSyncing());
        const QList<Mutation> pushed = network.pushedMutations();
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().id, id);
        QCOMPARE(pushed.first().patch.value(u"status"_s), JSONValue(u"done"_s));
        QVERIFY(store.queue().isEmpty());
    }

    void willPresent_syncsOnlyForAPush()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        Router router(nullptr);
        NotificationHandler handler(&store, &router);
        QSignalSpy syncs(&store, &Store::syncTaskChanged);

        // An unconnected local notification still gets its options, and no sync signal may be seen
        // by the time the coroutine has finished. A push must give the same options.
        QCOMPARE(Coro::waitFor(handler.willPresent(false)), 26);
        QCOMPARE(syncs.size(), 0);
        QCOMPARE(Coro::waitFor(handler.willPresent(true)), 26);
    }
};

// The guiless main creates only a QCoreApplication, so this test runs without a display.
QTEST_GUILESS_MAIN(NotificationHandlerTest)
#include "notificationhandlertest.moc"
