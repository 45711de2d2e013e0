// test-labels: integration
#include "model/environment.h"
#include "store/duerule.h"
#include "store/parkedsession.h"
#include "store/snapshot.h"
#include "store/snapshotahead.h"
#include "store/taskkeys.h"
#include "store/tasklist.h"
#include "storetesting.h"
#include "testlib/coro.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// This is 10:30:15 in Paris, which is one hour ahead of UTC on this date. Environment::Pin holds
// the clock there, so a time the store records can be compared exactly instead of within a
// tolerance.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);
// Port 1 on the loopback address, where no server is expected to listen, so a request fails
// quickly without leaving the machine.
const QUrl deadServer(u"http://127.0.0.1:1/"_s);

// Builds the task through fromJson, as one received from the server would be, and fills in just
// the three fields that differ between tests. No deadline or reminder is set, so a test that needs
// one adds it afterwards.
TaskItem makeTask(const QString& id, const QString& ownerId, const QString& title)
{
    Json json = Json::parse(R"({"notes": "", "status": "open", "bucket": "inbox", "important": false,
        "source": "manual", "sortKey": "m", "createdAt": "2025-03-01T08:00:00.000Z",
        "updatedAt": "2025-03-01T08:00:00.000Z"})");
    json["id"] = id.toStdString();
    json["ownerId"] = ownerId.toStdString();
    json["title"] = title.toStdString();
    return TaskItem::fromJson(json);
}

// The default zone equals the zone pinned for the tests, so a user made without a zone gives the
// start no time zone difference to report.
Me makeMe(const QString& id, const QString& timezone = u"Europe/Paris"_s)
{
    Me me;
    me.id = id;
    me.email = u"someone@example.com"_s;
    me.name = u"Someone"_s;
    me.role = u"owner"_s;
    me.timezone = timezone;
    return me;
}

// A snapshot of `me` holding one task and one queued edit of it.
StoreSnapshot snapshotOf(const Me& me, const QString& taskId = u"11111111-1111-4111-8111-111111111111"_s)
{
    // The task and the queued edit share one id and one title, so pushing the queue gives the
    // server the same task the snapshot shows. Cursor 0 makes the next pull start from the
    // beginning.
    StoreSnapshot snapshot;
    snapshot.me = me;
    snapshot.tasks.insert(taskId, makeTask(taskId, me.id, u"Stored task"_s));
    snapshot.cursor = 0;
    snapshot.queue.append(Mutation{u"task"_s, taskId, u"upsert"_s, {{u"title"_s, u"Stored task"_s}}});
    return snapshot;
}

// Taking the result here means the write has ended before the caller builds its store. A failed
// QVERIFY records the failure but returns from this helper alone; the calling test runs on.
void writeSnapshot(const Container& container, const StoreSnapshot& snapshot)
{
    QVERIFY(SnapshotFile::write(container.dir.path(), snapshot).result());
}

} // namespace

