// test-labels: integration
//
// Edits made in a burst are saved and sent although every new edit restarts the debounces, and a
// process ended by the session's signals quits as it does on its own, writing what was pending.
// Whatever a kill, a full disk or a stalled keyring does to a sign-out or to the salvage of a
// damaged file, every edit reaches the server, once. The store lives in a child process (this
// program started again with --hold-store) that is killed or signalled.
#include "fulldisk.h"
#include "model/environment.h"
#include "store/parkedsession.h"
#include "storeholder.h"
#include "storetesting.h"
#include "testlib/coro.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;
using namespace StoreHolding;

namespace {

const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);

// What became of the edits of one scenario: how many times the server took in each.
struct Tally
{
    QStringList made;
    QHash<QString, int> received;

    qsizetype count(const std::function<bool(int)>& which) const
    {
        return std::count_if(made.cbegin(), made.cend(), [&](const QString& id) { return which(received.value(id)); });
    }
    qsizetype onServer() const
    {
        return count([](int times) { return times > 0; });
    }
    qsizetype lost() const
    {
        return count([](int times) { return times == 0; });
    }
    qsizetype duplicated() const
    {
        return count([](int times) { return times > 1; });
    }
    QString line() const
    {
        return u"edits made %1, on the server %2, lost %3, duplicated %4"_s.arg(made.size())
            .arg(onServer())
            .arg(lost())
            .arg(duplicated());
    }
};

// A snapshot of `me` with `count` tasks made offline, each with its queued upsert.
StoreSnapshot offlineWork(const Me& me, int count)
{
    StoreSnapshot snapshot;
    snapshot.me = me;
    for (int i = 1; i <= count; ++i) {
        TaskItem task = budgetTask();
        task.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        task.ownerId = me.id;
        task.title = u"Offline %1"_s.arg(i);
        snapshot.tasks.insert(task.id, task);
        snapshot.queue.append(Mutation{u"task"_s, task.id, u"upsert"_s,
            {{u"title"_s, task.title.toString()}, {u"notes"_s, u""_s}, {u"ownerId"_s, me.id}}});
    }
    return snapshot;
}

// The ids of the queued edits of `snapshot`.
QStringList queuedIds(const StoreSnapshot& snapshot)
{
    QStringList ids;
    for (const Mutation& mutation : snapshot.queue)
        ids.append(mutation.id);
    return ids;
}

} // namespace

class StoreKillTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

    ServerProcess m_server;
    int m_accounts = 0;

    static void writeSignedIn(const QString& container, const Me& me = userWithRole(u"owner"_s))
    {
        StoreSnapshot snapshot;
        snapshot.me = me;
        QVERIFY(SnapshotFile::write(container, snapshot).result());
    }

    Account newAccount() { return signIn(m_server, u"kept%1@example.com"_s.arg(++m_accounts)); }

    // A child holding the user's store in `folder`, signed in with the account's token, its server
    // out of reach.
    std::unique_ptr<StoreHolder> holder(const QString& folder, const Account& account, QStringList environment = {})
    {
        environment.append(u"VELNOR_HOLD_TOKEN="_s + account.token);
        return std::make_unique<StoreHolder>(folder, u"commands"_s, environment);
    }

    // This process takes the folder over with the server in reach: a new start with the token the
    // keyring still holds, or (without one) the same user signing in again. It ends once the store
    // has nothing left to send.
    void takeOver(const QString& folder, const Account& account, bool tokenStored)
    {
        AppGroup::setContainerOverride(folder);
        auto keychain = std::make_shared<MemoryKeychain>();
        if (tokenStored)
            keychain->entries.insert(u"token"_s, account.token);
        AppGroup::setKeychainOverride(keychain);
        AppGroup::setServerURL(m_server.baseUrl());
        {
            Effects effects;
            Store store(effects.options());
            if (tokenStored) {
                Coro::waitFor(store.start(), std::chrono::seconds(30));
            } else {
                const Account again = signIn(m_server, account.me.email);
                Coro::waitFor(store.didSignIn(again.token, again.me), std::chrono::seconds(30));
            }
            QTest::qWaitFor([&] { return store.queue().isEmpty() && !store.isSyncing(); }, 15000);
        }
        AppGroup::setContainerOverride(std::nullopt);
        AppGroup::setKeychainOverride(nullptr);
    }

    static bool parkedHolds(const QString& folder, const Account& account, qsizetype edits)
    {
        const auto parked = ParkedSession::find(folder, account.me.id);
        return parked && parked->queue.size() == edits;
    }

    // Three edits on disk and two more once the disk is full, then a sign-out; room comes back and
    // the same user signs in again.
    void signOutOnAFullDisk(QStringList& made)
    {
        const Account account = newAccount();
        QTemporaryDir folder;
        FullDisk disk(folder.path());
        qInfo().noquote() << "full disk by" << disk.kind();
        writeSignedIn(folder.path(), account.me);
        const auto child = holder(folder.path(), account);
        QVERIFY(child->waitForStarted());
        QVERIFY(child->command(u"start"_s));
        QVERIFY(child->command(u"edit 3"_s));
        QVERIFY(child->command(u"persisted"_s));
        QVERIFY(disk.fill(*child));
        QVERIFY(child->command(u"edit 2"_s));
        QVERIFY(QTest::qWaitFor([&] { return child->said.contains(u"full"_s); }, 20000));
        QVERIFY(child->command(u"signout"_s, u"signed-out"_s));
        made = child->editIds();
        // While the disk stays full, the snapshot file still holds what it held.
        QTest::qWait(1500);
        QCOMPARE(savedEdits(folder.path()).size(), 3);
        QVERIFY(disk.free(*child));
        QTest::qWaitFor([&] { return parkedHolds(folder.path(), account, 5); }, 20000);
        child->kill(0);
        takeOver(folder.path(), account, false);
    }

    // A capture the server holds for 3 s and then refuses, with the user signed out 0.5 s after
    // pressing Return and two edits unsent; the same user signs in again, after the answer or
    // before it.
    void captureDuringSignOut(QStringList& made, bool backBeforeTheAnswer)
    {
        const Account account = newAccount();
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        Effects effects;
        Store store(effects.options());
        QVERIFY(Coro::waitFor(store.didSignIn(account.token, account.me)));
        made.append(store.addTask(u"Pay the rent"_s));
        made.append(store.addTask(u"Water the plants"_s));
        QVERIFY(m_server.injectFault(
            {{u"path"_s, u"api/capture"_s}, {u"method"_s, u"POST"_s}, {u"status"_s, 503}, {u"delayMs"_s, 3000}}));
        QSignalSpy settled(&store, &Store::captureFinished);
        made.append(store.startCapture(u"Call the plumber"_s, u"web"_s, {}, {}, {}, {}, {}));
        QTest::qWait(500);
        store.signOut();
        const Account again = signIn(m_server, account.me.email);
        if (backBeforeTheAnswer)
            QVERIFY(Coro::waitFor(store.didSignIn(again.token, again.me)));
        QVERIFY(settled.wait(10000));
        m_server.clearFaults();
        if (backBeforeTheAnswer)
            Coro::waitFor(store.sync());
        else
            QVERIFY(Coro::waitFor(store.didSignIn(again.token, again.me)));
        QTest::qWaitFor([&] { return store.queue().isEmpty() && !store.isSyncing(); }, 15000);
    }

    // Three edits on disk, then a sign-out that a kill ends at `killAt` (after the parked copy has
    // landed and the file gone when empty); the keyring may still hold the token, its removal
    // stalled.
    void signOutKilled(QStringList& made, const QString& killAt, bool tokenStored)
    {
        const Account account = newAccount();
        QTemporaryDir folder;
        writeSignedIn(folder.path(), account.me);
        QStringList environment;
        if (tokenStored)
            environment.append(u"VELNOR_HOLD_STALL_REMOVAL=1"_s);
        if (!killAt.isEmpty())
            environment.append(u"VELNOR_TEST_POINTS="_s + killAt + u"=kill"_s);
        const auto child = holder(folder.path(), account, environment);
        QVERIFY(child->waitForStarted());
        QVERIFY(child->command(u"start"_s));
        QVERIFY(child->command(u"edit 3"_s));
        QVERIFY(child->command(u"persisted"_s));
        made = child->editIds();
        child->write("signout\n");
        if (killAt.isEmpty()) {
            QTest::qWaitFor([&] { return !QFile::exists(SnapshotFile::path(folder.path())); }, 10000);
            child->kill(0);
        } else {
            child->waitForFinished(10000);
        }
        QCOMPARE(child->state(), QProcess::NotRunning);
        takeOver(folder.path(), account, tokenStored);
    }

    // A snapshot file holding six unsent edits of the user, cut short after 60 %.
    static void writeDamagedWork(const QString& folder, const Account& account, QStringList& made)
    {
        const StoreSnapshot work = offlineWork(account.me, 6);
        made = queuedIds(work);
        QVERIFY(SnapshotFile::write(folder, work).result());
        const QString file = SnapshotFile::path(folder);
        const QByteArray bytes = readFile(file);
        QFile cut(file);
        QVERIFY(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(cut.write(bytes.left(bytes.size() * 6 / 10)) > 0);
    }

    // A snapshot with six unsent edits, damaged; a start killed at `killAt`, or one that finds only
    // the copy an earlier start set aside.
    void damagedFileKilled(QStringList& made, const QString& killAt)
    {
        const Account account = newAccount();
        QTemporaryDir folder;
        writeDamagedWork(folder.path(), account, made);
        const QString file = SnapshotFile::path(folder.path());
        if (killAt.isEmpty()) {
            QVERIFY(QFile::rename(file, folder.filePath(u"store.damaged-20250314-090000.json"_s)));
        } else {
            const auto child = holder(folder.path(), account, {u"VELNOR_TEST_POINTS="_s + killAt + u"=kill"_s});
            QVERIFY(child->waitForStarted());
            child->write("start\n");
            child->waitForFinished(10000);
            QCOMPARE(child->state(), QProcess::NotRunning);
        }
        takeOver(folder.path(), account, true);
    }

    // The same damaged file, read while the disk is full; the child is killed once room came back
    // and its salvage landed, or while the disk is still full.
    void damagedFileOnAFullDisk(QStringList& made, bool killedWhileFull)
    {
        const Account account = newAccount();
        QTemporaryDir folder;
        FullDisk disk(folder.path());
        qInfo().noquote() << "full disk by" << disk.kind();
        writeDamagedWork(folder.path(), account, made);
        const auto child = holder(folder.path(), account);
        QVERIFY(child->waitForStarted());
        QVERIFY(disk.fill(*child));
        QVERIFY(child->command(u"start"_s));
        QVERIFY(QTest::qWaitFor([&] { return child->said.contains(u"full"_s); }, 20000));
        if (killedWhileFull) {
            child->kill(0);
            QVERIFY(disk.free(*child));
        } else {
            QVERIFY(disk.free(*child));
            QTest::qWaitFor([&] { return child->said.contains(u"saved"_s); }, 30000);
            child->kill(0);
        }
        takeOver(folder.path(), account, true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    void cleanup() { m_server.clearFaults(); }

    void everyEditReachesTheServerOnce_data()
    {
        // What happens; where a kill ends the child (a test point, or none); whether the keyring
        // still holds the token afterwards (its removal stalled).
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<bool>("tokenStored");

        QTest::newRow("sign-out on a full disk, room comes back") << u"full disk sign-out"_s << QString() << false;
        QTest::newRow("capture refused after its sign-out") << u"capture, back after"_s << QString() << false;
        QTest::newRow("capture refused after the user signed in again")
            << u"capture, back before"_s << QString() << false;
        QTest::newRow("sign-out killed before anything is on disk, token left")
            << u"sign-out"_s << u"signed-out"_s << true;
        QTest::newRow("sign-out killed once parked, token left") << u"sign-out"_s << u"parked"_s << true;
        QTest::newRow("sign-out killed once the file went, token left") << u"sign-out"_s << QString() << true;
        QTest::newRow("sign-out killed before anything is on disk") << u"sign-out"_s << u"signed-out"_s << false;
        QTest::newRow("sign-out killed once parked") << u"sign-out"_s << u"parked"_s << false;
        QTest::newRow("damaged file, killed before its salvage lands")
            << u"damaged"_s << u"damaged-set-aside"_s << true;
        QTest::newRow("damaged file set aside by an earlier start, no snapshot") << u"damaged"_s << QString() << true;
        QTest::newRow("damaged file on a full disk, room comes back")
            << u"full disk damaged, room back"_s << QString() << true;
        QTest::newRow("damaged file on a full disk, killed while full")
            << u"full disk damaged, killed"_s << QString() << true;
    }

    void everyEditReachesTheServerOnce()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, killAt);
        QFETCH(bool, tokenStored);
        Tally tally;
        if (scenario == u"full disk sign-out"_s)
            signOutOnAFullDisk(tally.made);
        else if (scenario.startsWith(u"capture"_s))
            captureDuringSignOut(tally.made, scenario.endsWith(u"before"_s));
        else if (scenario == u"sign-out"_s)
            signOutKilled(tally.made, killAt, tokenStored);
        else if (scenario == u"damaged"_s)
            damagedFileKilled(tally.made, killAt);
        else if (scenario.startsWith(u"full disk damaged"_s))
            damagedFileOnAFullDisk(tally.made, scenario.endsWith(u"killed"_s));
        if (QTest::currentTestFailed())
            return;
        tally.received = m_server.received();
        qInfo().noquote() << QTest::currentDataTag() << "-" << tally.line();
        QVERIFY(!tally.made.isEmpty());
        QCOMPARE(tally.lost(), 0);
        QCOMPARE(tally.duplicated(), 0);
    }

    // Killed in the middle of a burst of edits 100 ms apart: every edit older than the longest
    // wait of the snapshot (1 s, and as long again for the write on a busy machine) is in the file.
    void killDuringABurstKeepsTheOlderEdits()
    {
        QTemporaryDir container;
        writeSignedIn(container.path());
        StoreHolder holder(container.path(), u"burst"_s);
        QVERIFY(holder.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return holder.edits.size() >= 30; }, 20000));
        const auto [announced, due] = holder.kill(2000);
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);

        const QStringList saved = savedEdits(container.path());
        // The file holds the edits in the order they were made, up to some point at or after the due ones.
        QVERIFY2(saved.size() >= due, qPrintable(u"%1 edits saved, %2 due"_s.arg(saved.size()).arg(due)));
        QCOMPARE(saved, announced.mid(0, saved.size()));
    }

    // The same burst in this process, with a server: the sync does not wait for the burst to end.
    void burstIsSyncedWithinTheLongestWait()
    {
        ServerProcess server;
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        Container container;
        AppGroup::setServerURL(server.baseUrl());
        const Account account = signIn(server, u"burst@example.com"_s);
        Effects effects;
        StoreOptions options = effects.options();
        const StoreOptions defaults;
        options.pushDelay = defaults.pushDelay;
        options.pushMaxWait = defaults.pushMaxWait;
        options.persistDelay = defaults.persistDelay;
        options.persistMaxWait = defaults.persistMaxWait;
        Store store(options);
        QVERIFY(Coro::waitFor(store.didSignIn(account.token, account.me)));
        RecordingNetwork network;

        int made = 0;
        int madeAtFirstPush = 0;
        QTimer burst;
        connect(&burst, &QTimer::timeout, &store, [&] {
            store.addTask(u"Edit %1"_s.arg(++made));
            if (!madeAtFirstPush && !network.pushes().isEmpty())
                madeAtFirstPush = made;
        });
        burst.start(100);
        QVERIFY(QTest::qWaitFor([&] { return made >= 40; }, 20000));
        burst.stop();
        // The first push left while edits were still coming, and the file was written meanwhile.
        QVERIFY2(madeAtFirstPush > 0 && madeAtFirstPush < 40, qPrintable(QString::number(madeAtFirstPush)));
        QTRY_VERIFY(store.queue().isEmpty());
        QCOMPARE(serverTasks(server, account.token).size(), 40);
    }

    // Signed out while the server could not be reached, and killed at once: the unsent edits wait
    // for the same user's next sign-in, which sends them.
    void signOutOfflineThenKilledKeepsTheEditsForTheUser()
    {
        ServerProcess server;
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        const Account account = signIn(server, u"parked@example.com"_s);
        QTemporaryDir folder;
        StoreSnapshot snapshot;
        snapshot.me = account.me;
        QVERIFY(SnapshotFile::write(folder.path(), snapshot).result());
        StoreHolder holder(folder.path(), u"signout"_s);
        QVERIFY(holder.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return holder.ready; }, 20000));
        // The parked copy is written off the main thread: the kill follows its landing.
        QVERIFY(QTest::qWaitFor([&] { return parkedHolds(folder.path(), account, 3); }, 10000));
        holder.kill(0);
        QCOMPARE(holder.edits.size(), 3);

        AppGroup::setContainerOverride(folder.path());
        AppGroup::setKeychainOverride(std::make_shared<MemoryKeychain>());
        AppGroup::setServerURL(server.baseUrl());
        {
            Effects effects;
            Store store(effects.options());
            QVERIFY(Coro::waitFor(store.didSignIn(account.token, account.me)));
            QVERIFY(store.queue().isEmpty());
        }
        AppGroup::setContainerOverride(std::nullopt);
        AppGroup::setKeychainOverride(nullptr);
        QStringList sent = serverTasks(server, account.token).keys();
        QStringList made;
        for (const auto& edit : holder.edits)
            made.append(edit.id);
        sent.sort();
        made.sort();
        QCOMPARE(sent, made);
    }

    // No file may grow, as on a full disk: the store says so and keeps the old file, then writes
    // the edits on its own soon after room comes back, so a kill then loses nothing.
    void fullDiskIsReportedAndRetried()
    {
        QTemporaryDir container;
        writeSignedIn(container.path());
        const QByteArray before = readFile(SnapshotFile::path(container.path()));
        StoreHolder holder(container.path(), u"full"_s);
        QVERIFY(holder.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return holder.said.contains(u"full"_s); }, 20000));
        QCOMPARE(holder.edits.size(), 5);
        // Still full a while later: the edits exist only in the app, and the old file is whole.
        QTest::qWait(1500);
        QVERIFY(!holder.said.contains(u"saved"_s));
        QCOMPARE(readFile(SnapshotFile::path(container.path())), before);

        holder.write("free\n");
        QVERIFY(QTest::qWaitFor([&] { return savedEdits(container.path()).size() == 5; }, 15000));
        QTRY_VERIFY(holder.said.contains(u"saved"_s));
        holder.kill(0);
        QStringList made;
        for (const auto& edit : holder.edits)
            made.append(edit.id);
        QCOMPARE(savedEdits(container.path()), made);
    }

    // Logging out of the desktop, Ctrl-C and a closed terminal end the app as its own quit does.
    void quitSignalsSaveWhatIsPending_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void quitSignalsSaveWhatIsPending()
    {
        QFETCH(int, signal);
        QTemporaryDir container;
        writeSignedIn(container.path());
        StoreHolder holder(container.path(), u"quiet"_s);
        QVERIFY(holder.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return holder.ready; }, 20000));
        QVERIFY(savedEdits(container.path()).isEmpty());

        ::kill(pid_t(holder.processId()), signal);
        QVERIFY(holder.waitForFinished(20000));
        QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(savedEdits(container.path()).size(), 5);
    }
};

int main(int argc, char** argv)
{
    // Before any thread exists: the full disks of the tests are mounts of this process alone.
    if (argc < 2 || qstrcmp(argv[1], "--hold-store") != 0)
        FullDisk::isolateMounts();
    QCoreApplication app(argc, argv);
    if (const auto child = runChild(argc, argv))
        return *child;
    StoreKillTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "storekilltest.moc"
