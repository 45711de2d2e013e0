// test-labels: integration dbus
#include "app/addtaskcommand.h"

#include "api/apiclient.h"
#include "api/appgroup.h"
#include "model/environment.h"
#include "platform/keychain.h"
#include "platform/singleinstance.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The path is taken relative to the test executable's own folder, so the tests run the program
// from the same build tree and not an installed one.
QString velnorBinary()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + u"/../src/velnor"_s).absoluteFilePath();
}

// These sentences are compared character for character with standard output, typographic
// apostrophes and full stops included, so a change of wording in the program has to be made here
// too.
const QString signInFirst = u"Open Velnor to sign in first."_s;
const QString queued = u"No connection. I’ll add it when you’re back online."_s;
const QString refused = u"Velnor couldn’t add that task."_s;
const QString notSaved = u"Couldn’t save it. Open Velnor and try again."_s;

// Anchored at both ends and lower case only: an id in braces, in capitals or without hyphens does
// not match.
const QRegularExpression lowercaseUuid(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);

struct Run
{
    // Stays -1 when the program did not start, crashed or was killed, so such a run cannot pass
    // for one of the statuses expected here: 0, 1 or 2.
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// `velnor --add-task` as a program, without a display, against a test server: what it says,
// its exit status, the task the server makes and what it leaves in the outbox. The sign-in token
// lives in the keyring of the test command's private session.
class AddTaskCommandTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    // Launched once and shared by all the tests; what keeps them apart is a new account for each.
    ServerProcess m_server;
    std::unique_ptr<Keychain> m_keyring;
    std::unique_ptr<QTemporaryDir> m_data;
    QString m_token;
    QString m_userId;
    // Numbers the accounts, so each test or data row signs in as a new user and its task counts
    // start from zero.
    int m_accounts = 0;

    // The command finds this folder through XDG_DATA_HOME, which `run` sets to the parent, while
    // this process is pointed at it by the override in `init`. Both have to name the same place.
    QString container() const { return m_data->filePath(u"velnor"_s); }
    QString outbox() const { return container() + u"/Outbox"_s; }

    // An outbox that does not exist, or that is a plain file as in the "outbox cannot be written"
    // row, lists as empty.
    QStringList waiting() const { return QDir(outbox()).entryList({u"*.json"_s}, QDir::Files); }

    // The one capture in the outbox, without its id, which must be one the command chose.
    Json onlyWaitingCapture() const
    {
        const QStringList files = waiting();
        // Every mismatch gives a null value, which equals none of the objects the callers expect,
        // so they need no separate check of the count or the id.
        if (files.size() != 1)
            return Json();
        Json capture = JsonCodec::parse(StoreTesting::readFile(outbox() + u'/' + files.first()));
        // A missing id reads as an empty string, which the pattern then rejects.
        const QString id = QString::fromStdString(capture.value("id", std::string()));
        if (!lowercaseUuid.match(id).hasMatch())
            return Json();
        // The id differs on every run. With it gone, the callers can compare the whole object, so
        // an unexpected extra key fails too.
        capture.erase("id");
        return capture;
    }

    // Without a value the token is removed, which signs the command out. A failed comparison here
    // marks the test as failed but returns only from this helper.
    void storeToken(const std::optional<QString>& token)
    {
        // Removing a token that is already gone has to report Ok as well: the signed-out rows
        // remove it themselves and `cleanup` does so again.
        auto change = token ? m_keyring->write(u"token"_s, *token) : m_keyring->remove(u"token"_s);
        QCOMPARE(Coro::waitFor(std::move(change), 20s).status, Keychain::Status::Ok);
    }

