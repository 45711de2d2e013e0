// test-labels: dbus
#include "model/environment.h"
#include "navigation/router.h"
#include "notifications/notificationhandler.h"
#include "platform/notificationcenter.h"
#include "store/reminderscheduler.h"
#include "store/storetesting.h"
#include "testlib/coro.h"
#include "testlib/fakenotificationservice.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

// A reminder travels the whole way: shown by the desktop's notification service, answered there,
// and carried out in the store.
class ReminderAnswerTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The test talks to a notification service over D-Bus. Without a bus it stops here with a
        // clear message instead of in a later timeout.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs on the private session bus of the test command");
    }

    void doneOnTheDesktop_completesTheTaskAndQueuesIt()
    {
        FakeNotificationDesktop desktop;
        QVERIFY(desktop.isRunning());
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        // The reminder is due at 09:15 UTC, fifteen minutes after the pinned start, so it is still
        // ahead when it is scheduled.
        const TaskItem task = budgetTask(R"({"remindAt": "2025-03-14T09:15:00.000Z"})");
        store.setTasks(TaskMap({{task.id, task}}));
        Router router(nullptr);

        QTemporaryDir files;
        NotificationCenter center(files.filePath(u"Notifications.json"_s));
        // The responder and the categories are in place before the center starts, so an answer
        // finds its handler and the reminder has its "DONE" action.
        center.setResponder(std::make_shared<NotificationHandler>(&store, &router));
        ReminderScheduler scheduler(&center);
        scheduler.registerReminderCategories();
        center.start();
        QVERIFY(Coro::waitFor(center.requestAuthorization(
            NotificationCenter::Badge | NotificationCenter::Sound | NotificationCenter::Alert)));
        Coro::waitFor(scheduler.rescheduleTaskReminders({task}, u"u-1"_s));

        // The clock moves to the exact minute of the reminder, and delivery is then asked for
        // directly, so the test does not wait for a timer.
        m_pin.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 15), Qt::UTC));
        center.deliverDueRequests();
        QTRY_COMPARE(desktop.service().calls().size(), 1);
        const NotifyCall shown = desktop.service().calls().first();
        QCOMPARE(shown.summary, u"Budget review"_s);
        QVERIFY(shown.actions.contains(u"DONE"_s));
        // The answer names the notification only by the id that the service gave out. The center
        // must have noted that id before the signal is sent, or it could not match the two.
        QTRY_VERIFY(center.shownNotificationIds().contains(shown.id));
        // Showing the reminder queues nothing, so the single mutation found later comes from the
        // answer.
        QVERIFY(store.queue().isEmpty());

        QVERIFY(desktop.emitSignal(u"ActionInvoked"_s, {shown.id, u"DONE"_s}));

        QTRY_VERIFY(store.tasks().constFind(task.id)->status == TaskStatus::Done);
        QCOMPARE(store.queue().size(), 1);
        const Mutation& queued = store.queue().first();
        QCOMPARE(queued.entity, u"task"_s);
        QCOMPARE(queued.id, task.id);
        QCOMPARE(queued.patch.value(u"status"_s), JSONValue(u"done"_s));
        // "DONE" works in the background: the task is completed without being opened.
        QVERIFY(!router.openTaskId());
    }
};

QTEST_GUILESS_MAIN(ReminderAnswerTest)
#include "reminderanswertest.moc"
