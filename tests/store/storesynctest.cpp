// test-labels: integration
#include "model/environment.h"
#include "store/preparedpage.h"
#include "store/snapshot.h"
#include "store/storelists.h"
#include "store/taskkeys.h"
#include "store/tasklist.h"
#include "storetesting.h"
#include "testlib/coro.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;

namespace {

// Tests compare times such as lastSyncedAt with this value exactly, which works because the pin
// below holds the clock still. Where a test must tell a new sync time from an old one, it moves
// the pin 60 seconds on and afterwards puts it back here.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);

// Joins the batches in the order in which the pushes were recorded, so that one comparison with
// the queue checks the content, the order and the borders between batches together.
QList<Mutation> concatenated(const QList<RecordingNetwork::Exchange>& pushes)
{
    QList<Mutation> all;
    for (const auto& push : pushes)
        all += push.mutations();
    return all;
}

// Starts from a complete task and lays the overrides over it as a JSON merge patch: a member given
// replaces the default, and a null removes it. So {"id": "t-2"} gives a task t-2 of owner "u-1"
// titled "Server copy". Two tasks built with the same overrides are equal, dates included, which
// the rows about unchanged pages rely on.
TaskItem pageTask(const QByteArray& overrides)
{
    Json json = Json::parse(R"({"id": "t-1", "ownerId": "u-1", "title": "Server copy", "notes": "",
        "status": "open", "bucket": "inbox", "important": false, "source": "manual", "sortKey": "m",
        "createdAt": "2025-03-01T08:00:00.000Z", "updatedAt": "2025-03-10T08:00:00.000Z"})");
    json.merge_patch(JsonCodec::parse(overrides));
    return TaskItem::fromJson(json);
}

// What a merge left in the store, in a form the table can state.
Json mergeResult(const Store& store)
{
    // Started as an empty object, since a default-made Json is null and would not equal the {}
    // that a table row states for an empty store.
    Json tasks = Json::object();
    for (const TaskItem& task : store.tasks())
        tasks[task.id.toString().toStdString()] = task.title.toString().toStdString();
    Json comments = Json::object();
    for (const Comment& comment : store.comments())
        comments[comment.id.toStdString()] = comment.body.toStdString();
    Json notifications = Json::object();
    // The map holds one string per notification, either the time it was read or "unread", so a row
    // can tell a kept notification from an updated one.
    for (const AppNotification& notification : store.notifications())
        notifications[notification.id.toStdString()]
            = notification.readAt ? notification.readAt->toStdString() : std::string("unread");
    Json members = Json::object();
    for (const Member& member : store.members())
        members[member.id.toStdString()] = member.name.toStdString();
    // The cursor is part of the result, so each comparison also checks that the merge moved the
    // store on to the page's cursor.
    return Json{{"tasks", tasks}, {"comments", comments}, {"notifications", notifications}, {"members", members},
        {"cursor", store.cursor()}};
}

// A server whose pull pages come from a function of the requested cursor; every page says there
// is more. One request per connection. With `failFrom`, that pull and the later ones answer 500;
// with `withTasks`, each page brings the owner "u-1" a task named after its cursor.
class PageStub : public QObject
{
public:
    // With the default failFrom of 0 no pull fails, since answer() looks at the number only when
    // it is above zero.
    explicit PageStub(std::function<qint64(qint64 since)> nextCursor, int failFrom = 0, bool withTasks = false)
        : m_nextCursor(std::move(nextCursor))
        , m_failFrom(failFrom)
        , m_withTasks(withTasks)
    {
        // The loop takes what is pending until nextPendingConnection() returns null.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // A pending socket starts as a child of the server. Given to the stub, it lives
                // until the stub is destroyed, as nothing here deletes it earlier.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
        // No port is given, so the system picks a free one, and baseUrl() has a usable port only
        // after this call.
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl baseUrl() const { return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_server.serverPort())); }
    // Counts the requests answered, the failing ones included. Tests read it to see how many pulls
    // a sync made.
    int pulls = 0;

private:
    // Reads the cursor out of the request line, asks m_nextCursor for the next one and writes a
    // whole HTTP response. A readyRead is taken as one complete request, so the request has to
    // arrive in one piece.
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        const qsizetype since = request.indexOf("since=");
        ++pulls;
        // The count was raised just above, so pulls is the number of this request, from 1. With
        // failFrom 3, pulls 1 and 2 succeed and the third is the first to answer 500.
        const bool failing = m_failFrom > 0 && pulls >= m_failFrom;
        // Skips the 6 characters of "since=" and reads up to the next space, the one before the
        // HTTP version. In "GET /api/sync?since=12 HTTP/1.1" the match is at 14 and the space at
        // 22, so 2 characters are taken from 20: "12".
        const qint64 cursor
            = m_nextCursor(request.mid(since + 6, request.indexOf(' ', since) - since - 6).toLongLong());
        Json tasks = Json::array();
        // The id comes from the cursor the page returns, not from the one requested: a pull with
        // since=0 that answers cursor 1 brings "t-1".
        if (m_withTasks)
            tasks.push_back(pageTask("{\"id\": \"t-" + QByteArray::number(cursor) + "\"}").toJson());
        // hasMore stays true whatever the cursor is, so a client that trusted it alone would go on
        // pulling without end.
        const QByteArray body = failing ? QByteArrayLiteral("{}")
                                        : QByteArray::fromStdString(Json{{"tasks", tasks}, {"comments", Json::array()},
                                            {"users", Json::array()}, {"cursor", cursor},
                                            {"hasMore", true}}.dump());
        // The length is given and the connection announced as closing, so the client knows where
        // the body ends and opens a new connection for its next pull.
        socket->write((failing ? "HTTP/1.1 500 Internal Server Error" : "HTTP/1.1 200 OK")
            + QByteArrayLiteral("\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: ")
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the bytes written above have gone out; disconnectFromHost() waits for
        // pending data.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::function<qint64(qint64)> m_nextCursor;
    int m_failFrom = 0;
    bool m_withTasks = false;
};

} // namespace

