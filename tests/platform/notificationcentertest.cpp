// test-labels: dbus
#include "platform/notificationcenter.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "platform/notificationresponder.h"
#include "store/reminderscheduler.h"
#include "testlib/coro.h"
#include "testlib/fakenotificationservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMutex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Status = NotificationCenter::AuthorizationStatus;

namespace {

// The start of every test's clock. The other times are offsets from it or later moments of the
// same days, so nothing depends on the real date.
const QDateTime pinnedNow(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC);
// Used both as the bus name and as the interface name of the signals, which are the same word in
// this protocol.
const QString service = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;

// Keeps each answer in the order it arrives, so a test can check both how many came and what they
// carried.
class RecordingResponder : public NotificationResponder
{
public:
    QList<NotificationResponse> responses;
    void didReceive(const NotificationResponse& response) override { responses.append(response); }
};

// Names no destination and no sender, so the same message can go out on the service's connection
// or on a stranger's. Only the connection that sends it tells the two apart.
QDBusMessage signal(const QString& name, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(objectPath, service, name);
    message.setArguments(arguments);
    return message;
}

TaskItem makeTask(const QString& id, const QString& title, const QString& remindAt, const QString& notes = {})
{
    TaskItem task;
    task.id = id;
    task.ownerId = u"u-1"_s;
    task.title = title;
    task.notes = notes;
    task.remindAt = remindAt;
    task.source = u"manual"_s;
    return task;
}

// A request made without a schedule run. For id "a" the request is "task-a", with the taskId "a"
// and the fingerprint "fp-a" in its userInfo, which answers() looks for later.
NotificationCenter::Request reminder(const QString& id, const QDateTime& at)
{
    return ReminderScheduler::makeRequest(u"task-"_s + id, {makeTask(id, u"Call the bank"_s, {}), at, u"fp-"_s + id});
}

// Each write of the file replaces it: a new inode means it was written again.
ino_t inode(const QString& path)
{
    struct stat info
    {
    };
    // Gives 0 when the file cannot be read, so a caller has to rule out 0 before it compares two
    // results: two missing files would look like one unchanged file.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// The fake service lives for the whole run while clock, directory and responder are new for each
// test and each data row. Calls therefore pile up across tests, and a test has to count from where
// the list stood when it began.
class NotificationCenterTest : public QObject
{
    Q_OBJECT

    QThread m_serviceThread;
    // Lives on m_serviceThread and is deleted there when that thread finishes, so nothing here may
    // delete it.
    FakeNotificationService* m_service = nullptr;
    // A connection of its own, with another unique name than the process's shared session bus
    // connection. That lets the service's signals be told from those of any other sender.
    std::unique_ptr<QDBusConnection> m_serviceBus;
    std::unique_ptr<Environment::Pin> m_pin;
    // Every center a test makes uses the same file in here, which is how a second makeCenter()
    // stands for a restart of the application.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<RecordingResponder> m_responder;

    // The center comes back not yet started, so a test can look at what was loaded from the file,
    // or set up a spy, before anything is delivered.
    std::unique_ptr<NotificationCenter> makeCenter()
    {
        auto center = std::make_unique<NotificationCenter>(m_dir->filePath(u"Notifications.json"_s));
        center->setResponder(m_responder);
        ReminderScheduler(center.get()).registerReminderCategories();
        return center;
    }

    // Shows everything due at `at` and waits until the service has seen `count` more notifications.
    QList<NotifyCall> deliverAt(NotificationCenter& center, const QDateTime& at, int count)
    {
        // Taken before the clock moves, as the service's list also holds the calls of earlier
        // tests. With a `count` of 0 the comparison holds at once, so a call that comes late needs
        // an extra wait in the caller.
        const qsizetype before = m_service->calls().size();
        m_pin->setNow(at);
        center.deliverDueRequests();
        // QTRY_COMPARE leaves its function with a plain return, which would not compile in one
        // that returns a list. The lambda gives it a void function to leave, and a miss is still
        // recorded as a failure.
        [&] { QTRY_COMPARE(m_service->calls().size(), before + count); }();
        return m_service->calls().mid(before);
    }

    void sendFromService(const QString& name, const QVariantList& arguments)
    {
        // Sending does not wait for the receiver, so callers poll for the effect or wait a fixed
        // time when they expect none.
        QVERIFY(m_serviceBus->send(signal(name, arguments)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs on the private session bus of the test command");
        m_serviceBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-notifications"_s));
        // Made without a parent, because an object with a parent cannot be moved to another
        // thread.
        m_service = new FakeNotificationService;
        m_service->moveToThread(&m_serviceThread);
        connect(&m_serviceThread, &QThread::finished, m_service, &QObject::deleteLater);
        m_serviceThread.start();
        // The object is exported before the name is claimed: whoever sees the name appear can call
        // it right away.
        QVERIFY(m_serviceBus->registerObject(objectPath, m_service, QDBusConnection::ExportAllSlots));
        QVERIFY(m_serviceBus->registerService(service));
    }

    void cleanupTestCase()
    {
        m_serviceBus->unregisterService(service);
        // The connection goes before the thread ends, so that no call is delivered to the service
        // object while it is being deleted.
        QDBusConnection::disconnectFromBus(u"fake-notifications"_s);
        m_serviceThread.quit();
        // A QThread must not be destroyed while it runs, and m_serviceThread goes with this test
        // object.
        m_serviceThread.wait();
    }

    void init()
    {
        m_pin = std::make_unique<Environment::Pin>(pinnedNow, QTimeZone("Europe/Paris"));
        m_dir = std::make_unique<QTemporaryDir>();
        m_responder = std::make_shared<RecordingResponder>();
    }

    void cleanup()
    {
        // Released here and not by the assignment in init(), which would build the new pin first
        // and destroy the old one after it.
        m_pin.reset();
        m_dir.reset();
    }

    void authorization()
    {
        auto center = makeCenter();
        QCOMPARE(Coro::waitFor(center->authorizationStatus()), Status::NotDetermined);
        QVERIFY(Coro::waitFor(center->requestAuthorization(
            NotificationCenter::Badge | NotificationCenter::Sound | NotificationCenter::Alert)));
        QCOMPARE(Coro::waitFor(center->authorizationStatus()), Status::Authorized);
        // The first center is gone before the next one opens the same file, so the granted state
        // can only come from disk.
        center.reset();
        QCOMPARE(Coro::waitFor(makeCenter()->authorizationStatus()), Status::Authorized);
    }

    // A reminder reaches the desktop at its second, with its actions as buttons.
    void delivery()
    {
        auto center = makeCenter();
        center->start();
        ReminderScheduler scheduler(center.get());
        Coro::waitFor(center->requestAuthorization(7));
        const TaskItem task = makeTask(u"a"_s, u"Pay Tom"_s, u"2024-03-05T09:15:40Z"_s, u"Bring the receipt"_s);
        Coro::waitFor(scheduler.rescheduleTaskReminders({task}, u"u-1"_s));
        QCOMPARE(Coro::waitFor(center->pendingNotificationRequests()).size(), 1);

        // One second early nothing may show. Together with the next line this pins delivery to the
        // exact second, not to the minute.
        QCOMPARE(deliverAt(*center, QDateTime(QDate(2024, 3, 5), QTime(9, 15, 39), Qt::UTC), 0).size(), 0);
        const auto calls = deliverAt(*center, QDateTime(QDate(2024, 3, 5), QTime(9, 15, 40), Qt::UTC), 1);
        const NotifyCall& call = calls.constFirst();
        QCOMPARE(call.appName, u"Velnor"_s);
        QCOMPARE(call.summary, u"Pay Tom"_s);
        QCOMPARE(call.body, u"Bring the receipt"_s);
        // Key and label alternate. The nameless "default" entry comes last and makes a click on
        // the notification itself answerable.
        const QStringList actions{u"DONE"_s, u"Mark as Completed"_s, u"SNOOZE_15"_s, u"Remind Me in 15 Minutes"_s,
            u"SNOOZE_HOUR"_s, u"Remind Me in an Hour"_s, u"SNOOZE_TOMORROW"_s, u"Remind Me Tomorrow"_s, u"default"_s,
            QString()};
        QCOMPARE(call.actions, actions);
        QCOMPARE(call.hints.value(u"desktop-entry"_s).toString(), u"velnor"_s);
        QVERIFY(!call.hints.value(u"sound-name"_s).toString().isEmpty());
        QCOMPARE(call.hints.value(u"x-velnor-thread"_s).toString(), u"velnor"_s);
        QVERIFY(Coro::waitFor(center->pendingNotificationRequests()).isEmpty());

        // A schedule run within the same minute (any task change starts one) shows nothing again,
        // even when it computed its wish just before the reminder fired.
        m_pin->setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 15, 45), Qt::UTC));
        Coro::waitFor(scheduler.rescheduleTaskReminders({task}, u"u-1"_s));
        // Goes around the scheduler and adds the request directly, with the fingerprint of time,
        // title and notes that was shown already. The add succeeds, yet nothing may be pending
        // afterwards.
        QVERIFY(Coro::waitFor(center->add(ReminderScheduler::makeRequest(u"task-a"_s,
            {task, *parseISODate(task.remindAt),
                ReminderScheduler::fingerprint(*parseISODate(task.remindAt), task.title, u"Bring the receipt"_s)}))));
        QVERIFY(Coro::waitFor(center->pendingNotificationRequests()).isEmpty());
        const qsizetype shown = m_service->calls().size();
        // A day later anything still waiting would be due. A count of 0 is met at once, so the
        // wait after it gives a late call time to turn up.
        deliverAt(*center, pinnedNow.addDays(1), 0);
        QTest::qWait(100);
        QCOMPARE(m_service->calls().size(), shown);

        // The same task reminding at another time is another reminder.
        const TaskItem moved = makeTask(u"a"_s, u"Pay Tom"_s, u"2024-03-06T10:00:00Z"_s);
        // Sets the clock back from the following morning to a minute after the first reminder, so
        // that the new time, 10:00 the next day, lies ahead again.
        m_pin->setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 16), Qt::UTC));
        Coro::waitFor(scheduler.rescheduleTaskReminders({moved}, u"u-1"_s));
        QCOMPARE(deliverAt(*center, QDateTime(QDate(2024, 3, 6), QTime(10, 0), Qt::UTC), 1).size(), 1);
    }

    // The summary is plain text everywhere; the body is markup only where the service says so.
    void markup_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        // The text holds quotes, an ampersand and tags, so escaping it by mistake, or leaving it
        // out for the body, changes the result.
        const QString title = u"Call \"Bob\" & <b>co</b>"_s;
        const QString notes = u"5 < 6 & <i>soon</i>"_s;
        QTest::newRow("body markup") << QStringList{u"actions"_s, u"body"_s, u"body-markup"_s} << title
                                     << u"5 &lt; 6 &amp; &lt;i&gt;soon&lt;/i&gt;"_s;
        QTest::newRow("plain text") << QStringList{u"actions"_s, u"body"_s} << title << notes;
        QTest::newRow("no capabilities") << QStringList() << title << notes;
    }

    void markup()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, summary);
        QFETCH(QString, body);

        // Set before the center exists, so it gets this row's list whenever it asks.
        m_service->setCapabilities(capabilities);
        auto center = makeCenter();
        center->start();
        auto request = reminder(u"a"_s, pinnedNow.addSecs(60));
        request.content.title = u"Call \"Bob\" & <b>co</b>"_s;
        request.content.body = u"5 < 6 & <i>soon</i>"_s;
        QVERIFY(Coro::waitFor(center->add(request)));
        const NotifyCall call = deliverAt(*center, pinnedNow.addSecs(60), 1).constFirst();
        // The service outlives this row, so the full list is put back before the checks, which
        // leave the function when they fail.
        m_service->setCapabilities({u"actions"_s, u"body"_s, u"body-markup"_s});
        QCOMPARE(call.summary, summary);
        QCOMPARE(call.body, body);
    }

    // Without a notification service the request waits, ever longer, without rewriting the file,
    // and shows as soon as a service comes.
    void noServiceBacksOff()
    {
        // Only the name goes away; the object stays exported, so registering the name again is
        // enough to bring the service back.
        QVERIFY(m_serviceBus->unregisterService(service));
        // A failed check returns early, and the tests that follow need the service, so the name is
        // claimed again on every way out.
        const auto reRegister = qScopeGuard([this] { m_serviceBus->registerService(service); });
        auto center = makeCenter();
        center->start();
        QVERIFY(Coro::waitFor(center->add(reminder(u"a"_s, pinnedNow.addSecs(60)))));
        const QString path = m_dir->filePath(u"Notifications.json"_s);

        QDateTime now = pinnedNow.addSecs(60);
        m_pin->setNow(now);
        center->deliverDueRequests();
        // The first failed attempt sets the delay to one second. It is polled because the failure
        // is only known once the bus has answered.
        QTRY_COMPARE(center->retryDelay(), std::chrono::milliseconds(1000));
        // Its time has come: it is no longer pending, it waits for the service.
        QVERIFY(Coro::waitFor(center->pendingNotificationRequests()).isEmpty());
        // Noted after the first failure, when the request has already moved from pending to
        // waiting. From here on no retry may write the file.
        const ino_t written = inode(path);
        QVERIFY(written != 0);
        // The timer's own wake-ups before the delay has passed try nothing.
        QTest::qWait(300);
        QCOMPARE(center->retryDelay(), std::chrono::milliseconds(1000));
        // The pinned clock has not moved, so an explicit request to deliver has to respect the
        // delay as well.
        center->deliverDueRequests();
        QTest::qWait(100);
        QCOMPARE(center->retryDelay(), std::chrono::milliseconds(1000));

        // The delay after each further failure, in seconds: it doubles from 1 up to 256, where the
        // next doubling would give 512 and is cut to 300, and then stays there.
        const QList<int> expected{2, 4, 8, 16, 32, 64, 128, 256, 300, 300};
        for (const int seconds : expected) {
            // Moves the clock by exactly the current delay, the earliest moment at which the next
            // attempt is allowed.
            now = now.addMSecs(center->retryDelay().count());
            m_pin->setNow(now);
            center->deliverDueRequests();
            QTRY_COMPARE(center->retryDelay(), std::chrono::milliseconds(seconds * 1000));
        }
        QCOMPARE(inode(path), written);

        // Set up before the name returns, so that the delivery it triggers cannot be missed.
        QSignalSpy delivered(center.get(), &NotificationCenter::delivered);
        const qsizetype before = m_service->calls().size();
        // The clock still stands at the last failure with 300 seconds to go, so it is the
        // service's return and not the delay that sets off this delivery.
        QVERIFY(m_serviceBus->registerService(service));
        QTRY_COMPARE(delivered.size(), 1);
        QCOMPARE(m_service->calls().size(), before + 1);
        // Zero means that no retry is waiting: success clears the back-off.
        QCOMPARE(center->retryDelay(), std::chrono::milliseconds(0));
        QTest::qWait(100);
        QCOMPARE(m_service->calls().size(), before + 1);
    }

    // Only the notification service may answer, and only for notifications this app showed.
    void answers()
    {
        auto center = makeCenter();
        center->start();
        QVERIFY(Coro::waitFor(center->add(reminder(u"a"_s, pinnedNow.addSecs(60)))));
        QVERIFY(Coro::waitFor(center->add(reminder(u"b"_s, pinnedNow.addSecs(60)))));
        const auto calls = deliverAt(*center, pinnedNow.addSecs(60), 2);
        // Both are due in the same second, and the checks below rely on them being shown in the
        // order they were added: a, then b.
        const uint first = calls.at(0).id;
        const uint second = calls.at(1).id;

        QDBusConnection intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"intruder"_s);
        // The same messages with valid ids, so the sender is the only thing that can make the
        // center ignore them.
        QVERIFY(intruder.send(signal(u"ActionInvoked"_s, {first, u"DONE"_s})));
        QVERIFY(intruder.send(signal(u"NotificationClosed"_s, {second, 2u})));
        QDBusConnection::disconnectFromBus(u"intruder"_s);
        // The right sender this time, but ids that were not handed out for these reminders.
        sendFromService(u"ActionInvoked"_s, {9999u, u"DONE"_s});
        sendFromService(u"NotificationClosed"_s, {9998u, 2u});
        // Nothing is expected to happen, so there is nothing to poll for and a fixed wait has to
        // do.
        QTest::qWait(200);
        QVERIFY(m_responder->responses.isEmpty());

        sendFromService(u"ActionInvoked"_s, {first, u"SNOOZE_15"_s});
        QTRY_COMPARE(m_responder->responses.size(), 1);
        auto response = m_responder->responses.constFirst();
        QCOMPARE(response.actionIdentifier, u"SNOOZE_15"_s);
        QCOMPARE(response.requestIdentifier, u"task-a"_s);
        QCOMPARE(response.categoryIdentifier, u"TASK_REMINDER"_s);
        QCOMPARE(response.userInfo.value(u"taskId"_s).toString(), u"a"_s);
        QCOMPARE(response.userInfo.value(u"fp"_s).toString(), u"fp-a"_s);

        // The close that follows an action is not a second answer; a dismissal by the user is one,
        // an expiry is not.
        sendFromService(u"NotificationClosed"_s, {first, 2u});
        // In the notification protocol reason 1 is an expiry and reason 2 a dismissal by the user.
        sendFromService(u"NotificationClosed"_s, {second, 1u});
        QTest::qWait(200);
        QCOMPARE(m_responder->responses.size(), 1);

        // Both earlier notifications are finished, one answered and one expired, so the dismissal
        // needs a new one.
        QVERIFY(Coro::waitFor(center->add(reminder(u"c"_s, pinnedNow.addSecs(120)))));
        const uint third = deliverAt(*center, pinnedNow.addSecs(120), 1).constFirst().id;
        sendFromService(u"NotificationClosed"_s, {third, 2u});
        QTRY_COMPARE(m_responder->responses.size(), 2);
        QCOMPARE(m_responder->responses.at(1).actionIdentifier, u"dismiss"_s);
        QCOMPARE(m_responder->responses.at(1).requestIdentifier, u"task-c"_s);
    }

    // A click on a reminder brings the window forward with the token the service passed just
    // before it; a button acts without raising anything, and only the service's own token counts.
    void clickActivatesWithTheServicesToken_data()
    {
        QTest::addColumn<QString>("tokenFrom");
        QTest::addColumn<QString>("action");
        // One entry for each activation, holding its token. A list with one empty string means the
        // window was raised without a token, an empty list that it was not raised at all.
        QTest::addColumn<QStringList>("activations");
        QTest::newRow("click with a token") << u"service"_s << u"default"_s << QStringList{u"token-1"_s};
        QTest::newRow("click without a token") << QString() << u"default"_s << QStringList{QString()};
        QTest::newRow("token from someone else") << u"intruder"_s << u"default"_s << QStringList{QString()};
        QTest::newRow("a button") << u"service"_s << u"DONE"_s << QStringList();
    }

    void clickActivatesWithTheServicesToken()
    {
        QFETCH(QString, tokenFrom);
        QFETCH(QString, action);
        QFETCH(QStringList, activations);
        auto center = makeCenter();
        center->start();
        QSignalSpy activated(center.get(), &NotificationCenter::activationRequested);
        QVERIFY(Coro::waitFor(center->add(reminder(u"a"_s, pinnedNow.addSecs(60)))));
        const uint id = deliverAt(*center, pinnedNow.addSecs(60), 1).constFirst().id;

        if (tokenFrom == u"service"_s) {
            // Needs no wait before the action: D-Bus keeps the order of messages from one sender.
            sendFromService(u"ActivationToken"_s, {id, u"token-1"_s});
        } else if (tokenFrom == u"intruder"_s) {
            QDBusConnection intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"intruder"_s);
            QVERIFY(intruder.send(signal(u"ActivationToken"_s, {id, u"token-1"_s})));
            QDBusConnection::disconnectFromBus(u"intruder"_s);
            // This token comes from another connection, and nothing orders it against the
            // service's action. The wait lets it arrive first, so that it is refused and not
            // merely late.
            QTest::qWait(100);
        }
        sendFromService(u"ActionInvoked"_s, {id, action});
        // The responder hears of a button and of a click alike; only the activation differs
        // between the rows.
        QTRY_COMPARE(m_responder->responses.size(), 1);
        QCOMPARE(m_responder->responses.constFirst().actionIdentifier, action);
        QStringList seen;
        for (const QList<QVariant>& arguments : std::as_const(activated))
            seen.append(arguments.constFirst().toString());
        QCOMPARE(seen, activations);
    }

    void atMostSixtyReminders()
    {
        auto center = makeCenter();
        center->start();
        Coro::waitFor(center->requestAuthorization(7));
        ReminderScheduler scheduler(center.get());
        QList<TaskItem> tasks;
        // Reminders ten minutes apart: Task 0 after 600 seconds, Task 59 after 36000, which is
        // 18:00, and Task 60 at 18:10.
        for (int i = 0; i < 61; ++i)
            tasks.append(
                makeTask(u"t%1"_s.arg(i), u"Task %1"_s.arg(i), formatISOFractional(pinnedNow.addSecs(600 * (i + 1)))));
        Coro::waitFor(scheduler.rescheduleTaskReminders(TaskList(tasks), u"u-1"_s));
        QCOMPARE(Coro::waitFor(center->pendingNotificationRequests()).size(), 60);

        // Jumps straight to 18:00, when all sixty are due at once. They have to come in the order
        // of their times, so Task 59 is the last.
        const auto calls = deliverAt(*center, pinnedNow.addSecs(600 * 60), 60);
        QCOMPARE(calls.constLast().summary, u"Task 59"_s);
        // The batch is used up: the reminder that did not fit is scheduled now.
        QTRY_COMPARE(Coro::waitFor(center->pendingNotificationRequests()).size(), 1);
        QCOMPARE(deliverAt(*center, pinnedNow.addSecs(600 * 61), 1).constFirst().summary, u"Task 60"_s);
    }

    void pendingLimit()
    {
        auto center = makeCenter();
        // The center is never started and each request is a day away, so none leaves the list
        // while it fills up.
        for (int i = 0; i < NotificationCenter::maxPendingRequests; ++i)
            QVERIFY(Coro::waitFor(center->add(reminder(QString::number(i), pinnedNow.addDays(1)))));
        // A full list refuses a new identifier by returning false; it does not push out an older
        // request.
        QVERIFY(!Coro::waitFor(center->add(reminder(u"one-more"_s, pinnedNow.addDays(1)))));
        // Replacing one that waits is still possible.
        QVERIFY(Coro::waitFor(center->add(reminder(u"0"_s, pinnedNow.addDays(2)))));
        QCOMPARE(Coro::waitFor(center->pendingNotificationRequests()).size(), NotificationCenter::maxPendingRequests);
    }

    void survivesARestart()
    {
        QList<NotificationCenter::Request> before;
        uint shown = 0;
        {
            auto center = makeCenter();
            center->start();
            QVERIFY(Coro::waitFor(center->add(reminder(u"now"_s, pinnedNow.addSecs(60)))));
            QVERIFY(Coro::waitFor(center->add(reminder(u"later"_s, pinnedNow.addDays(1)))));
            auto request = reminder(u"typed"_s, pinnedNow.addDays(2));
            // A number besides the strings, to show that values keep their type through the file.
            request.content.userInfo.insert(u"count"_s, 3);
            QVERIFY(Coro::waitFor(center->add(request)));
            shown = deliverAt(*center, pinnedNow.addSecs(60), 1).constFirst().id;
            // Read after the delivery, so it holds only the two that still wait, with "typed", the
            // later one, at the end.
            before = Coro::waitFor(center->pendingNotificationRequests());
        }
        auto center = makeCenter();
        // Read before start(), so this is purely what the file gave back.
        const auto after = Coro::waitFor(center->pendingNotificationRequests());
        QCOMPARE(after, before);
        QCOMPARE(after.constLast().content.userInfo.value(u"count"_s).toInt(), 3);
        QCOMPARE(after.constLast().content.userInfo.value(u"fp"_s).typeId(), QMetaType::QString);

        // An answer to a notification of the previous run still arrives.
        center->start();
        // The id was handed out to the first center. To tie it to "task-now", the second has to
        // find that link in the file too.
        sendFromService(u"ActionInvoked"_s, {shown, u"DONE"_s});
        QTRY_COMPARE(m_responder->responses.size(), 1);
        QCOMPARE(m_responder->responses.constFirst().requestIdentifier, u"task-now"_s);
    }

    // A reminder whose time passed while the app was closed is shown at the next start, once.
    void pastDueShownOnceAtStart()
    {
        // The center is a temporary that is gone after this line, so the request survives only in
        // the file. It falls due at one hour, and the clock then jumps to two.
        QVERIFY(Coro::waitFor(makeCenter()->add(reminder(u"missed"_s, pinnedNow.addSecs(3600)))));
        m_pin->setNow(pinnedNow.addSecs(7200));
        const qsizetype before = m_service->calls().size();
        {
            auto center = makeCenter();
            QSignalSpy delivered(center.get(), &NotificationCenter::delivered);
            // Nothing calls deliverDueRequests() here: start() alone has to show what is overdue.
            center->start();
            QTRY_COMPARE(delivered.size(), 1);
            QCOMPARE(delivered.constFirst().constFirst().toString(), u"task-missed"_s);
        }
        // A third center on the same file: the delivery must have been recorded there, or the
        // reminder would be shown once more.
        auto again = makeCenter();
        again->start();
        QTest::qWait(200);
        QCOMPARE(m_service->calls().size(), before + 1);
        QVERIFY(Coro::waitFor(again->pendingNotificationRequests()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(NotificationCenterTest)
#include "notificationcentertest.moc"
