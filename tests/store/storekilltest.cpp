// test-labels: integration
//
// Edits made in a burst are saved and sent although every new edit restarts the debounces, and a
// process ended by the session's signals quits as it does on its own, writing what was pending.
// The store lives in a child process (this program started again with --hold-store) that is
// killed or signalled.
#include "model/environment.h"
#include "storeholder.h"
#include "storetesting.h"
#include "testlib/coro.h"

#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;
using namespace StoreHolding;

namespace {

const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);

} // namespace

class StoreKillTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

    static void writeSignedIn(const QString& container)
    {
        StoreSnapshot snapshot;
        snapshot.me = userWithRole(u"owner"_s);
        QVERIFY(SnapshotFile::write(container, snapshot).result());
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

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
    QCoreApplication app(argc, argv);
    if (const auto child = runChild(argc, argv))
        return *child;
    StoreKillTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "storekilltest.moc"
