// test-labels: integration dbus qml
//
// The application without a window: closing the last window leaves it running while a user is
// signed in, its reminders still reach the desktop's notification service on time and their
// answers still reach the server; a later launch opens one window in it; it ends when asked (its
// unsent edits on disk first) or when nobody is signed in. Everything is real but the desktop's
// notification service: the store, the stand-in server, the reminder schedule, the windows.
#include "app/rootsettings.h"
#include "app/velnorapp.h"
#include "model/isodates.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "notifications/notificationhandler.h"
#include "platform/autostart.h"
#include "platform/notificationcenter.h"
#include "platform/singleinstance.h"
#include "store/reminderscheduler.h"
#include "store/snapshot.h"
#include "store/storetesting.h"
#include "testlib/coro.h"
#include "testlib/fakenotificationservice.h"
#include "testlib/velnorprogram.h"

#include <QFileInfo>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;

namespace {

// Ends the event loop with `status` after `wait`, unless it has ended before.
class Guard
{
public:
    Guard(std::chrono::milliseconds wait, int status)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [status] { QCoreApplication::exit(status); });
        m_timer.start(wait);
    }

private:
    QTimer m_timer;
};

constexpr int stillRunning = 7;

} // namespace

class BackgroundTest : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    std::unique_ptr<FakeNotificationDesktop> m_desktop;
    QTemporaryDir m_folder;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<ReminderScheduler> m_reminders;
    std::unique_ptr<Container> m_container;
    int m_accounts = 0;

    static Store* store() { return Store::shared(); }

    Account signIn()
    {
        const Account account = StoreTesting::signIn(m_server, u"background%1@example.com"_s.arg(++m_accounts));
        [&] {
            QVERIFY(!account.token.isEmpty());
            QVERIFY(Coro::waitFor(store()->didSignIn(account.token, account.me)));
            QCOMPARE(store()->phase(), Store::Phase::Ready);
        }();
        return account;
    }

    std::unique_ptr<VelnorApp> makeApp(Autostart* autostart = nullptr)
    {
        VelnorApp::Services services;
        services.store = store();
        services.router = Router::shared();
        services.notifications = m_center.get();
        services.reminders = m_reminders.get();
        services.responder = NotificationHandler::shared();
        services.autostart = autostart;
        return std::make_unique<VelnorApp>(std::move(services));
    }

    static void openAndClose(VelnorApp& app)
    {
        QQuickWindow* window = app.openWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->close();
        QTRY_VERIFY(app.windows().isEmpty());
    }

    std::optional<NotifyCall> shown(const QString& summary) { return m_desktop->service().callShowing(summary); }

    QStringList pendingReminders()
    {
        QStringList identifiers;
        for (const NotificationCenter::Request& request : Coro::waitFor(m_center->pendingNotificationRequests()))
            identifiers.append(request.identifier);
        return identifiers;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs on the private session bus of the test command");
        QVERIFY2(QFileInfo::exists(velnorBinary()), qPrintable(velnorBinary()));
        QStandardPaths::setTestModeEnabled(true);
        RootSettings::instance()->setOnboarded(true);
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
        m_desktop = std::make_unique<FakeNotificationDesktop>();
        QVERIFY(m_desktop->isRunning());
        // The application's own pieces, as main() builds them.
        m_center = std::make_unique<NotificationCenter>(m_folder.filePath(u"Notifications.json"_s));
        m_reminders = std::make_shared<ReminderScheduler>(m_center.get());
        m_center->start();
        QVERIFY(Coro::waitFor(m_center->requestAuthorization(NotificationCenter::Alert)));
        StoreOptions options;
        options.reminders = m_reminders;
        Store::setSharedOptions(std::move(options));
    }

    void init()
    {
        m_container = std::make_unique<Container>();
        AppGroup::setServerURL(m_server.baseUrl());
        Router::shared()->setOpenTaskId(std::nullopt);
    }

    void cleanup()
    {
        if (store()->phase() == Store::Phase::Ready)
            store()->signOut();
        QVERIFY(m_server.clearFaults());
        m_container.reset();
    }

    // What closing the last window does: the application runs on (and polls) while a user is
    // signed in, and ends otherwise; a sign-out with no window open ends it too, once the user's
    // reminders have left the schedule.
    void lastWindowClosed_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("signOutAfter");
        QTest::addColumn<int>("status");
        QTest::newRow("signed in: runs on") << true << false << stillRunning;
        QTest::newRow("signed out: ends") << false << false << 0;
        QTest::newRow("signed out with no window: ends") << true << true << 0;
    }

    void lastWindowClosed()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, signOutAfter);
        QFETCH(int, status);
        if (signedIn)
            signIn();
        else if (store()->phase() == Store::Phase::Loading)
            Coro::waitFor(store()->start());
        QCOMPARE(store()->phase(), signedIn ? Store::Phase::Ready : Store::Phase::SignedOut);
        auto app = makeApp();
        QQuickWindow* window = app->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QString reminder;
        if (signOutAfter) {
            const QString id = store()->addTask(u"Renew the passport"_s);
            store()->setReminder(id, QDateTime::currentDateTimeUtc().addSecs(3600));
            reminder = u"task-"_s + id;
            QTRY_VERIFY(pendingReminders().contains(reminder));
        }
        QSignalSpy rescheduled(m_reminders.get(), &ReminderScheduler::rescheduled);

        QTimer::singleShot(0, window, &QWindow::close);
        if (signOutAfter) {
            QTimer::singleShot(300, store(), [&app] {
                QVERIFY(app->inBackground());
                store()->signOut();
            });
        }
        const Guard guard(signOutAfter ? 10s : 2s, stillRunning);
        QCOMPARE(QCoreApplication::exec(), status);
        QVERIFY(app->windows().isEmpty());
        QCOMPARE(app->inBackground(), status == stillRunning);
        if (signOutAfter) {
            // Before the end, not after it.
            QVERIFY(!rescheduled.isEmpty());
            QVERIFY(!pendingReminders().contains(reminder));
        }
    }

    // A reminder due a few seconds after the window closed reaches the notification service on
    // time, and what the user answers there acts: Done and a snooze reach the server, a click opens
    // a window on the task.
    void reminderWithTheWindowClosed_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Done") << u"DONE"_s;
        QTest::newRow("snooze 15 minutes") << u"SNOOZE_15"_s;
        QTest::newRow("click") << u"default"_s;
    }

    void reminderWithTheWindowClosed()
    {
        QFETCH(QString, action);
        const Account account = signIn();
        auto app = makeApp();
        openAndClose(*app);
        QVERIFY(app->inBackground());

        // The calendar trigger counts whole seconds.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 4, Qt::UTC);
        const QString title = u"Water the plants, %1"_s.arg(QString::fromUtf8(QTest::currentDataTag()));
        const QString id = store()->addTask(title);
        store()->setReminder(id, at);

        QTRY_VERIFY_WITH_TIMEOUT(shown(title), 30000);
        const NotifyCall call = *shown(title);
        QVERIFY2(call.received >= at, "shown before its time");
        QVERIFY2(call.received < at.addSecs(10), "shown late");
        QVERIFY(call.actions.contains(u"DONE"_s));
        QVERIFY(app->windows().isEmpty());

        QVERIFY(m_desktop->emitSignal(u"ActionInvoked"_s, {call.id, action}));
        if (action == u"DONE") {
            QTRY_COMPARE_WITH_TIMEOUT(serverTasks(m_server, account.token).value(id).status, TaskStatus::Done, 20000);
            QVERIFY(app->windows().isEmpty());
        } else if (action == u"SNOOZE_15") {
            const auto snoozedTo
                = [&] { return parseISODate(serverTasks(m_server, account.token).value(id).remindAt); };
            QTRY_VERIFY_WITH_TIMEOUT(snoozedTo() && *snoozedTo() > at.addSecs(14 * 60), 20000);
            QVERIFY(app->windows().isEmpty());
        } else {
            QTRY_COMPARE(app->windows().size(), 1);
            QVERIFY(!app->inBackground());
            auto* state = app->windows().first()->findChild<SplitRootState*>();
            QVERIFY(state);
            QTRY_COMPARE(state->selection(), std::optional(id));
            QVERIFY(!Router::shared()->openTaskId());
        }
    }

    // A later launch of the program after the window closed opens one window in the running
    // instance, and the next one raises it: never a second process, never a second window.
    void laterLaunchOpensOneWindow()
    {
        signIn();
        auto app = makeApp();
        SingleInstance instance;
        app->answer(instance);
        QCOMPARE(instance.claim(), SingleInstance::Role::Primary);
        openAndClose(*app);

        for (int launch = 0; launch < 2; ++launch) {
            QProcess later;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"XDG_ACTIVATION_TOKEN"_s, u"launch-%1"_s.arg(launch));
            later.setProcessEnvironment(environment);
            QSignalSpy finished(&later, &QProcess::finished);
            later.start(velnorBinary());
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
            QCOMPARE(later.exitStatus(), QProcess::NormalExit);
            QVERIFY2(later.exitCode() == 0, later.readAllStandardError().constData());
            QTRY_COMPARE(app->windows().size(), 1);
            QVERIFY(!app->inBackground());
        }
    }

    // Ending it on purpose, with an edit the server has not taken: the event loop ends, and the
    // end of the process (`shutDown`, as main() runs it) writes the edit to disk.
    void quitKeepsUnsentEdits_data()
    {
        QTest::addColumn<bool>("shortcut");
        QTest::newRow("Ctrl+Q in the window") << true;
        QTest::newRow("velnor --quit, no window open") << false;
    }

    void quitKeepsUnsentEdits()
    {
        QFETCH(bool, shortcut);
        signIn();
        auto app = makeApp();
        auto instance = std::make_unique<SingleInstance>();
        app->answer(*instance);
        QCOMPARE(instance->claim(), SingleInstance::Role::Primary);
        QQuickWindow* window = app->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (shortcut) {
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window));
        } else {
            window->close();
            QTRY_VERIFY(app->inBackground());
        }
        QVERIFY(m_server.injectFault(
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"status"_s, 503}, {u"count"_s, 1000}}));
        const QString id = store()->addTask(u"Keep me"_s);

        QProcess command;
        QSignalSpy finished(&command, &QProcess::finished);
        QTimer::singleShot(0, this, [&] {
            if (shortcut)
                QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
            else
                command.start(velnorBinary(), {u"--quit"_s});
        });
        const Guard guard(20s, stillRunning);
        QCOMPARE(QCoreApplication::exec(), 0);
        app->shutDown();
        const auto snapshot = SnapshotFile::load(AppGroup::containerURL());
        QVERIFY(snapshot);
        const bool queued = std::any_of(snapshot->queue.cbegin(), snapshot->queue.cend(),
            [&](const Mutation& mutation) { return mutation.id == id; });
        QVERIFY2(queued, "the unsent edit is in the snapshot");

        // The command returns once the instance has gone.
        instance.reset();
        if (!shortcut) {
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
            QCOMPARE(command.exitCode(), 0);
        }
    }

    // The entry that starts the application at login comes with a sign-in and goes with the
    // sign-out.
    void autostartFollowsTheSession()
    {
        Autostart::Places places;
        places.configHome = m_container->dir.filePath(u"config"_s);
        places.sandboxMarker = m_container->dir.filePath(u"no-sandbox"_s);
        places.program = velnorBinary();
        Autostart autostart(places);
        auto app = makeApp(&autostart);
        const QString entry = autostart.entryPath();

        signIn();
        QVERIFY(QFile::exists(entry));
        store()->signOut();
        QVERIFY(!QFile::exists(entry));
    }
};

QTEST_MAIN(BackgroundTest)
#include "backgroundtest.moc"
