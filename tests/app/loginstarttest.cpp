// test-labels: integration dbus
//
// A start at login as the desktop makes it: the command of the autostart entry written at sign-in,
// run in a session where a user is signed in. With no window, the reminders reach the desktop's
// notification service (a stand-in on the test bus) on time, Done and the snooze reach the
// stand-in server, and `velnor --quit` ends it with the edit the server could not take on disk,
// sent by the next start.
#include "api/appgroup.h"
#include "model/isodates.h"
#include "platform/autostart.h"
#include "platform/keychain.h"
#include "store/snapshot.h"
#include "store/storetesting.h"
#include "testlib/coro.h"
#include "testlib/fakenotificationservice.h"
#include "testlib/velnorprogram.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;

namespace {

QStringList execCommand(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The test's program path needs no quoting: the words are the arguments.
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5)).split(u' ', Qt::SkipEmptyParts);
    }
    return {};
}

} // namespace

class LoginStartTest : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    std::unique_ptr<FakeNotificationDesktop> m_desktop;
    std::unique_ptr<Keychain> m_keyring;
    QTemporaryDir m_home;
    QString m_token;

    QString container() const { return m_home.filePath(u"data/velnor"_s); }

    QProcessEnvironment sessionEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
        environment.insert(u"XDG_STATE_HOME"_s, m_home.filePath(u"state"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return environment;
    }

    // Starts the program as the desktop starts the entry's command.
    void startAtLogin(QProcess& velnor, const QStringList& command)
    {
        QVERIFY(command.size() >= 2);
        velnor.setProcessEnvironment(sessionEnvironment());
        velnor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        velnor.setStandardOutputFile(QProcess::nullDevice());
        velnor.start(command.first(), command.mid(1));
        QVERIFY(velnor.waitForStarted());
    }

    int quitCommand()
    {
        QProcess command;
        command.setProcessEnvironment(sessionEnvironment());
        QSignalSpy finished(&command, &QProcess::finished);
        command.start(velnorBinary(), {u"--quit"_s});
        if (!QTest::qWaitFor([&] { return finished.count() == 1; }, 40000))
            return -1;
        return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
    }

    void addTask(const QString& id, const QString& title, const QDateTime& remindAt)
    {
        const Json task{{"entity", "task"}, {"id", id.toStdString()}, {"op", "upsert"},
            {"patch", {{"title", title.toStdString()}, {"remindAt", formatISOFractional(remindAt).toStdString()}}}};
        QCOMPARE(
            m_server.request("POST", u"api/sync"_s, Json{{"mutations", Json::array({task})}}, m_token).status, 200);
    }

    std::optional<NotifyCall> shown(const QString& summary) { return m_desktop->service().callShowing(summary); }

    // Waits for the reminder of `title` and checks it came at its time.
    NotifyCall waitForReminder(const QString& title, const QDateTime& at)
    {
        NotifyCall call;
        [&] {
            QVERIFY2(QTest::qWaitFor([&] { return shown(title).has_value(); }, 60000), qPrintable(title));
            call = *shown(title);
            QVERIFY2(call.received >= at, "shown before its time");
            QVERIFY2(call.received < at.addSecs(10), "shown late");
            QVERIFY(call.actions.contains(u"DONE"_s) && call.actions.contains(u"SNOOZE_15"_s));
        }();
        return call;
    }

    TaskItem serverTask(const QString& id) const { return serverTasks(m_server, m_token).value(id); }

    // Whether the running instance has taken the answer to notification `id`: it forgets the
    // notification in its file in the same step as it makes the edit.
    bool answered(uint id) const
    {
        try {
            const Json file = JsonCodec::parse(readFile(container() + u"/Notifications.json"_s));
            const Json shown = file.value("shown", Json::array());
            return std::none_of(
                shown.begin(), shown.end(), [id](const Json& entry) { return entry.value("id", 0u) == id; });
        } catch (...) {
            return false;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(velnorBinary()), qPrintable(velnorBinary()));
        // The token goes into the keyring under the application's own name: only the keyring of
        // the test command's private session may be touched that way.
        if (qEnvironmentVariableIsEmpty("VELNOR_TEST_WORK"))
            QSKIP("needs the private session and keyring of the test command (scripts/test)");
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
        m_desktop = std::make_unique<FakeNotificationDesktop>();
        QVERIFY(m_desktop->isRunning());
        m_keyring = std::make_unique<Keychain>(AppGroup::identifier.toString());
    }

    void cleanupTestCase()
    {
        if (m_keyring)
            Coro::waitFor(m_keyring->remove(u"token"_s), 20s);
    }

    void remindersAfterALoginStart()
    {
        const Account account = signIn(m_server, u"login@example.com"_s);
        m_token = account.token;
        QVERIFY(!m_token.isEmpty());
        QCOMPARE(Coro::waitFor(m_keyring->write(u"token"_s, m_token), 20s).status, Keychain::Status::Ok);
        // The session's shared settings name the test's server; notifications were allowed once.
        AppGroup::setContainerOverride(container());
        const auto restore = qScopeGuard([] { AppGroup::setContainerOverride(std::nullopt); });
        AppGroup::setServerURL(m_server.baseUrl());
        QFile notifications(container() + u"/Notifications.json"_s);
        QVERIFY(notifications.open(QIODevice::WriteOnly));
        notifications.write(R"({"asked": true})");
        notifications.close();

        // The entry a sign-in writes.
        Autostart::Places places;
        places.configHome = m_home.filePath(u"config"_s);
        places.sandboxMarker = m_home.filePath(u"no-sandbox"_s);
        places.program = velnorBinary();
        QVERIFY(Autostart(places).enable());
        const QStringList command = execCommand(places.configHome + u"/autostart/velnor.desktop"_s);
        QCOMPARE(command, (QStringList{velnorBinary(), u"--background"_s}));

        // Three reminders, each far enough ahead for the start to schedule it.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QDateTime doneAt = QDateTime::fromSecsSinceEpoch(now + 15, Qt::UTC);
        const QDateTime snoozeAt = doneAt.addSecs(2);
        const QDateTime offlineAt = doneAt.addSecs(4);
        addTask(u"t-done"_s, u"Water the plants"_s, doneAt);
        addTask(u"t-snooze"_s, u"Call the plumber"_s, snoozeAt);
        addTask(u"t-offline"_s, u"Book the train"_s, offlineAt);

        QProcess velnor;
        startAtLogin(velnor, command);
        const auto stop = qScopeGuard([&] {
            if (velnor.state() != QProcess::NotRunning) {
                velnor.kill();
                velnor.waitForFinished();
            }
        });

        const NotifyCall done = waitForReminder(u"Water the plants"_s, doneAt);
        QVERIFY(m_desktop->emitSignal(u"ActionInvoked"_s, {done.id, u"DONE"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(serverTask(u"t-done"_s).status, TaskStatus::Done, 20000);

        const NotifyCall snooze = waitForReminder(u"Call the plumber"_s, snoozeAt);
        QVERIFY(m_desktop->emitSignal(u"ActionInvoked"_s, {snooze.id, u"SNOOZE_15"_s}));
        const auto snoozedTo = [&] { return parseISODate(serverTask(u"t-snooze"_s).remindAt); };
        QTRY_VERIFY_WITH_TIMEOUT(snoozedTo() && *snoozedTo() > snoozeAt.addSecs(14 * 60), 20000);

        // The server stops taking edits; Done is kept, and the quit writes it to disk.
        const NotifyCall offline = waitForReminder(u"Book the train"_s, offlineAt);
        QVERIFY(m_server.injectFault(
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"status"_s, 503}, {u"count"_s, 1000}}));
        QVERIFY(m_desktop->emitSignal(u"ActionInvoked"_s, {offline.id, u"DONE"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(answered(offline.id), 20000);
        QCOMPARE(quitCommand(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(velnor.state(), QProcess::NotRunning, 10000);
        QCOMPARE(velnor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(velnor.exitCode(), 0);
        const auto snapshot = SnapshotFile::load(container());
        QVERIFY(snapshot);
        const bool kept = std::any_of(snapshot->queue.cbegin(), snapshot->queue.cend(),
            [](const Mutation& mutation) { return mutation.id == u"t-offline"; });
        QVERIFY2(kept, "the unsent Done is in the snapshot");
        QCOMPARE(serverTask(u"t-offline"_s).status, TaskStatus::Open);

        // The next login sends it.
        QVERIFY(m_server.clearFaults());
        QProcess next;
        startAtLogin(next, command);
        QTRY_COMPARE_WITH_TIMEOUT(serverTask(u"t-offline"_s).status, TaskStatus::Done, 30000);
        QCOMPARE(quitCommand(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(next.state(), QProcess::NotRunning, 10000);
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(LoginStartTest)
#include "loginstarttest.moc"