// Drives a whole Store through start, sign-in and sign-out against one real server process shared
// by all the tests. A test prepares its own Container (folder, token, snapshot file) and the
// server address first, because the store reads them when it starts. It then waits for the
// coroutine and compares the store, the recorded requests and the files on disk. Effects and,
// where a test records the start, RecordingNetwork are declared before the store, so they outlive
// it.
class StoreStartupTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    ServerProcess m_server;
    // Counts the accounts made so far over the whole run, because the server keeps its accounts
    // from one test to the next.
    int m_accounts = 0;

    Account newAccount() { return signIn(m_server, u"startup%1@example.com"_s.arg(++m_accounts)); }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode sends the standard paths to separate test folders, so a run does not touch the
        // real data of the person running it.
        QStandardPaths::setTestModeEnabled(true);
        // Qt Test runs none of the test functions when initTestCase fails, so a server that does
        // not launch gives one clear message instead of a failure in every test.
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    // Runs after each test and each data row, also after a failed one, so a fault that was
    // injected but not used up cannot hit the next test's requests.
    void cleanup() { m_server.clearFaults(); }

    // With no token, even a complete snapshot is not shown: the store goes to SignedOut with no
    // tasks and makes no request. The file stays on disk, and with it the unsent edit it holds.
    void start_withoutTokenSendsNothing()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        writeSnapshot(container, snapshotOf(makeMe(u"u-1"_s)));
        Effects effects;
        RecordingNetwork network;
        Store store(effects.options());

        Coro::waitFor(store.start());

        QCOMPARE(store.phase(), Store::Phase::SignedOut);
        QVERIFY(network.exchanges.isEmpty());
        QVERIFY(store.tasks().isEmpty());
        QVERIFY(QFile::exists(container.snapshotPath()));
    }

    // An unreachable server must not cost the user anything: the stored tasks and queue are shown,
    // the token stays and the file is not rewritten.
    void start_storedUserWhileTheServerIsUnreachable()
    {
        Container container;
        container.setToken(u"token"_s);
        AppGroup::setServerURL(deadServer);
        const StoreSnapshot stored = snapshotOf(makeMe(u"u-1"_s));
        writeSnapshot(container, stored);
        // The bytes are taken before the start, so that the last check also notices a rewrite with
        // equal content but another layout.
        const QByteArray fileBefore = readFile(container.snapshotPath());
        Effects effects;
        RecordingNetwork network;
        Store store(effects.options());
        QList<Store::Phase> phaseAtRequests;
        // The hook lets every request through and just notes the phase the store had when it was
        // made. The failure itself comes from the dead address.
        network.refuse = [&](const RecordingNetwork::Exchange&) {
            phaseAtRequests.append(store.phase());
            return false;
        };

        Coro::waitFor(store.start());

        // The window shows the stored data while the server is asked.
        QCOMPARE(phaseAtRequests, QList<Store::Phase>{Store::Phase::Ready});
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QVERIFY(!store.online());
        QCOMPARE(store.tasks(), stored.tasks);
        QCOMPARE(store.queue(), stored.queue);
        // The failed request for the user ends the online part of the start: no pull, push or
        // connections request follows it.
        QCOMPARE(network.exchanges.size(), 1);
        QCOMPARE(network.exchanges.first().path, u"api/me"_s);
        // Gives a delayed snapshot write time to happen, since comparing at once would miss it.
        QTest::qWait(100);
        QCOMPARE(readFile(container.snapshotPath()), fileBefore);
        QCOMPARE(container.token(), std::optional(u"token"_s));
    }

    // A stored sign-in with no user to show: the start never shows the sign-in screen for it. It
    // says that it waits for the server, asks again and again, and at once when the network changes.
    void start_withoutStoredUserWaitsForTheServer()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        container.setToken(account.token);
        Effects effects;
        RecordingNetwork network;
        // Refuses every request on the client side although the server is running, so the test can
        // bring the network back later by dropping the hook.
        network.refuse = [](const RecordingNetwork::Exchange&) { return true; };
        Store store(effects.options());
        QSignalSpy phase(&store, &Store::phaseChanged);

        // The start is held, not awaited: it cannot finish while requests are refused, and waiting
        // for it here would block the test.
        auto starting = store.start();
        QTRY_VERIFY(store.waitingForServer());
        QVERIFY(!store.online());
        // The second request shows that the store asks again by itself, without a call from
        // outside.
        QTRY_COMPARE_WITH_TIMEOUT(network.matching("GET", u"api/me"_s).size(), 2, 5000);
        QCOMPARE(store.phase(), Store::Phase::Loading);
        // Checking the phase alone could miss a short visit to the sign-in screen and back; the
        // empty spy rules that out.
        QVERIFY(phase.isEmpty());
        QCOMPARE(container.token(), std::optional(account.token));

        // The network comes back: the server is asked at once, not after the wait.
        network.refuse = nullptr;
        store.networkChanged();
        // No event loop runs between networkChanged() and this line, so the third request must be
        // made within that call. A store that waited for its next retry would still be at two.
        QCOMPARE(network.matching("GET", u"api/me"_s).size(), 3);
        Coro::waitFor(std::move(starting));
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QCOMPARE(store.me()->id, account.me.id);
        QVERIFY(!store.waitingForServer());
        QVERIFY(store.online());
    }

    // A sign-out that ended before its snapshot file went leaves the file and the user's parked
    // copy: the start shows the newer of the two, and the other goes once the state is written.
    void start_takesTheNewerOfFileAndParkedCopy_data()
    {
        QTest::addColumn<bool>("parkedNewer");
        QTest::newRow("parked copy written last") << true;
        QTest::newRow("file written last") << false;
    }

    void start_takesTheNewerOfFileAndParkedCopy()
    {
        QFETCH(bool, parkedNewer);
        Container container;
        container.setToken(u"token"_s);
        // With the server out of reach, the result depends on the two copies on disk alone.
        AppGroup::setServerURL(deadServer);
        const Me me = makeMe(u"u-1"_s);
        const StoreSnapshot older = snapshotOf(me, u"11111111-1111-4111-8111-111111111111"_s);
        StoreSnapshot newer = snapshotOf(me, u"22222222-2222-4222-8222-222222222222"_s);
        // The newer state carries the older edit followed by its own, as a session that went on
        // working would. Its queue has two entries against one, so comparing queues tells which
        // copy was taken.
        newer.queue.prepend(older.queue.first());
        const QString folder = container.dir.path();
        // The order of the two writes decides which copy counts as newer, so the branches store
        // the same kind of data in opposite order.
        if (parkedNewer) {
            writeSnapshot(container, older);
            QVERIFY(ParkedSession::park(folder, newer));
        } else {
            QVERIFY(ParkedSession::park(folder, older));
            writeSnapshot(container, newer);
        }
        Effects effects;
        Store store(effects.options());

        Coro::waitFor(store.start());

        QCOMPARE(store.phase(), Store::Phase::Ready);
        QCOMPARE(store.queue(), newer.queue);
        // The parked copy goes in both rows, also when it was the one shown, because by then the
        // snapshot file holds the state. Leaving it would bring old edits back at a later sign-in.
        QTRY_VERIFY(!ParkedSession::find(folder, me.id));
        QTRY_COMPARE(SnapshotFile::load(folder)->queue, newer.queue);
    }

    // Here the server answers and rejects the token, unlike the tests with the dead address. That
    // ends the session: the user, the tasks, the queue and the token all go, but the unsent edit
    // must survive.
    void start_refusedTokenSignsOut()
    {
        Container container;
        container.setToken(u"not-a-token"_s);
        AppGroup::setServerURL(m_server.baseUrl());
        const StoreSnapshot stored = snapshotOf(makeMe(u"u-1"_s));
        writeSnapshot(container, stored);
        Effects effects;
        Store store(effects.options());

        Coro::waitFor(store.start());

        QCOMPARE(store.phase(), Store::Phase::SignedOut);
        QVERIFY(!store.me());
        QVERIFY(store.tasks().isEmpty());
        QVERIFY(store.queue().isEmpty());
        QVERIFY(!container.token());
        // The unsent edit goes aside for the user's next sign-in, then the file goes.
        QTRY_VERIFY(!QFile::exists(container.snapshotPath()));
        // Looked up once the file is gone: the parked copy must exist by then, or there would be a
        // moment when the edit is stored nowhere. It is found by user id, so another user's
        // sign-in does not pick it up.
        const auto parked = ParkedSession::find(container.dir.path(), u"u-1"_s);
        QVERIFY(parked);
        QCOMPARE(parked->queue, stored.queue);
    }

    // The full path with everything working: the stored user is confirmed, the queue is pushed,
    // the pull replaces the local tasks with the server's copy, and the available connections are
    // loaded.
    void start_fetchesTheUserLoadsConnectionsAndSyncs()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        container.setToken(account.token);
        const StoreSnapshot stored = snapshotOf(account.me);
        writeSnapshot(container, stored);
        Effects effects;
        RecordingNetwork network;
        Store store(effects.options());
        QSignalSpy available(&store, &Store::connectionsAvailableChanged);

        Coro::waitFor(store.start());

        QCOMPARE(store.phase(), Store::Phase::Ready);
        QVERIFY(store.online());
        QCOMPARE(store.me()->id, account.me.id);
        // The queue of the snapshot reached the server, and the pull brought its copy back.
        QVERIFY(store.queue().isEmpty());
        QCOMPARE(network.pushedMutations(), stored.queue);
        // Compares with what the server reports for this account, not with the snapshot, because
        // the server may fill in or change fields when it applies the edit.
        QCOMPARE(store.tasks(), serverTasks(m_server, account.token));
        QCOMPARE(store.lastSyncedAt(), std::optional(pinnedNow));
        // Waits for the signal, since the connections may arrive after start() has finished.
        QTRY_COMPARE(available.size(), 1);
        QVERIFY(store.connectionsAvailable().gmail && store.connectionsAvailable().slack);
        // The emptied queue has to reach the disk too, otherwise the next launch would send the
        // same edit again.
        QTRY_VERIFY(SnapshotFile::load(container.dir.path()).value_or(StoreSnapshot()).queue.isEmpty());
    }

    // The device's time zone goes to the server when the user's differs.
    void start_timeZone_data()
    {
        // serverZone is what the server holds before the start, while the device is pinned to
        // Europe/Paris. With America/New_York the store must send one update. If that fails, the
        // user keeps America/New_York, because the new zone is taken over just when the server
        // accepts it.
        QTest::addColumn<QString>("serverZone");
        QTest::addColumn<bool>("failure");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("zoneAfter");

        QTest::newRow("same zone") << u"Europe/Paris"_s << false << false << u"Europe/Paris"_s;
        QTest::newRow("other zone") << u"America/New_York"_s << false << true << u"Europe/Paris"_s;
        QTest::newRow("the update fails") << u"America/New_York"_s << true << true << u"America/New_York"_s;
    }

    void start_timeZone()
    {
        QFETCH(QString, serverZone);
        QFETCH(bool, failure);
        QFETCH(bool, sent);
        QFETCH(QString, zoneAfter);

        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        // Sent straight to the server before the recorder exists, so this PATCH is not counted
        // among the store's own requests below.
        QCOMPARE(
            m_server.request("PATCH", u"api/me"_s, Json{{"timezone", serverZone.toStdString()}}, account.token).status,
            200);
        container.setToken(account.token);
        // Injected after the PATCH above, which would otherwise use it up. Naming the method
        // leaves the GET of the same path working, so the start still gets its user.
        if (failure)
            QVERIFY(m_server.injectFault({{u"path"_s, u"api/me"_s}, {u"method"_s, u"PATCH"_s}, {u"status"_s, 500}}));
        Effects effects;
        RecordingNetwork network;
        Store store(effects.options());

        Coro::waitFor(store.start());

        QCOMPARE(network.matching("PATCH", u"api/me"_s).size(), sent ? 1 : 0);
        if (sent)
            QVERIFY(network.matching("PATCH", u"api/me"_s).first().json() == Json({{"timezone", "Europe/Paris"}}));
        QCOMPARE(store.me()->timezone, zoneAfter);
        // A failed update is not a failed start-up.
        QVERIFY(store.online());
        // The pull still happens in the failing row, so the time zone update does not hold up the
        // sync.
        QCOMPARE(network.pulls().size(), 1);
        QTRY_VERIFY(QFile::exists(container.snapshotPath()));
    }

    // A second window, or a second call, must not load the snapshot over the live state.
    void start_runsOncePerStore()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        container.setToken(account.token);
        Effects effects;
        RecordingNetwork network;
        // Both waits, the one for side effects and the one for the snapshot, are an hour. Nothing
        // is written during the test, and the edit below exists in memory alone.
        Store store(effects.options(std::chrono::hours(1), std::chrono::hours(1)));

        auto first = store.start();
        auto second = store.start();
        // The second call is awaited first on purpose: it must not finish before the start under
        // way has made the store ready, or its caller would see a store that is still loading.
        Coro::waitFor(std::move(second));
        QCOMPARE(store.phase(), Store::Phase::Ready);
        Coro::waitFor(std::move(first));
        QCOMPARE(network.matching("GET", u"api/me"_s).size(), 1);

        // An edit still inside the snapshot's wait, and an older file on disk.
        const QString id = store.addTask(u"Edited just now"_s);
        // Puts an older state on disk behind the store's back. If the next start() read it, the
        // stored task and its queued edit would replace the task just added, which the checks
        // below would show.
        writeSnapshot(container, snapshotOf(account.me));
        Coro::waitFor(store.start());

        QCOMPARE(network.matching("GET", u"api/me"_s).size(), 1);
        QCOMPARE(store.queue().size(), 1);
        QCOMPARE(store.queue().first().id, id);
        QCOMPARE(store.tasks().size(), 1);
        QVERIFY(store.tasks().contains(id));
    }

    // The file read ahead of the store serves one start, and only in the folder it was read from:
    // another folder's file, or the same file read before it changed, must not reach the store.
    void start_takesTheSnapshotReadAheadOnce()
    {
        // No server answers in this test, so the tasks the store shows can come from a file alone.
        AppGroup::setServerURL(deadServer);
        {
            // The inner scope ends this container before the real one is made. The read it began
            // belongs to a folder that is no longer the current one.
            Container elsewhere;
            writeSnapshot(elsewhere, snapshotOf(makeMe(u"u-elsewhere"_s), u"elsewhere-task"_s));
            SnapshotAhead::start(AppGroup::containerURL());
        }
        Container container;
        container.setToken(u"token"_s);
        const StoreSnapshot stored = snapshotOf(makeMe(u"u-1"_s));
        writeSnapshot(container, stored);
        Effects effects;
        // Makes a new store for each call and destroys it before returning, so each call is
        // exactly one start and no state passes from one to the next in memory.
        const auto startedTasks = [&effects] {
            Store store(effects.options());
            Coro::waitFor(store.start());
            return store.tasks();
        };

        // The read from the other folder is still pending here. Had it been used, the result would
        // hold elsewhere-task.
        QCOMPARE(startedTasks(), stored.tasks);

        // Now the read ahead is for the right folder and the file has not changed since, so it may
        // serve the next start.
        SnapshotAhead::start(AppGroup::containerURL());
        QCOMPARE(startedTasks(), stored.tasks);

        const StoreSnapshot changed = snapshotOf(makeMe(u"u-1"_s), u"changed-task"_s);
        writeSnapshot(container, changed);
        // No new read was begun after the file changed. A store that used the earlier one again
        // would show the old task instead of changed-task.
        QCOMPARE(startedTasks(), changed.tasks);
    }

    // What the first views read of every task is made beside the snapshot's reading, for the zone
    // of that moment: it must read as made by the views themselves, and a zone changed before the
    // store is ready must not let keys or counts of the old one through.
    void start_firstViewsReadWhatWasMadeAhead_data()
    {
        QTest::addColumn<bool>("zoneChanged");
        QTest::newRow("same zone") << false;
        QTest::newRow("zone changed before ready") << true;
    }

    void start_firstViewsReadWhatWasMadeAhead()
    {
        QFETCH(bool, zoneChanged);
        // 21:00 in Paris, already tomorrow in Tokyo: a deadline of the 15th is due only there.
        Environment::Pin evening(QDateTime(QDate(2025, 3, 14), QTime(20, 0), Qt::UTC), QTimeZone("Europe/Paris"));
        AppGroup::setServerURL(deadServer);
        Container container;
        container.setToken(u"token"_s);
        const Me me = makeMe(u"u-1"_s);
        StoreSnapshot stored = snapshotOf(me);
        // The forty tasks below take these dates in turn, ten for each, so there are deadlines
        // before, on and after today in either zone.
        const QStringList dates{u"2025-03-13"_s, u"2025-03-14"_s, u"2025-03-15"_s, u"2025-03-16"_s};
        for (int i = 0; i < 40; ++i) {
            TaskItem task = makeTask(u"dated-%1"_s.arg(i), me.id, u"Dated %1"_s.arg(i));
            task.dueDate = dates[i % dates.size()];
            // Every third task, fourteen in all, gets a reminder between 18:00 and 22:00 UTC, on
            // both sides of the pinned 20:00. For example, task 3 gets 21:00 and task 6 gets
            // 19:00.
            if (i % 3 == 0)
                task.remindAt = u"2025-03-14T%1:00:00Z"_s.arg(18 + i % 5);
            stored.tasks.insert(task.id, task);
        }
        writeSnapshot(container, stored);
        Effects effects;
        Store store(effects.options());
        // Also marks that the handler has run: it stays empty until the first Ready, and a later
        // phase change then leaves the captured values alone.
        std::optional<qsizetype> taken;
        TaskKeys::Tasks keyedAtReady;
        std::optional<qsizetype> dueAtReady;
        std::unique_ptr<TaskKeys> keys;
        std::optional<TaskList> rows;
        // Declared after the evening pin and so destroyed before it, which ends the two pins in
        // the reverse order of their making.
        std::optional<Environment::Pin> moved;
        connect(&store, &Store::phaseChanged, this, [&] {
            if (store.phase() != Store::Phase::Ready || taken)
                return;
            // The zone moves after the read took its zone and before any view reads the tasks. A
            // quick read can make the store ready within start() itself, so this is the one moment
            // that always lies in between.
            if (zoneChanged)
                moved.emplace(QDateTime(QDate(2025, 3, 14), QTime(20, 0), Qt::UTC), QTimeZone("Asia/Tokyo"));
            // Does what the first views do, in the moment the store becomes ready: makes the keys
            // for all rows and counts the due tasks. The results are kept for comparison once the
            // start has ended.
            keys = std::make_unique<TaskKeys>();
            rows = TaskList::of(store.tasks());
            keyedAtReady = keys->keyed(rows->rows(), &store.tasks());
            taken = keys->taken();
            dueAtReady = store.dueTally().count(store);
        });

        Coro::waitFor(store.start());

        QVERIFY(taken);
        // In the same zone all 41 tasks, the forty dated ones and the one from snapshotOf, take
        // the keys made ahead. After the move to Tokyo none may be taken, since their days were
        // worked out for Paris.
        QCOMPARE(*taken, zoneChanged ? 0 : stored.tasks.size());
        // A separate TaskKeys works on the same rows after the start and gives the values to
        // compare with. The moved zone is still in force here, so both sides are meant for the
        // same zone.
        TaskKeys fresh;
        const TaskKeys::Tasks expected = fresh.keyed(rows->rows(), &store.tasks());
        QCOMPARE(keyedAtReady.size(), expected.size());
        // Both lists have their texts folded before the loop reads the titles.
        TaskKeys::foldTexts(keyedAtReady);
        TaskKeys::foldTexts(expected);
        // Comparing by position is valid because both lists were keyed from the same rows in the
        // same order, and their sizes were checked first.
        for (size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(keyedAtReady[i].keys->deadline(), expected[i].keys->deadline());
            QCOMPARE(keyedAtReady[i].keys->dueDay, expected[i].keys->dueDay);
            QCOMPARE(keyedAtReady[i].keys->reminder, expected[i].keys->reminder);
            QCOMPARE(keyedAtReady[i].keys->text.title(), expected[i].keys->text.title());
        }
        QVERIFY(dueAtReady);
        // dueCount(store) is counted afresh, so a tally kept from the old zone shows up here. The
        // ten deadlines of the 15th are due in Tokyo but not yet in Paris.
        QCOMPARE(*dueAtReady, dueCount(store));
    }

    // A snapshot left by another account is dropped, so none of it reaches this account.
    void start_snapshotOfAnotherUserIsDiscarded()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        container.setToken(account.token);
        // The file belongs to another user id than the one the token leads to, and it holds both a
        // task and an unsent edit. Pushing that edit would write one person's data into another's
        // account.
        writeSnapshot(container, snapshotOf(makeMe(u"someone-else"_s)));
        Effects effects;
        RecordingNetwork network;
        Store store(effects.options());

        Coro::waitFor(store.start());

        QCOMPARE(store.me()->id, account.me.id);
        QVERIFY(network.pushes().isEmpty());
        QVERIFY(store.queue().isEmpty());
        QVERIFY(store.tasks().isEmpty());
        QVERIFY(serverTasks(m_server, account.token).isEmpty());
        // The first pull starts from the beginning, not from the other account's cursor.
        QCOMPARE(network.pulls().first().path, u"api/sync?since=0"_s);
    }

    // A keyring that cannot be read is not a sign-out: the user and the queue stay.
    void start_lockedKeyringKeepsTheUserAndTheQueue_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("locked") << int(Keychain::Status::Locked);
        QTest::newRow("unreachable") << int(Keychain::Status::Unavailable);
    }

    void start_lockedKeyringKeepsTheUserAndTheQueue()
    {
        QFETCH(int, failure);

        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        container.setToken(account.token);
        const StoreSnapshot stored = snapshotOf(account.me);
        writeSnapshot(container, stored);
        // Set after the token is stored, so the token exists but cannot be read. The cast turns
        // the int from the data table back into the status.
        container.keychain->readFailure = Keychain::Status(failure);
        Effects effects;
        RecordingNetwork network;
        Store store(effects.options());

        Coro::waitFor(store.start());
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QCOMPARE(store.me(), std::optional(account.me));
        QCOMPARE(store.queue(), stored.queue);
        QVERIFY(!store.online());

        // An explicit sync must behave as the start did: without a readable token it sends
        // nothing, and it neither signs out nor drops the queue.
        Coro::waitFor(store.sync());
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QCOMPARE(store.queue(), stored.queue);
        QVERIFY(network.exchanges.isEmpty());
        // A store that took the failed read for a missing token might clean up the keyring, and
        // the user would have to sign in again after unlocking it.
        QCOMPARE(container.keychain->removals, 0);
        QCOMPARE(container.token(), std::optional(account.token));
        QVERIFY(QFile::exists(container.snapshotPath()));

        // Once the keyring opens, the next sync sends the queue.
        container.keychain->readFailure.reset();
        Coro::waitFor(store.sync());
        QVERIFY(store.online());
        QVERIFY(store.queue().isEmpty());
        QCOMPARE(network.pushedMutations(), stored.queue);
    }

    void signOut_forgetsTheAccountsData()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        Effects effects;
        Store store(effects.options());
        Coro::waitFor(store.didSignIn(account.token, account.me));
        store.addTask(u"Call the bank"_s);
        Coro::waitFor(store.sync());
        // The file must exist before the sign-out, or the later check that it is gone would prove
        // nothing.
        QTRY_VERIFY(QFile::exists(container.snapshotPath()));
        AppGroup::enqueue(AppGroup::PendingCapture{
            u"Pay rent"_s, std::nullopt, u"shortcut"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        // Sets both flags by hand, so the check after the sign-out can tell a kept value from the
        // default.
        store.setConnectionsAvailable({true, true});
        const auto synced = store.lastSyncedAt();
        QVERIFY(synced);
        QSignalSpy phase(&store, &Store::phaseChanged);

        store.signOut();

        QCOMPARE(phase.size(), 1);
        QCOMPARE(store.phase(), Store::Phase::SignedOut);
        QVERIFY(!QFile::exists(container.snapshotPath()));
        // The token may leave the keyring a little later, whereas the phase and the snapshot file
        // are checked straight after the call.
        QTRY_VERIFY(!container.token());
        // The capture waiting in the outbox stays; it goes to the next account that signs in.
        QCOMPARE(QDir(container.outboxPath()).entryList(QDir::Files).size(), 1);
        QVERIFY(!store.me());
        QVERIFY(store.tasks().isEmpty() && store.comments().isEmpty() && store.members().isEmpty()
            && store.notifications().isEmpty());
        QCOMPARE(store.cursor(), 0);
        QVERIFY(store.queue().isEmpty());
        // From here the checks are for what does not belong to the account and so stays: the
        // online state, the time of the last sync and the kinds of connection the server offers.
        QVERIFY(store.online());
        QCOMPARE(store.lastSyncedAt(), synced);
        QVERIFY(store.connectionsAvailable().gmail);
        // A run with no user and no tasks is how the reminders of the old account are cleared.
        QTRY_VERIFY(!effects.reminders->runs.isEmpty() && !effects.reminders->runs.last().userId);
        QCOMPARE(effects.reminders->runs.last().tasks, 0);

        // Signing out again, with nothing left on disk, is fine.
        store.signOut();
        QCOMPARE(store.phase(), Store::Phase::SignedOut);
    }

    void didSignIn_startsFromEmptyDataAndSyncs()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account first = newAccount();
        const Account second = newAccount();
        Effects effects;
        RecordingNetwork network;
        Store store(effects.options());
        Coro::waitFor(store.didSignIn(first.token, first.me));
        store.addTask(u"First account's task"_s);
        Coro::waitFor(store.sync());
        // Makes sure the first account moved the cursor, so that the since=0 expected later shows
        // a reset and not a value that was 0 all along.
        QVERIFY(store.cursor() > 0);
        store.signOut();
        // Drops the first account's requests, so the first pull in the list below is the second
        // account's.
        network.exchanges.clear();
        QSignalSpy phase(&store, &Store::phaseChanged);

        // Not awaited yet: the lines up to the wait check what the call has done before it first
        // gives way to the event loop.
        auto signingIn = store.didSignIn(second.token, second.me);
        // The main window shows at once; the first sync follows.
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QCOMPARE(store.me(), std::optional(second.me));
        QVERIFY(store.tasks().isEmpty());
        Coro::waitFor(std::move(signingIn));

        QCOMPARE(phase.size(), 1);
        QCOMPARE(container.token(), std::optional(second.token));
        QCOMPARE(network.pulls().first().path, u"api/sync?since=0"_s);
        QVERIFY(store.tasks().isEmpty());
        QVERIFY(store.online());
        // One push registration for each of the two sign-ins.
        QCOMPARE(effects.push->registrations, 2);
    }

    // A token the keyring refuses (locked, its prompt refused) is no sign-in: nothing changes and
    // nothing is sent without it.
    void didSignIn_keyringRefusesTheToken_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("locked") << int(Keychain::Status::Locked);
        QTest::newRow("unavailable") << int(Keychain::Status::Unavailable);
    }
    void didSignIn_keyringRefusesTheToken()
    {
        QFETCH(int, failure);
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        container.keychain->writeFailure = Keychain::Status(failure);
        Effects effects;
        RecordingNetwork network;
        Store store(effects.options());
        // A new store begins in Loading, so the sign-in screen is set by hand, before the spy,
        // which must then stay empty.
        store.setPhase(Store::Phase::SignedOut);
        QSignalSpy phase(&store, &Store::phaseChanged);

        QVERIFY(!Coro::waitFor(store.didSignIn(account.token, account.me)));

        QCOMPARE(store.phase(), Store::Phase::SignedOut);
        QVERIFY(!store.me());
        QVERIFY(phase.isEmpty());
        QVERIFY(network.exchanges.isEmpty());
        QCOMPARE(effects.push->registrations, 0);
        // Leaves time for a snapshot that was wrongly scheduled to be written.
        QTest::qWait(50);
        QVERIFY(!QFile::exists(container.snapshotPath()));
    }

    void loadConnections_keepsThePreviousOnFailure()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        container.setToken(account.token);
        Effects effects;
        Store store(effects.options());
        Connection stored;
        stored.id = u"k-1"_s;
        store.setConnections({stored});
        store.setConnectionsAvailable({true, false});
        // The fault answers one request: the first load below fails and the second succeeds with
        // nothing cleared in between.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/connections"_s}, {u"status"_s, 500}}));
        QSignalSpy available(&store, &Store::connectionsAvailableChanged);

        Coro::waitFor(store.loadConnections());
        QCOMPARE(store.connections().size(), 1);
        QVERIFY(!store.connectionsAvailable().slack);
        QCOMPARE(available.size(), 0);

        // The new account has no connections on the server, so a successful load replaces the
        // stored one with an empty list and turns slack on, with one signal for the change.
        Coro::waitFor(store.loadConnections());
        QVERIFY(store.connections().isEmpty());
        QVERIFY(store.connectionsAvailable().slack);
        QCOMPARE(available.size(), 1);
    }

    void syncConnections_syncsEvenWhenTheServerRefuses()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        Effects effects;
        Store store(effects.options());
        Coro::waitFor(store.didSignIn(account.token, account.me));
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/connections/sync"_s}, {u"status"_s, 500}}));
        // Created after the sign-in, so it records just the two requests of the call under test.
        RecordingNetwork network;

        Coro::waitFor(store.syncConnections());

        QCOMPARE(network.exchanges.size(), 2);
        QCOMPARE(network.exchanges[0].path, u"api/connections/sync"_s);
        // The refused request is followed by an ordinary sync. The path api/connections/sync does
        // not begin with api/sync, so the two cannot be mixed up.
        QVERIFY(network.exchanges[1].path.startsWith(u"api/sync"_s));
        QVERIFY(store.online());
    }
};

QTEST_GUILESS_MAIN(StoreStartupTest)
#include "storestartuptest.moc"