    // Standard input comes in two forms: a pipe that holds `input` and then ends, which may be
    // empty, or the null device when `closedInput` is set.
    Run run(const QStringList& arguments, const QByteArray& input = {}, bool closedInput = false)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, m_data->path());
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        process.setProcessEnvironment(environment);
        // The redirection only takes effect if it is set before the process starts.
        if (closedInput)
            process.setStandardInputFile(QProcess::nullDevice());
        process.start(velnorBinary(), arguments);
        if (!process.waitForStarted(10000))
            return {};
        if (!closedInput) {
            process.write(input);
            // Ends the pipe once the input is written; a command that reads to the end of its
            // input would otherwise wait until the deadline.
            process.closeWriteChannel();
        }
        // The event loop runs meanwhile: the command may call an instance this process serves.
        QDeadlineTimer deadline(30000);
        // Waiting in slices of 5 ms keeps handling events, which a single blocking waitForFinished
        // would not do for the `SingleInstance` in asksTheRunningInstanceToSync.
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(5);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        // A process killed at the deadline counts as a crash exit and gives -1, while a normal
        // exit with 2 gives 2.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // Asks with the token kept in memory, so it still works in the rows where the keyring entry
    // has been removed.
    QHash<QString, TaskItem> serverTasks() const { return StoreTesting::serverTasks(m_server, m_token); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(velnorBinary()), qPrintable(velnorBinary()));
        // The token goes into the keyring under the application's own name: only the keyring of
        // the test command's private session may be touched that way.
        if (qEnvironmentVariableIsEmpty("VELNOR_TEST_WORK"))
            QSKIP("needs the private session and keyring of the test command (scripts/test)");
        m_keyring = std::make_unique<Keychain>(AppGroup::identifier.toString());
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    void init()
    {
        // The order matters: `container()` reads `m_data`, and the server address is set only
        // after the override, so that it applies to this test's container.
        m_data = std::make_unique<QTemporaryDir>();
        AppGroup::setContainerOverride(container());
        AppGroup::setServerURL(m_server.baseUrl());
        const StoreTesting::Account account
            = StoreTesting::signIn(m_server, u"shortcut%1@example.com"_s.arg(++m_accounts));
        m_token = account.token;
        m_userId = account.me.id;
        QVERIFY(!m_token.isEmpty());
        storeToken(m_token);
    }

    void cleanup()
    {
        // Runs after failed tests too, so that neither a token nor a server fault reaches the next
        // test.
        storeToken(std::nullopt);
        QVERIFY(m_server.clearFaults());
        AppGroup::setContainerOverride(std::nullopt);
        m_data.reset();
    }

    void added()
    {
        // The words arrive as separate arguments and have to become one title, joined by a single
        // space.
        const Run result = run({u"--add-task"_s, u"Buy"_s, u"milk"_s});
        QCOMPARE(result.out, u"Added “Buy milk”.\n"_s);
        QCOMPARE(result.exitCode, 0);
        const QList<TaskItem> tasks = serverTasks().values();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().title, u"Buy milk"_s);
        QCOMPARE(tasks.first().source, u"shortcut"_s);
        // Made under the id the command chose, so that a repeated post finds it.
        QVERIFY2(lowercaseUuid.match(tasks.first().id).hasMatch(), qPrintable(tasks.first().id));
        QVERIFY(waiting().isEmpty());
    }

    void readsAPipe()
    {
        // The line break that ends the piped text must not become part of the title.
        const Run result = run({u"--add-task"_s}, "Call Ada\n");
        QCOMPARE(result.out, u"Added “Call Ada”.\n"_s);
        // `value(0)` gives a default task when the list is empty, so a missing task fails the
        // comparison instead of reading out of range.
        QCOMPARE(serverTasks().values().value(0).title, u"Call Ada"_s);
    }

    void emptyTextGoesWithoutText()
    {
        // An empty argument still counts as a sentence that was given. Leaving the argument out
        // altogether is the case in nothingToAdd, which ends with status 2.
        const Run result = run({u"--add-task"_s, QString()});
        QCOMPARE(result.exitCode, 0);
        // The stand-in server names a capture without text itself.
        QCOMPARE(serverTasks().values().value(0).title, u"New task"_s);
    }

    void outcomes_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("serverReachable");
        QTest::addColumn<bool>("outboxWritable");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<int>("tasks");

        auto fault = [](int status, const QString& body = u"nope"_s) {
            return QJsonObject{{u"path"_s, u"api/capture"_s}, {u"status"_s, status}, {u"body"_s, body}};
        };
        QTest::newRow("signed out: 401") << QJsonObject() << false << true << true << signInFirst << 1 << false << 0;
        // Failures that may pass (500, 429, 503, no connection) keep the capture and exit with 0,
        // since nothing is lost. A 422 would be refused again, so it exits with 1 and leaves
        // nothing waiting.
        QTest::newRow("server error") << fault(500) << true << true << true << queued << 0 << true << 0;
        QTest::newRow("too many requests") << fault(429) << true << true << true << queued << 0 << true << 0;
        QTest::newRow("no server") << QJsonObject() << true << false << true << queued << 0 << true << 0;
        QTest::newRow("refused for good") << fault(422) << true << true << true << refused << 1 << false << 0;
        // The fault replaces only the body, so the server does make the task. The command cannot
        // read the answer and queues the capture as well, hence both a waiting file and one task.
        QTest::newRow("unreadable 2xx") << QJsonObject{{u"path"_s, u"api/capture"_s}, {u"body"_s, u"<html>"_s}} << true
                                        << true << true << queued << 0 << true << 1;
        // The 503 is what sends the command to the outbox; a post that succeeded would not show
        // that the outbox cannot be written.
        QTest::newRow("outbox cannot be written") << fault(503) << true << true << false << notSaved << 1 << false << 0;
    }

    void outcomes()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, signedIn);
        QFETCH(bool, serverReachable);
        QFETCH(bool, outboxWritable);
        QFETCH(QString, dialog);
        QFETCH(int, exitCode);
        // This flag hides the file-level sentence of the same name, so the expected sentence is
        // read from `dialog`.
        QFETCH(bool, queued);
        QFETCH(int, tasks);

        if (!fault.isEmpty())
            QVERIFY(m_server.injectFault(fault));
        if (!signedIn)
            storeToken(std::nullopt);
        // Only the address given to the command changes. The test server keeps running, and
        // `serverTasks` still asks it to confirm that no task was made.
        if (!serverReachable)
            AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        if (!outboxWritable) {
            QVERIFY(QDir().mkpath(container()));
            // A plain file takes the name the outbox folder needs, so no capture can be stored
            // under it. Unlike removed permissions, this also works when the tests run as root.
            QFile blocker(outbox());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        const Run result = run({u"--add-task"_s, u"Buy milk"_s});
        QCOMPARE(result.out, dialog + u'\n');
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(serverTasks().size(), tasks);
        if (queued) {
            const Json waiting = onlyWaitingCapture();
            QVERIFY2(waiting == JsonCodec::parse(R"({"text":"Buy milk","source":"shortcut"})"), waiting.dump().c_str());
        } else {
            QVERIFY(waiting().isEmpty());
        }
    }

    // The open window shows what the command added without waiting for its next poll: the running
    // instance is asked to sync, and its window stays where it is.
    void asksTheRunningInstanceToSync_data()
    {
        // 0 stands for no injected fault.
        QTest::addColumn<int>("captureStatus");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("asked");
        QTest::newRow("added") << 0 << true << true;
        QTest::newRow("queued: the instance sends the outbox") << 503 << true << true;
        QTest::newRow("signed out: nothing to show") << 0 << false << false;
        QTest::newRow("refused: nothing to show") << 422 << true << false;
    }

    void asksTheRunningInstanceToSync()
    {
        QFETCH(int, captureStatus);
        QFETCH(bool, signedIn);
        QFETCH(bool, asked);
        if (captureStatus != 0)
            QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"status"_s, captureStatus}}));
        if (!signedIn)
            storeToken(std::nullopt);
        // This process plays the running application, and the event loop inside `run` answers the
        // command's call. The spies are connected before the command starts, so no request is
        // missed.
        SingleInstance running;
        running.setActions({SingleInstance::syncAction.toString()});
        QCOMPARE(running.claim(), SingleInstance::Role::Primary);
        QSignalSpy actions(&running, &SingleInstance::actionRequested);
        QSignalSpy activations(&running, &SingleInstance::activateRequested);

        const Run result = run({u"--add-task"_s, u"Buy milk"_s});
        QVERIFY2(result.exitCode == 0 || !asked, qPrintable(result.out + result.err));
        // Checked without waiting: the request has to arrive before the command has ended.
        QCOMPARE(actions.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(actions.first().first().toString(), u"sync"_s);
        QCOMPARE(activations.size(), 0);
    }

    // An empty sentence that cannot be sent waits with its empty text.
    void queuedEmptyTextKeepsIt()
    {
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"status"_s, 500}}));
        const Run result = run({u"--add-task"_s, QString()});
        QCOMPARE(result.out, queued + u'\n');
        const Json waiting = onlyWaitingCapture();
        // The outbox file keeps the empty text as a key, whereas the posted body leaves the key
        // out, as the "empty text" row of `body` shows.
        QVERIFY2(waiting == JsonCodec::parse(R"({"text":"","source":"shortcut"})"), waiting.dump().c_str());
    }

    // The body carries the source, the new task's id and the text only when there is one.
    void body_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        // The keys are listed in alphabetical order because `body` sorts what was sent before
        // comparing.
        QTest::newRow("text") << u"Buy milk"_s << QStringList{u"id"_s, u"source"_s, u"text"_s};
        QTest::newRow("empty text") << QString() << QStringList{u"id"_s, u"source"_s};
    }

    void body()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        // Here the command runs inside the test process, with a container of its own, because the
        // recorder has to see the request itself.
        StoreTesting::Container container;
        container.setToken(m_token);
        AppGroup::setServerURL(m_server.baseUrl());
        StoreTesting::RecordingNetwork network;

        const AddTaskCommand::Result result = Coro::waitFor(AddTaskCommand::perform(text), 30s);
        QCOMPARE(result.outcome, AddTaskCommand::Outcome::Added);
        const auto posted = network.matching("POST", u"api/capture"_s);
        QCOMPARE(posted.size(), 1);
        const Json body = posted.first().json();
        QStringList sent;
        for (const auto& [key, value] : body.items())
            sent.append(QString::fromStdString(key));
        sent.sort();
        QCOMPARE(sent, keys);
        QCOMPARE(body.at("source").get<std::string>(), "shortcut");
        QVERIFY(lowercaseUuid.match(QString::fromStdString(body.at("id").get<std::string>())).hasMatch());
    }

    // The answer is lost after the server made the task: the capture waits in the outbox under
    // the id of the first post, and sending it finds that task instead of making a second one.
    void timedOutPostIsNotMadeTwice()
    {
        StoreTesting::Container container;
        container.setToken(m_token);
        AppGroup::setServerURL(m_server.baseUrl());
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"delayMs"_s, 1500}}));
        // The answer takes 1500 ms and the client gives up after 300 ms, so the post times out
        // although the server carries it out.
        APIClient::setTransferTimeout(300ms);
        const AddTaskCommand::Result result = Coro::waitFor(AddTaskCommand::perform(u"Buy milk"_s), 30s);
        // Set back before the first check, since a failed check returns at once and would leave
        // the short limit to later tests. Sending the outbox below needs the longer limit too.
        APIClient::setTransferTimeout(20s);
        QCOMPARE(result.outcome, AddTaskCommand::Outcome::Queued);
        QCOMPARE(QDir(container.outboxPath()).entryList({u"*.json"_s}, QDir::Files).size(), 1);

        Coro::waitFor(AppGroup::drainOutbox(APIClient{m_server.baseUrl(), m_token}, m_userId), 30s);
        QVERIFY(QDir(container.outboxPath()).entryList({u"*.json"_s}, QDir::Files).isEmpty());
        const QList<TaskItem> tasks = serverTasks().values();
        // One task after two posts shows that the second was matched by its id.
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().title, u"Buy milk"_s);
    }

    // With no sentence, no terminal, no pipe and no display there is nobody to ask.
    void nothingToAdd()
    {
        const Run result = run({u"--add-task"_s}, {}, true);
        // Status 2 sets apart a call with nothing to add from a task that failed, which gives 1.
        // The explanation goes to standard error, and standard output stays empty.
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.isEmpty());
        QVERIFY(!result.err.isEmpty());
        QVERIFY(serverTasks().isEmpty());
    }
};

// The main function without a GUI creates only a QCoreApplication, so the test needs no display
// but still has the event loop that `run` relies on.
QTEST_GUILESS_MAIN(AddTaskCommandTest)
#include "addtaskcommandtest.moc"