// Tests how Store pushes its queue, drains the outbox, pulls pages and merges them. Most tests
// talk to a real server process; PageStub stands in where the pages must follow a fixed pattern,
// and the merge tests hand pages to the store directly. What the tests share is the pinned clock,
// the server process, the server address and the transfer timeout, so a test that changes one of
// these has to leave it fit for the next.
class StoreSyncTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    // Launched once in initTestCase() and used by the tests that need no special page size. They
    // stay apart by signing in to new accounts, which is why a test can expect exact task counts
    // from it.
    ServerProcess m_server;
    // Raised and never reset, so two sign-ins never share an account, even across the rows of a
    // data-driven test.
    int m_accounts = 0;

    // The counter goes up before it is used, so the first account carries the number 1.
    QString newEmail() { return u"sync%1@example.com"_s.arg(++m_accounts); }

    // A store signed in to a new account of the test server, after its first sync.
    std::unique_ptr<Store> signedIn(const Effects& effects, Account& account, ServerProcess* server = nullptr)
    {
        ServerProcess& target = server ? *server : m_server;
        // Set before the store is made, so that its first sync already goes to the server on which
        // the account exists.
        AppGroup::setServerURL(target.baseUrl());
        account = signIn(target, newEmail());
        // A null store tells the test that the sign-in failed. The check macros cannot be used
        // here, since they return without a value, so each caller does QVERIFY(store) itself.
        if (account.token.isEmpty())
            return nullptr;
        auto store = std::make_unique<Store>(effects.options());
        // Waiting here puts the first sync behind the test. A RecordingNetwork or signal spy made
        // afterwards sees just the exchanges and changes of the syncs the test starts.
        Coro::waitFor(store->didSignIn(account.token, account.me));
        return store;
    }

    // Writes to the account past the store, as a second device would. The store under test learns
    // of the change only when it pulls.
    void pushToServer(const QString& token, const QList<Mutation>& mutations, ServerProcess* server = nullptr)
    {
        ServerProcess& target = server ? *server : m_server;
        const auto reply
            = target.request("POST", u"api/sync"_s, Json{{"mutations", JsonCodec::encode(mutations)}}, token);
        // A failed check returns from this helper, not from the test that called it; the test is
        // marked as failed but runs on.
        QCOMPARE(reply.status, 200);
    }

    // The mutation carries the title alone. The same helper creates a task when the server does
    // not know the id and renames it when it does, as syncedPageLetsGoOfReplacedListKeys() does
    // with 30 of its 40 tasks.
    static Mutation upsert(const QString& id, const QString& title)
    {
        return Mutation{u"task"_s, id, u"upsert"_s, {{u"title"_s, title}}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Moves the standard locations to test directories, so that a run does not touch the files
        // of the user who starts it.
        QStandardPaths::setTestModeEnabled(true);
        // A failure here makes Qt Test skip the test functions, so none of them runs without a
        // server.
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    // Runs after each test function and each data row, also when a check failed and returned
    // early. A fault that was not used up, or the 400 ms timeout that outcome() sets, would
    // otherwise reach the next test.
    void cleanup()
    {
        m_server.clearFaults();
        APIClient::setTransferTimeout(20s);
    }

    // Polls that bring nothing new leave the snapshot file alone; the first change writes it.
    void idleSyncWritesNoSnapshot()
    {
        // The order of these locals matters, here and in the tests below. They are destroyed in
        // reverse, so the store goes first, then the effects whose options it was built with, and
        // the container last.
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        // Gives the sync a change, so that there is a snapshot file to plant the text in.
        store->addTask(u"Call the bank"_s);
        Coro::waitFor(store->sync());
        store->flushSnapshot();
        QVERIFY(QFile::exists(container.snapshotPath()));
        // A planted text shows whether the store writes the file again.
        const QByteArray planted = "planted"_ba;
        {
            // The block closes the file, and so writes out the text, before the store or
            // fileText() opens it again.
            QFile file(container.snapshotPath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(planted);
        }
        // A file that cannot be opened reads as empty, which differs from the planted text, so a
        // deleted snapshot fails the check in the loop below too.
        const auto fileText = [&] {
            QFile file(container.snapshotPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        for (int poll = 0; poll < 2; ++poll) {
            Coro::waitFor(store->sync());
            // A poll that failed would also leave the file alone. This check makes sure that the
            // untouched file comes from a successful sync without news.
            QVERIFY(store->online());
            store->flushSnapshot();
            QCOMPARE(fileText(), planted);
        }

        // The account holds the one task added above, so the first entry of the hash is that task.
        pushToServer(account.token, {upsert(store->tasks().cbegin()->id, u"Renamed elsewhere"_s)});
        Coro::waitFor(store->sync());
        store->flushSnapshot();
        // Both checks are needed: the first shows that the file was written again, the second that
        // what was written includes the pulled change.
        QVERIFY(fileText() != planted);
        QVERIFY(fileText().contains("Renamed elsewhere"));
    }

    // The list keys of the records a synced page replaced go once nothing else holds those
    // records, here well before so many gather that every kept key is looked at.
    void syncedPageLetsGoOfReplacedListKeys()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        // Pads the number to 12 digits to fill the last group of a UUID: idOf(7) ends in
        // 000000000007. The same number gives the same id, so the renames below hit the tasks
        // created here.
        const auto idOf = [](int i) { return u"00000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QLatin1Char('0')); };
        QList<Mutation> created;
        for (int i = 0; i < 40; ++i)
            created.append(upsert(idOf(i), u"Task %1"_s.arg(i)));
        pushToServer(account.token, created);
        Coro::waitFor(store->sync());
        const qsizetype live = store->tasks().size();
        QVERIFY(live >= 40);

        TaskKeys keys;
        // Cuts a list from the tasks the store holds now and hands its rows to the keys. The list
        // is local and gone when the lambda returns, so it does not keep old records alive itself.
        const auto recut = [&] {
            const TaskList list = TaskList::of(store->tasks());
            keys.keyed(list.rows(), &store->tasks());
        };
        recut();
        // Cutting again at each change makes the keys meet both the old and the new records, as a
        // list on screen would.
        connect(store.get(), &Store::tasksChanged, this, recut);
        QCOMPARE(keys.size(), live);

        QList<Mutation> renamed;
        // Renaming keeps the ids, so 30 records are replaced while the number of live ones stays
        // the same. If the keys of the replaced records stayed, a store of 40 tasks would end with
        // 70 keys instead of 40.
        for (int i = 0; i < 30; ++i)
            renamed.append(upsert(idOf(i), u"Renamed %1"_s.arg(i)));
        pushToServer(account.token, renamed);
        Coro::waitFor(store->sync());
        // Makes sure that the page was really merged; without replaced records the size check at
        // the end would prove nothing.
        QCOMPARE(store->tasks().value(idOf(7)).title, u"Renamed 7"_s);
        store->flushSnapshot();
        // The page and the state before it are let go on workers.
        QThreadPool::globalInstance()->waitForDone();
        // The slot refers to locals of this test, and keys is destroyed before the store, so the
        // connection must not last until the store goes.
        disconnect(store.get(), &Store::tasksChanged, this, nullptr);
        // This cut comes after the workers have finished, so the size is read when they no longer
        // hold the replaced records.
        recut();
        QCOMPARE(keys.size(), live);
    }

    // 450 additions give two full batches of 200 and a rest of 50. Comparing the joined batches
    // with the queue then shows that nothing is lost, doubled or moved at the borders.
    void push_sendsBatchesOf200InQueueOrder()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        for (int i = 0; i < 450; ++i)
            store->addTask(u"Task %1"_s.arg(i));
        // Copied before the sync, which empties the store's own queue.
        const QList<Mutation> queued = store->queue();
        // Made after the sign-in, so that the exchanges of the first sync are not counted.
        RecordingNetwork network;

        Coro::waitFor(store->sync());

        const auto pushes = network.pushes();
        QCOMPARE(pushes.size(), 3);
        QCOMPARE(pushes[0].mutations().size(), 200);
        QCOMPARE(pushes[1].mutations().size(), 200);
        QCOMPARE(pushes[2].mutations().size(), 50);
        QCOMPARE(concatenated(pushes), queued);
        QVERIFY(store->queue().isEmpty());
        QVERIFY(store->online());
        QCOMPARE(store->lastSyncedAt(), std::optional(pinnedNow));
        // The pull brought the server's copies in place of the local ones.
        QCOMPARE(store->tasks(), serverTasks(m_server, account.token));
        QCOMPARE(store->tasks().size(), 450);
    }

    // Refuses the second of three batches. The accepted 200 mutations must leave the queue, while
    // the refused 200 and the 50 behind them must stay in their order.
    void push_failedBatchKeepsItAndWhatFollows()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        for (int i = 0; i < 450; ++i)
            store->addTask(u"Task %1"_s.arg(i));
        const QList<Mutation> queued = store->queue();
        const auto syncedBefore = store->lastSyncedAt();
        // Without the moved clock a lastSyncedAt wrongly set by the failed run would equal the old
        // value, and the comparison below could not see it.
        m_pin.setNow(pinnedNow.addSecs(60));
        RecordingNetwork network;
        int posts = 0;
        // The counter comes last in the condition, so only posts to api/sync raise it. The first
        // goes through, the second is refused, and from the third on nothing is.
        network.refuse = [&posts](const RecordingNetwork::Exchange& exchange) {
            return exchange.method == "POST" && exchange.path == u"api/sync"_s && ++posts == 2;
        };

        Coro::waitFor(store->sync());
        // Put back before the checks, since a failed check returns at once and would leave the
        // moved clock to the tests that follow.
        m_pin.setNow(pinnedNow);

        // Of 450 mutations the first 200 were accepted, so 250 remain: the whole refused batch and
        // the last 50.
        QCOMPARE(store->queue(), queued.mid(200));
        QVERIFY(!store->online());
        QCOMPARE(store->lastSyncedAt(), syncedBefore);
        // Neither the outbox nor the pull ran after the failed push.
        QCOMPARE(network.pulls().size(), 0);
        // The accepted push and the refused one are the whole traffic of the run; the third batch
        // was not tried.
        QCOMPARE(network.exchanges.size(), 2);
        QCOMPARE(serverTasks(m_server, account.token).size(), 200);

        // The next run sends the rest, in order.
        network.refuse = nullptr;
        Coro::waitFor(store->sync());
        QVERIFY(store->queue().isEmpty());
        // The recorder keeps the refused push as well, so the first two entries belong to the
        // first run. What follows is the second run, with batches of 200 and 50.
        QCOMPARE(concatenated(network.pushes().mid(2)), queued.mid(200));
        QVERIFY(store->online());
    }

    // A run must look at the queue again after each batch. The task added during the first push
    // goes out in a second push of the same run, without another call of sync().
    void push_mutationQueuedWhileABatchTravelsIsSentNext()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        store->addTask(u"First"_s);
        // The delay keeps the first push under way for 300 ms, so that the timer at 100 ms adds
        // the second task while the batch travels.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"delayMs"_s, 300}}));
        RecordingNetwork network;

        auto running = store->sync();
        QString second;
        QTimer::singleShot(100, store.get(), [&] { second = store->addTask(u"Second"_s); });
        Coro::waitFor(std::move(running));

        const auto pushes = network.pushes();
        QCOMPARE(pushes.size(), 2);
        // The second task was queued after this batch was made up, so it must not be in it, and
        // the answer to this batch must not remove it from the queue.
        QCOMPARE(pushes[0].mutations().size(), 1);
        QCOMPARE(pushes[1].mutations().size(), 1);
        QCOMPARE(pushes[1].mutations().first().id, second);
        QVERIFY(store->queue().isEmpty());
        QCOMPARE(serverTasks(m_server, account.token).size(), 2);
    }

    // A 2xx page from a proxy or a captive portal says nothing about the batch: it stays queued and
    // goes again. The server may see it twice, as after any lost answer; it is never lost.
    void push_unreadableReplyIsSentAgain()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        const QString id = store->addTask(u"Water the plants"_s);
        const QList<Mutation> queued = store->queue();
        // The status says success, but the body is not JSON. The second run below gets a real
        // reply, so the fault covers one request.
        QVERIFY(m_server.injectFault(
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"status"_s, 200}, {u"body"_s, u"<html>"_s}}));
        RecordingNetwork network;

        Coro::waitFor(store->sync());
        QCOMPARE(store->queue(), queued);
        QVERIFY(!store->online());
        // The snapshot is written some time after the run, so the check repeats until it holds. A
        // missing file counts as an empty queue and merely keeps it waiting. That the queue is in
        // the file matters because it must also outlive a restart.
        QTRY_COMPARE(SnapshotFile::load(container.dir.path()).value_or(StoreSnapshot()).queue, queued);

        Coro::waitFor(store->sync());
        QCOMPARE(network.pushes().size(), 2);
        // The same mutations go again unchanged, so a server that did apply them the first time
        // sees the same ids.
        QCOMPARE(network.pushes().last().mutations(), queued);
        QVERIFY(store->queue().isEmpty());
        QVERIFY(store->online());
        QVERIFY(serverTasks(m_server, account.token).contains(id));
    }

    // A second call of sync() during a run starts nothing of its own: it finishes when the running
    // one does. Both tasks must complete, whichever is awaited first.
    void sync_callersJoinTheRunningRun()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        RecordingNetwork network;
        QSignalSpy runs(store.get(), &Store::syncTaskChanged);

        auto first = store->sync();
        auto second = store->sync();
        // The run has started although nothing has been awaited yet, so a caller can read the
        // state directly after the call.
        QVERIFY(store->isSyncing());
        Coro::waitFor(std::move(second));
        QVERIFY(!store->isSyncing());
        Coro::waitFor(std::move(first));

        // One signal for the start of the run and one for its end; a second run would add two
        // more.
        QCOMPARE(runs.size(), 2);
        QCOMPARE(network.pulls().size(), 1);
        // An empty queue sends no push.
        QCOMPARE(network.pushes().size(), 0);
    }

    // Five tasks at two per page come as 2, 2 and 1, so a full pull takes three requests, each
    // asking from the cursor that the page before returned.
    void pull_followsTheCursorUntilNoMore()
    {
        ServerProcess paged;
        // The shared server uses its own page size, so this test launches a second one and has to
        // pass it to the helpers.
        QVERIFY2(paged.launch({u"--page-size"_s, u"2"_s}), qPrintable(paged.errorText()));
        Container container;
        Effects effects;
        AppGroup::setServerURL(paged.baseUrl());
        const Account account = signIn(paged, newEmail());
        QList<Mutation> created;
        for (int i = 0; i < 5; ++i)
            created.append(upsert(u"00000000-0000-4000-8000-00000000000%1"_s.arg(i), u"Task %1"_s.arg(i)));
        pushToServer(account.token, created, &paged);
        RecordingNetwork network;
        // Made by hand instead of through signedIn(), because the sync under test is the one that
        // didSignIn() runs. The tasks and the recorder have to be there before it.
        Store store(effects.options());

        Coro::waitFor(store.didSignIn(account.token, account.me));

        const auto pulls = network.pulls();
        QCOMPARE(pulls.size(), 3);
        // A new store asks from 0. The loop then follows the chain: each pull must name the cursor
        // of the page recorded before it, and what is left at the end is the cursor the store must
        // hold.
        qint64 expectedSince = 0;
        for (const auto& pull : pulls) {
            QCOMPARE(pull.path, u"api/sync?since=%1"_s.arg(expectedSince));
            const SyncPage page = JsonCodec::decodeDocument<SyncPage>(pull.reply);
            expectedSince = page.cursor;
        }
        QVERIFY(!JsonCodec::decodeDocument<SyncPage>(pulls.last().reply).hasMore);
        QCOMPARE(store.cursor(), expectedSince);
        QCOMPARE(store.tasks().size(), 5);
        QCOMPARE(store.tasks(), serverTasks(paged, account.token));
    }

    // The pages of one sync reach the store, and so the lists and the window, as one change.
    void pull_pagesOfOneSyncAreOneChange()
    {
        ServerProcess paged;
        QVERIFY2(paged.launch({u"--page-size"_s, u"2"_s}), qPrintable(paged.errorText()));
        Container container;
        Effects effects;
        Account account;
        // Here the store signs in while the account is still empty, so the five tasks pushed next
        // all come with the one sync that the test watches.
        auto store = signedIn(effects, account, &paged);
        QVERIFY(store);
        QList<Mutation> created;
        for (int i = 0; i < 5; ++i)
            created.append(upsert(u"00000000-0000-4000-8000-00000000001%1"_s.arg(i), u"Task %1"_s.arg(i)));
        pushToServer(account.token, created, &paged);
        RecordingNetwork network;
        QSignalSpy changes(store.get(), &Store::tasksChanged);
        QList<qsizetype> writes;
        connect(store.get(), &Store::taskRecordsWritten, this,
            [&writes](const QList<TaskChange>& changed, bool) { writes.append(changed.size()); });

        Coro::waitFor(store->sync());

        QCOMPARE(network.pulls().size(), 3);
        QCOMPARE(changes.size(), 1);
        // The list has one entry, a single write of five records. Pages merged one by one would
        // give 2, 2 and 1.
        QCOMPARE(writes, QList<qsizetype>{5});
        QCOMPARE(store->tasks(), serverTasks(paged, account.token));
        QCOMPARE(store->cursor(), JsonCodec::decodeDocument<SyncPage>(network.pulls().last().reply).cursor);
    }

    // A pull that fails after some pages keeps what those pages brought, and their cursor: the next
    // sync goes on from there.
    void pull_pagesReadBeforeAFailureAreKept()
    {
        // Each page moves the cursor on by one: since=0 brings t-1 with cursor 1, since=1 brings
        // t-2 with cursor 2, and the third pull, with since=2, answers 500. So two tasks and
        // cursor 2 are what must remain.
        PageStub stub([](qint64 since) { return since + 1; }, 3, true);
        Container container;
        // The stub answers pulls and has no sign-in, so the token, the user and the phase are set
        // by hand before the sync.
        container.setToken(u"tok"_s);
        AppGroup::setServerURL(stub.baseUrl());
        Effects effects;
        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        store.setPhase(Store::Phase::Ready);

        Coro::waitFor(store.sync(), 10s);

        QCOMPARE(stub.pulls, 3);
        // Keeping the pages does not make the run a success: the store still counts as offline.
        QVERIFY(!store.online());
        QCOMPARE(store.cursor(), 2);
        QCOMPARE(store.tasks().size(), 2);
        QVERIFY(store.tasks().contains(u"t-1"_s));
        QVERIFY(store.tasks().contains(u"t-2"_s));
    }

    // A pull ends once the cursor stops moving forward, however the server keeps saying there is more.
    void pull_endsWhenTheCursorDoesNotAdvance_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("pulls");
        QTest::addColumn<int>("pullsOfTheNextSync");
        // The first pull gets cursor 5 for 0, the second gets 5 for 5 and ends the sync. The next
        // sync starts at 5, gets 5 again and ends after one pull.
        QTest::newRow("cursor stays") << u"stays"_s << 2 << 1;
        // The second pull asks from 5 and gets 1, which ends the sync. The next one gets a cursor
        // lower than the one it asked from, so one pull is enough.
        QTest::newRow("cursor goes back") << u"back"_s << 2 << 1;
        // The pulls go from 0 to 5, from 5 to 9 and from 9 back to 5, which makes three. The two
        // pulls of the next sync, 5 to 9 and 9 to 5, show that the store kept the last page's
        // cursor, though it was lower; from 9 there would be just one.
        QTest::newRow("cursor swings between two values") << u"swings"_s << 3 << 2;
    }
    void pull_endsWhenTheCursorDoesNotAdvance()
    {
        QFETCH(QString, server);
        QFETCH(int, pulls);
        QFETCH(int, pullsOfTheNextSync);
        // The first page is the same for the three servers; they differ in what they answer to a
        // cursor other than 0.
        PageStub stub([server](qint64 since) -> qint64 {
            if (since == 0)
                return 5;
            if (server == u"stays"_s)
                return since;
            if (server == u"back"_s)
                return since - 4;
            return since == 5 ? 9 : 5;
        });
        Container container;
        container.setToken(u"tok"_s);
        AppGroup::setServerURL(stub.baseUrl());
        Effects effects;
        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        store.setPhase(Store::Phase::Ready);

        Coro::waitFor(store.sync(), 10s);
        QCOMPARE(stub.pulls, pulls);
        // A sync ended in this way counts as a success, not as a failure of the server.
        QVERIFY(store.online());
        // Later syncs are not held up by this one.
        Coro::waitFor(store.sync(), 10s);
        QCOMPARE(stub.pulls, pulls + pullsOfTheNextSync);
    }

    // What one run ends in, by the failure that ends it.
    void outcome_data()
    {
        // Each row gives a fault for the server and the state the store must be in after one run.
        // The run starts with one queued task, so queueLeft is 1 where the push failed, and 0
        // where it went through or the session ended.
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("capture");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<int>("queueLeft");

        // A delay is put into the fault only when one is asked for.
        auto fault = [](const QString& method, int status, int delayMs = 0) {
            QJsonObject result{{u"path"_s, u"api/sync"_s}, {u"method"_s, method}, {u"status"_s, status}};
            if (delayMs)
                result.insert(u"delayMs"_s, delayMs);
            return result;
        };
        QTest::newRow("success") << QJsonObject() << false << true << false << 0;
        QTest::newRow("server error on the push") << fault(u"POST"_s, 500) << false << false << false << 1;
        // The push comes before the pull and has succeeded by then, so the queue is empty although
        // the run fails.
        QTest::newRow("server error on the pull") << fault(u"GET"_s, 500) << false << false << false << 0;
        // The answer would come after 900 ms, but outcome() lets a transfer take 400 ms, so the
        // client gives up first and the 503 plays no part.
        QTest::newRow("time-out on the push") << fault(u"POST"_s, 503, 900) << false << false << false << 1;
        // Valid JSON of the wrong shape: tasks is a number where a list is expected. It must fail
        // the run as an unreachable server does.
        QTest::newRow("unreadable page") << QJsonObject{{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s},
            {u"body"_s, u"{\"tasks\": 3}"_s}}
                                         << false << false << false << 0;
        QTest::newRow("unreadable reply to the push")
            << QJsonObject{{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"body"_s, u"<html>"_s}} << false
            << false << false << 1;
        // The queue is empty because the sign-out clears it, not because the task was sent. The
        // online column is true because a refused session leaves the flag as it was.
        QTest::newRow("session refused on the push") << fault(u"POST"_s, 401) << false << true << true << 0;
        QTest::newRow("session refused on the pull") << fault(u"GET"_s, 401) << false << true << true << 0;
        // A 401 for a capture does not end the session. The run goes on to the pull and counts as
        // a success, while the capture stays in the outbox.
        QTest::newRow("session refused on an outbox capture")
            << QJsonObject{{u"path"_s, u"api/capture"_s}, {u"status"_s, 401}} << true << true << false << 0;
    }

    void outcome()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, capture);
        QFETCH(bool, online);
        QFETCH(bool, signedOut);
        QFETCH(int, queueLeft);

        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        // A refused session leaves the flag alone; every other outcome sets it.
        store->setOnline(signedOut ? online : !online);
        const auto syncedBefore = store->lastSyncedAt();
        // With the clock moved on, a successful run must show the new time and the others the old
        // one.
        m_pin.setNow(pinnedNow.addSecs(60));
        store->addTask(u"Call the bank"_s);
        if (capture)
            AppGroup::enqueue(AppGroup::PendingCapture{
                u"Pay rent"_s, std::nullopt, u"shortcut"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        if (!fault.isEmpty())
            QVERIFY(m_server.injectFault(fault));
        // Short enough for the time-out row to fail quickly; cleanup() sets the longer limit
        // again.
        APIClient::setTransferTimeout(400ms);
        QTRY_VERIFY(QFile::exists(container.snapshotPath()));

        Coro::waitFor(store->sync());
        m_pin.setNow(pinnedNow);

        QCOMPARE(store->online(), online);
        QCOMPARE(store->phase(), signedOut ? Store::Phase::SignedOut : Store::Phase::Ready);
        QCOMPARE(store->queue().size(), queueLeft);
        // The online flag alone does not mean success, as the rows with a refused session keep it
        // at true.
        const bool succeeded = online && !signedOut;
        QCOMPARE(store->lastSyncedAt(), succeeded ? std::optional(pinnedNow.addSecs(60)) : syncedBefore);
        if (signedOut) {
            // A sign-out has to clear the stored token as well as the state in memory; otherwise
            // the old session would still be found in the container.
            QVERIFY(!container.token());
            QVERIFY(!store->me());
            QVERIFY(store->tasks().isEmpty());
        } else {
            QCOMPARE(container.token(), std::optional(account.token));
        }
        // The one row with a capture has it refused, and a refused capture keeps its file so that
        // it can be sent later.
        if (capture)
            QCOMPARE(QDir(container.outboxPath()).entryList(QDir::Files).size(), 1);
        // Whatever the outcome, the snapshot and the side effects follow the run.
        if (signedOut)
            QTRY_VERIFY(!effects.reminders->runs.isEmpty() && !effects.reminders->runs.last().userId);
        QTRY_COMPARE(SnapshotFile::load(container.dir.path()).value_or(StoreSnapshot()).queue.size(), queueLeft);
    }

    // The queue is empty, so there is no push and the capture is the first exchange. The pull
    // comes after it and already brings the task that the server made from it; the other way round
    // the task would show up one sync later.
    void outbox_isDrainedBetweenPushAndPull()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        AppGroup::enqueue(AppGroup::PendingCapture{
            u"Pay rent"_s, std::nullopt, u"shortcut"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        RecordingNetwork network;

        Coro::waitFor(store->sync());

        QCOMPARE(network.exchanges.size(), 2);
        QCOMPARE(network.exchanges[0].path, u"api/capture"_s);
        QVERIFY(network.exchanges[1].path.startsWith(u"api/sync?since="_s));
        QVERIFY(QDir(container.outboxPath()).entryList(QDir::Files).isEmpty());
        QCOMPARE(store->tasks().size(), 1);
    }

    // The merge of one page: queued changes win, tasks that are no longer ours go, and nothing
    // removes a member or a notification.
    void applyPage_data()
    {
        // A row states its parts as JSON patches: the user, what the store holds and has queued,
        // the page, and the result. tasksNotified says whether the merge must report changed
        // tasks; changes of comments, notifications or members alone do not count.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("tasksNotified");

        // The assistant u-2 works for the owner u-1, who is also the owner that pageTask() puts on
        // a task unless a row says otherwise.
        const QByteArray owner = R"({"id": "u-1", "role": "owner"})";
        const QByteArray assistant = R"({"id": "u-2", "role": "assistant", "ownerId": "u-1"})";
        const QByteArray oneTask = R"({"tasks": [{"id": "t-1", "title": "Local copy"}]})";
        // Fills up a page with empty lists and cursor 12. A list given by the row replaces the
        // default as a whole, as a merge patch does not join arrays.
        auto page = [](const QByteArray& content) {
            Json json = Json::parse(R"({"tasks": [], "comments": [], "users": [], "cursor": 12, "hasMore": false})");
            json.merge_patch(JsonCodec::parse(content));
            return QByteArray::fromStdString(json.dump());
        };
        // A row names just what it expects to find; expected("{}") means an empty store whose
        // cursor has still moved to 12.
        auto expected = [](const QByteArray& content) {
            Json json
                = Json::parse(R"({"tasks": {}, "comments": {}, "notifications": {}, "members": {}, "cursor": 12})");
            json.merge_patch(JsonCodec::parse(content));
            return QByteArray::fromStdString(json.dump());
        };

        QTest::newRow("a new task of the user") << owner << QByteArray("{}") << page(R"({"tasks": [{"id": "t-1"}]})")
                                                << expected(R"({"tasks": {"t-1": "Server copy"}})") << true;
        QTest::newRow("a changed task replaces the local copy")
            << owner << oneTask << page(R"({"tasks": [{"id": "t-1"}]})")
            << expected(R"({"tasks": {"t-1": "Server copy"}})") << true;
        // The page's copy is dated 2030 against 2025 for the local one, so comparing dates would
        // let it win. The queued change decides instead.
        QTest::newRow("a task with a queued mutation is skipped, even when newer")
            << owner << QByteArray(R"({"tasks": [{"id": "t-1", "title": "Local copy"}], "queue": ["t-1"]})")
            << page(R"({"tasks": [{"id": "t-1", "updatedAt": "2030-01-01T00:00:00.000Z"}]})")
            << expected(R"({"tasks": {"t-1": "Local copy"}})") << false;
        // The queued mutation is for a comment, yet it protects the task, because the merge
        // compares ids without looking at the entity.
        QTest::newRow("a queued mutation of any entity protects the id")
            << owner
            << QByteArray(
                   R"({"tasks": [{"id": "t-1", "title": "Local copy"}], "queue": ["t-1"], "queueEntity": "comment"})")
            << page(R"({"tasks": [{"id": "t-1"}]})") << expected(R"({"tasks": {"t-1": "Local copy"}})") << false;
        QTest::newRow("a deleted task is removed")
            << owner << oneTask << page(R"({"tasks": [{"id": "t-1", "deletedAt": "2025-03-14T09:00:00.000Z"}]})")
            << expected("{}") << true;
        // Unlike the row above there is nothing to remove, so no change may be reported, but the
        // cursor moves on.
        QTest::newRow("a deleted task that was never here changes nothing")
            << owner << QByteArray("{}")
            << page(R"({"tasks": [{"id": "t-1", "deletedAt": "2025-03-14T09:00:00.000Z"}]})") << expected("{}")
            << false;
        QTest::newRow("a task of another owner and another assignee is removed")
            << owner << oneTask << page(R"({"tasks": [{"id": "t-1", "ownerId": "u-9", "assigneeId": "u-8"}]})")
            << expected("{}") << true;
        QTest::newRow("a task of another owner assigned to the user stays")
            << owner << QByteArray("{}") << page(R"({"tasks": [{"id": "t-1", "ownerId": "u-9", "assigneeId": "u-1"}]})")
            << expected(R"({"tasks": {"t-1": "Server copy"}})") << true;
        // The task still belongs to the owner the assistant works for. The new assignee alone
        // takes it out of the assistant's store.
        QTest::newRow("an assistant loses a task given to someone else")
            << assistant << oneTask << page(R"({"tasks": [{"id": "t-1", "assigneeId": "u-3"}]})") << expected("{}")
            << true;
        QTest::newRow("an assistant keeps a task assigned to them")
            << assistant << QByteArray("{}") << page(R"({"tasks": [{"id": "t-1", "assigneeId": "u-2"}]})")
            << expected(R"({"tasks": {"t-1": "Server copy"}})") << true;
        // A JSON null leaves the store without a user. Then t-1, which has no assignee, is taken
        // although it has an owner, and t-2, which has one, is left out.
        QTest::newRow("with nobody signed in only unassigned tasks are taken")
            << QByteArray("null") << QByteArray("{}")
            << page(R"({"tasks": [{"id": "t-1"}, {"id": "t-2", "assigneeId": "u-3"}]})")
            << expected(R"({"tasks": {"t-1": "Server copy"}})") << true;
        // Both sides are filled up from the same defaults, so the records are equal field by field
        // and the merge must not report or drop anything.
        QTest::newRow("a page equal to the store changes only the cursor")
            << owner << QByteArray(R"({"tasks": [{"id": "t-1", "title": "Server copy"}], "comments": [{"id": "c-1"}],
                   "notifications": [{"id": "n-1"}], "members": [{"id": "u-2"}]})")
            << page(R"({"tasks": [{"id": "t-1"}], "comments": [{"id": "c-1"}], "notifications": [{"id": "n-1"}],
                   "users": [{"id": "u-2"}]})")
            << expected(
                   R"({"tasks": {"t-1": "Server copy"}, "comments": {"c-1": "Hi"}, "notifications": {"n-1": "unread"},
                   "members": {"u-2": "Bo"}})")
            << false;
        // Comments differ from tasks and notifications here: the server's copy replaces the local
        // one even while a change of it is queued.
        QTest::newRow("a comment is merged even with a queued mutation of its id")
            << owner
            << QByteArray(
                   R"({"comments": [{"id": "c-1", "body": "Mine"}], "queue": ["c-1"], "queueEntity": "comment"})")
            << page(R"({"comments": [{"id": "c-1"}]})") << expected(R"({"comments": {"c-1": "Hi"}})") << false;
        // c-1 goes, c-2 is not in the page and stays, and the deletion of c-3, which the store
        // never had, does nothing.
        QTest::newRow("a deleted comment is removed")
            << owner << QByteArray(R"({"comments": [{"id": "c-1"}, {"id": "c-2"}]})")
            << page(R"({"comments": [{"id": "c-1", "deletedAt": "2025-03-14T09:00:00.000Z"},
                   {"id": "c-3", "deletedAt": "2025-03-14T09:00:00.000Z"}]})")
            << expected(R"({"comments": {"c-2": "Hi"}})") << false;
        QTest::newRow("a notification with a queued mutation is skipped")
            << owner
            << QByteArray(
                   R"({"notifications": [{"id": "n-1", "readAt": "2025-03-14T09:00:00.000Z"}], "queue": ["n-1"], "queueEntity": "notification"})")
            << page(R"({"notifications": [{"id": "n-1"}]})")
            << expected(R"({"notifications": {"n-1": "2025-03-14T09:00:00.000Z"}})") << false;
        QTest::newRow("notifications are updated and never removed")
            << owner << QByteArray(R"({"notifications": [{"id": "n-1"}, {"id": "n-2"}]})")
            << page(R"({"notifications": [{"id": "n-1", "readAt": "2025-03-14T09:00:00.000Z"}]})")
            << expected(R"({"notifications": {"n-1": "2025-03-14T09:00:00.000Z", "n-2": "unread"}})") << false;
        // The null removes the key from the page, so this is a page that says nothing about
        // notifications, not one with an empty list.
        QTest::newRow("a page without notifications keeps them")
            << owner << QByteArray(R"({"notifications": [{"id": "n-1"}]})") << page(R"({"notifications": null})")
            << expected(R"({"notifications": {"n-1": "unread"}})") << false;
        // u-2 takes the new name, u-3 is missing from the page and stays, and u-4 is added under
        // the default name "Bo".
        QTest::newRow("members are added and updated, never removed")
            << owner << QByteArray(R"({"members": [{"id": "u-2"}, {"id": "u-3"}]})")
            << page(R"({"users": [{"id": "u-2", "name": "Bob"}, {"id": "u-4"}]})")
            << expected(R"({"members": {"u-2": "Bob", "u-3": "Bo", "u-4": "Bo"}})") << false;
    }

    // Builds the store from the row, lets it merge one page and compares what is left. Nothing is
    // sent: the store is filled through its setters and the page goes straight to applyPage().
    void applyPage()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, expected);
        QFETCH(bool, tasksNotified);

        const Json comment = Json::parse(R"({"id": "c-1", "taskId": "t-1", "authorId": "u-1", "body": "Hi",
            "createdAt": "2025-03-14T08:00:00.000Z"})");
        const Json notification = Json::parse(R"({"id": "n-1", "kind": "comment", "taskId": "t-1", "actorId": "u-2",
            "body": "Hi", "createdAt": "2025-03-14T08:00:00.000Z"})");
        const Json member
            = Json::parse(R"({"id": "u-2", "email": "bo@example.com", "name": "Bo", "role": "assistant"})");
        // Takes the defaults by value, so the patch changes a copy and the shared templates stay
        // as they are for the next record.
        auto withDefaults = [](Json defaults, const Json& overrides) {
            defaults.merge_patch(overrides);
            return defaults;
        };

        Container container;
        Effects effects;
        Store store(effects.options());
        const Json userJson = JsonCodec::parse(user);
        if (!userJson.is_null())
            store.setMe(Me::fromJson(withDefaults(Json::parse(R"({"id": "", "email": "a@example.com", "name": "A",
                "role": "owner", "timezone": "Europe/Paris"})"),
                userJson)));
        // value() returns the empty array for a key the row leaves out. It needs an object to look
        // in, so a row with no local state says {} and not null.
        const Json localJson = JsonCodec::parse(local);
        QHash<QString, TaskItem> tasks;
        for (const Json& task : localJson.value("tasks", Json::array()))
            tasks.insert(QString::fromStdString(task["id"].get<std::string>()),
                pageTask(QByteArray::fromStdString(task.dump())));
        store.setTasks(tasks);
        QHash<QString, Comment> comments;
        for (const Json& c : localJson.value("comments", Json::array()))
            comments.insert(
                QString::fromStdString(c["id"].get<std::string>()), Comment::fromJson(withDefaults(comment, c)));
        store.setComments(comments);
        QHash<QString, AppNotification> notifications;
        for (const Json& n : localJson.value("notifications", Json::array()))
            notifications.insert(QString::fromStdString(n["id"].get<std::string>()),
                AppNotification::fromJson(withDefaults(notification, n)));
        store.setNotifications(notifications);
        QHash<QString, Member> members;
        for (const Json& m : localJson.value("members", Json::array()))
            members.insert(
                QString::fromStdString(m["id"].get<std::string>()), Member::fromJson(withDefaults(member, m)));
        store.setMembers(members);
        QList<Mutation> queue;
        // Rows that do not name an entity queue their mutations for tasks.
        const QString entity = QString::fromStdString(localJson.value("queueEntity", std::string("task")));
        for (const Json& id : localJson.value("queue", Json::array()))
            queue.append(Mutation{entity, QString::fromStdString(id.get<std::string>()), u"upsert"_s, {}});
        store.setQueue(queue);
        // Plants an entry, so that an empty list cache after the merge can only mean that the
        // merge dropped it.
        store.listCache().insert(u"all"_s, {});
        store.unreadTasksCache() = QSet<QString>();

        Json pageJson = JsonCodec::parse(page);
        for (Json& task : pageJson["tasks"])
            task = pageTask(QByteArray::fromStdString(task.dump())).toJson();
        for (Json& c : pageJson["comments"])
            c = withDefaults(comment, c);
        // Asks with contains() first, because operator[] on a changeable object would add the
        // missing key with a null value.
        if (pageJson.contains("notifications") && pageJson["notifications"].is_array()) {
            for (Json& n : pageJson["notifications"])
                n = withDefaults(notification, n);
        }
        for (Json& m : pageJson["users"])
            m = withDefaults(member, m);
        // Made after the store has been filled, so that it counts the signals of the merge alone.
        QSignalSpy tasksSpy(&store, &Store::tasksChanged);

        store.applyPage(SyncPage::fromJson(pageJson));

        const Json result = mergeResult(store);
        QVERIFY2(result == JsonCodec::parse(expected), result.dump().c_str());
        QCOMPARE(tasksSpy.size(), tasksNotified ? 1 : 0);
        // Equal entries cost no cache.
        QCOMPARE(store.listCache().isEmpty(), tasksNotified);
        // Queued changes guard their records during the merge but are not used up by it; they
        // still have to be sent.
        QCOMPARE(store.queue(), queue);
    }

    // Pages made ready together, each against what the one before leaves, merge as the pages merged
    // in turn would, in one change of the store; also when the user edits a task while they are
    // made ready, which the pages then leave as the user left it.
    void pagesMadeReadyTogetherMergeAsInTurn_data()
    {
        // Holds the id of the task the user edits meanwhile, or an empty text for no edit.
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << QString();
        QTest::newRow("an edit of a task the pages change") << u"t-2"_s;
        QTest::newRow("an edit of a task the pages leave alone") << u"t-4"_s;
    }

    void pagesMadeReadyTogetherMergeAsInTurn()
    {
        QFETCH(QString, meanwhile);
        Container container;
        Effects effects;
        const auto page = [](const QList<QByteArray>& tasks, qint64 cursor) {
            SyncPage result;
            for (const QByteArray& task : tasks)
                result.tasks.append(pageTask(task));
            result.cursor = cursor;
            return result;
        };
        // t-2 is in both pages, so the second page has to be compared with what the first leaves
        // and not with the store. The pages also cover a change, a deletion and a new task, while
        // t-4 is in neither.
        const SyncPage first = page({R"({"id": "t-1", "title": "One"})", R"({"id": "t-2", "title": "Two"})"}, 5);
        const SyncPage second = page(
            {R"({"id": "t-2", "title": "Two again"})", R"({"id": "t-3", "deletedAt": "2025-03-12T08:00:00.000Z"})",
                R"({"id": "t-5", "title": "Five"})"},
            9);
        // Gives two stores with the same start: tasks t-1 to t-4, titled "Local". One takes the
        // pages in turn, the other takes them prepared.
        const auto made = [&effects] {
            auto store = std::make_unique<Store>(effects.options());
            store->setMe(userWithRole(u"owner"_s));
            QHash<QString, TaskItem> tasks;
            for (const QString& id : {u"t-1"_s, u"t-2"_s, u"t-3"_s, u"t-4"_s})
                tasks.insert(id, pageTask("{\"id\": \"" + id.toUtf8() + "\", \"title\": \"Local\"}"));
            store->setTasks(tasks);
            // The lists are read, so that the pages bring an index up to date.
            StoreLists::listTasks(*store, ListFilter::all());
            return store;
        };
        const auto edit = [&meanwhile](Store& store) {
            if (!meanwhile.isEmpty())
                store.update(meanwhile, {{u"title"_s, u"Edited here"_s}});
        };

        auto inTurn = made();
        edit(*inTurn);
        inTurn->applyPage(first);
        inTurn->applyPage(second);

        auto together = made();
        // The basis is read before the edit, so the prepared pages know nothing of it. applyPage()
        // has to notice that the store has moved on and keep the user's change.
        const PreparedPage prepared
            = PreparedPage::prepare(second, PreparedPage::prepare(first, together->pageBasis()));
        edit(*together);
        // Made after the edit, so that the one change counted below is the merge of both pages.
        QSignalSpy changes(together.get(), &Store::tasksChanged);
        together->applyPage(prepared);

        // Without an edit both stores end with t-1 "One", t-2 "Two again", t-4 "Local", t-5
        // "Five", no t-3, and cursor 9. With the edit of t-2 its title stays "Edited here", and
        // the rest is the same.
        const Json result = mergeResult(*together);
        QVERIFY2(result == mergeResult(*inTurn), result.dump().c_str());
        QCOMPARE(together->tasks(), inTurn->tasks());
        QCOMPARE(changes.size(), 1);
        // Compares the ids of the lists as well: an index wrongly brought up to date would show
        // here even when the tasks themselves agree.
        QCOMPARE(StoreLists::listTasks(*together, ListFilter::all()).ids(),
            StoreLists::listTasks(*inTurn, ListFilter::all()).ids());
    }

    // A sign-out during a pull: the old account's page must not come back into the store or the file.
    void session_signOutDuringPullKeepsThePageOut()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(effects, account);
        QVERIFY(store);
        // Puts a task on the server that the delayed pull would bring, so that a page merged too
        // late can be seen.
        pushToServer(account.token, {upsert(u"00000000-0000-4000-8000-000000000001"_s, u"Secret"_s)});
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"delayMs"_s, 400}}));

        auto running = store->sync();
        // Fires while the pull waits for its answer, 300 ms before the page arrives.
        QTimer::singleShot(100, store.get(), [&] { store->signOut(); });
        Coro::waitFor(std::move(running));

        QCOMPARE(store->phase(), Store::Phase::SignedOut);
        QVERIFY(store->tasks().isEmpty());
        // A cursor left from the old account would make the next account's first pull skip what
        // came before it.
        QCOMPARE(store->cursor(), 0);
        // Leaves time for a late snapshot write, so that the check does not pass merely because it
        // came too early.
        QTest::qWait(100);
        const auto written = SnapshotFile::load(container.dir.path());
        QVERIFY(!written || (written->tasks.isEmpty() && !written->me));
    }

    // A sign-in to another account while the old account's batch travels: its acknowledgement must
    // not remove the new account's mutations.
    void session_signInDuringPushKeepsTheNewQueue()
    {
        Container container;
        Effects effects;
        Account first;
        auto store = signedIn(effects, first);
        QVERIFY(store);
        store->addTask(u"Old account's task"_s);
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"delayMs"_s, 500}}));
        // Fetched before the run starts, so that the timer has just to hand the new session to the
        // store.
        const Account second = signIn(m_server, newEmail());

        auto running = store->sync();
        // Kept outside the lambda, so that the test can still wait for the sign-in after the timer
        // has fired.
        std::optional<QCoro::Task<bool>> signingIn;
        QString newTask;
        QTimer::singleShot(100, store.get(), [&] { signingIn.emplace(store->didSignIn(second.token, second.me)); });
        // In order: the old batch leaves at 0 ms, the new account signs in at 100, its task is
        // queued at 250, and the answer to the old batch is held back for 500.
        QTimer::singleShot(250, store.get(), [&] { newTask = store->addTask(u"New account's task"_s); });
        Coro::waitFor(std::move(running));
        // The optional is empty if the timer did not fire, and it must not be read then.
        QVERIFY(signingIn);
        Coro::waitFor(std::move(*signingIn));

        QCOMPARE(store->me(), std::optional(second.me));
        // The old batch and the new queue hold one mutation each. An acknowledgement that removed
        // as many entries as were sent would empty the new queue.
        QCOMPARE(store->queue().size(), 1);
        QCOMPARE(store->queue().first().id, newTask);
        // The loop below would pass on an empty store, so this makes sure that there is a task to
        // look at.
        QVERIFY(!store->tasks().isEmpty());
        for (const TaskItem& task : store->tasks())
            QCOMPARE(task.title, u"New account's task"_s);
    }

    // The 401 answers a request made with the first account's token but arrives when the second is
    // already signed in. It must not sign the second one out or clear its token.
    void session_oldTokenRefusedAfterSignInKeepsTheNewUser()
    {
        Container container;
        Effects effects;
        Account first;
        auto store = signedIn(effects, first);
        QVERIFY(store);
        // The queue is empty, so the pull is the first request of the run and takes this fault
        // before the sign-in at 100 ms.
        QVERIFY(m_server.injectFault(
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"status"_s, 401}, {u"delayMs"_s, 400}}));
        const Account second = signIn(m_server, newEmail());

        auto running = store->sync();
        std::optional<QCoro::Task<bool>> signingIn;
        QTimer::singleShot(100, store.get(), [&] { signingIn.emplace(store->didSignIn(second.token, second.me)); });
        Coro::waitFor(std::move(running));
        QVERIFY(signingIn);
        Coro::waitFor(std::move(*signingIn));

        QCOMPARE(store->phase(), Store::Phase::Ready);
        QCOMPARE(store->me(), std::optional(second.me));
        QCOMPARE(container.token(), std::optional(second.token));
        // The late refusal must not mark the store as offline either.
        QVERIFY(store->online());
    }
};

// Runs the tests with an event loop, which the sockets and timers need, but without a display.
QTEST_GUILESS_MAIN(StoreSyncTest)
#include "storesynctest.moc"
