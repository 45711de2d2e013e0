// test-labels: integration
//
// A snapshot file damaged between two runs (cut short, a byte changed, overwritten with zeros,
// emptied): the start moves it aside untouched, keeps what still decodes with the unsent edits
// first, keeps the stored sign-in even while the server cannot be reached, says once that local
// data could not be read, and the unsent edits still reach the server.
#include "model/environment.h"
#include "storetesting.h"
#include "testlib/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);

constexpr int syncedTasks = 20;
constexpr int offlineTasks = 6;

QStringList offlineTitles(int count = offlineTasks)
{
    QStringList titles;
    for (int i = 1; i <= count; ++i)
        titles.append(u"Offline %1"_s.arg(i));
    return titles;
}

// How the file is damaged. Offsets are fractions of the file, so every row damages the same
// place whatever the ids and times of the run.
QByteArray damaged(const QByteArray& bytes, const QString& kind)
{
    if (kind.startsWith(u"cut at "_s))
        return bytes.left(qsizetype(bytes.size() * kind.mid(7).toDouble()));
    if (kind == u"cut after the third queued edit"_s) {
        qsizetype at = bytes.indexOf("\"queue\":[");
        // Into the fourth edit: three are whole.
        for (int i = 0; i < 4; ++i)
            at = bytes.indexOf("{\"entity\"", at + 1);
        return bytes.left(at + 20);
    }
    if (kind == u"one byte changed in a task"_s) {
        QByteArray changed = bytes;
        const qsizetype at = changed.indexOf("\"status\":\"open\"", changed.indexOf("\"tasks\":{"));
        changed[at + 11] = 'x';
        return changed;
    }
    if (kind == u"one byte breaks the text"_s) {
        QByteArray changed = bytes;
        changed[qsizetype(bytes.size() * 0.7)] = '\x01';
        return changed;
    }
    if (kind == u"all zeros"_s)
        return QByteArray(bytes.size(), '\0');
    return {};
}

QStringList sortedTitles(const QHash<QString, TaskItem>& tasks)
{
    QStringList titles;
    for (const TaskItem& task : tasks)
        titles.append(task.title);
    titles.sort();
    return titles;
}

QStringList asideFiles(const Container& container)
{
    return QDir(container.dir.path()).entryList({u"store.damaged-*.json"_s}, QDir::Files);
}

} // namespace

class DamagedSnapshotTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    ServerProcess m_server;
    int m_accounts = 0;

    // An account with `syncedTasks` tasks on the server and, in the store's file, `offlineTasks`
    // more made while the server could not be reached. The store is gone, its last write made.
    Account prepare(Effects& effects)
    {
        const Account account = signIn(m_server, u"damaged%1@example.com"_s.arg(++m_accounts));
        Store store(effects.options());
        if (!Coro::waitFor(store.didSignIn(account.token, account.me)))
            return {};
        QList<Store::NewTask> tasks;
        for (int i = 1; i <= syncedTasks; ++i)
            tasks.append({u"Synced %1"_s.arg(i), {{u"notes"_s, u"Some notes for the task %1"_s.arg(i)}}});
        store.addTasks(tasks);
        Coro::waitFor(store.sync());
        if (!store.queue().isEmpty())
            return {};
        RecordingNetwork network;
        network.refuse = [](const RecordingNetwork::Exchange&) { return true; };
        for (const QString& title : offlineTitles())
            store.addTask(title);
        Coro::waitFor(store.sync());
        store.flushSnapshot();
        return account;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    void damagedFile_data()
    {
        QTest::addColumn<QString>("kind");
        // How many of the offline tasks can still be sent; -1: the user is lost too.
        QTest::addColumn<int>("sent");

        QTest::newRow("cut at 30 %") << u"cut at 0.3"_s << offlineTasks;
        QTest::newRow("cut at 60 %") << u"cut at 0.6"_s << offlineTasks;
        QTest::newRow("cut at 97 %") << u"cut at 0.97"_s << offlineTasks;
        QTest::newRow("cut in the queue") << u"cut after the third queued edit"_s << 3;
        QTest::newRow("one byte changed in a task") << u"one byte changed in a task"_s << offlineTasks;
        QTest::newRow("one byte breaks the text") << u"one byte breaks the text"_s << offlineTasks;
        QTest::newRow("all zeros") << u"all zeros"_s << -1;
        QTest::newRow("empty") << u"empty"_s << -1;
    }

    void damagedFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, sent);
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        Effects effects;
        const Account account = prepare(effects);
        QVERIFY(!account.token.isEmpty());
        container.setToken(account.token);
        const QByteArray bad = damaged(readFile(container.snapshotPath()), kind);
        {
            QFile file(container.snapshotPath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bad);
        }
        const std::optional<StoreSnapshot> salvaged = StoreSnapshot::salvage(bad);
        QCOMPARE(salvaged.has_value(), sent >= 0);
        if (salvaged)
            QCOMPARE(salvaged->queue.size(), sent);

        Store store(effects.options());
        Coro::waitFor(store.start());
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QVERIFY(store.localDataDamaged());
        QTRY_VERIFY(store.queue().isEmpty() && !store.isSyncing());

        // The evidence is kept as it was, beside the file, for the owner alone.
        const QStringList aside = asideFiles(container);
        QCOMPARE(aside.size(), 1);
        const QString asidePath = container.dir.filePath(aside.first());
        QCOMPARE(readFile(asidePath), bad);
        QCOMPARE(QFileInfo(asidePath).permissions() & 0x0077, QFileDevice::Permissions());

        // What was salvaged reached the server; the rest came back with a full pull.
        const QStringList onServer = sortedTitles(serverTasks(m_server, account.token));
        QStringList expected;
        for (int i = 1; i <= syncedTasks; ++i)
            expected.append(u"Synced %1"_s.arg(i));
        expected += offlineTitles(std::max(sent, 0));
        expected.sort();
        QCOMPARE(onServer, expected);
        QCOMPARE(sortedTitles(store.tasks().toHash()), expected);

        // The store writes a sound file again.
        QTRY_VERIFY(SnapshotFile::load(container.dir.path()).has_value());
        QCOMPARE(asideFiles(container).size(), 1);
    }

    // The same damage while the server cannot be reached: the stored sign-in stands, what was
    // salvaged waits, and it goes out once the server answers.
    void damagedFileWhileTheServerIsUnreachable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("sent");
        QTest::newRow("cut at 60 %") << u"cut at 0.6"_s << offlineTasks;
        QTest::newRow("all zeros") << u"all zeros"_s << 0;
    }

    void damagedFileWhileTheServerIsUnreachable()
    {
        QFETCH(QString, kind);
        QFETCH(int, sent);
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        Effects effects;
        const Account account = prepare(effects);
        QVERIFY(!account.token.isEmpty());
        container.setToken(account.token);
        const QByteArray bad = damaged(readFile(container.snapshotPath()), kind);
        {
            QFile file(container.snapshotPath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bad);
        }

        RecordingNetwork network;
        network.refuse = [](const RecordingNetwork::Exchange&) { return true; };
        Store store(effects.options());
        auto starting = store.start();
        QTest::qWait(1500);
        QVERIFY(store.phase() != Store::Phase::SignedOut);
        QCOMPARE(container.token(), std::optional(account.token));
        QVERIFY(store.localDataDamaged());
        QVERIFY(!store.online());
        QCOMPARE(store.queue().size(), sent);
        // With no user to show, the loading screen says what it waits for.
        QCOMPARE(store.waitingForServer(), store.phase() == Store::Phase::Loading);

        // The server answers again.
        network.refuse = nullptr;
        Coro::waitFor(std::move(starting), std::chrono::seconds(20));
        QCOMPARE(store.phase(), Store::Phase::Ready);
        if (!store.queue().isEmpty())
            Coro::waitFor(store.sync());
        QTRY_VERIFY(store.queue().isEmpty() && !store.isSyncing());
        const QStringList onServer = sortedTitles(serverTasks(m_server, account.token));
        QCOMPARE(onServer.size(), syncedTasks + sent);
        for (const QString& title : offlineTitles(sent))
            QVERIFY2(onServer.contains(title), qPrintable(title));
    }

    // Dismissed once, the notice stays away; a sound file raises none.
    void noticeIsShownOnce()
    {
        Container container;
        container.setToken(u"token"_s);
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        StoreSnapshot stored;
        stored.me = userWithRole(u"owner"_s);
        stored.tasks.insert(u"t-1"_s, budgetTask());
        QVERIFY(SnapshotFile::write(container.dir.path(), stored).result());
        Effects effects;
        {
            Store store(effects.options());
            Coro::waitFor(store.start());
            QVERIFY(!store.localDataDamaged());
            QVERIFY(asideFiles(container).isEmpty());
        }

        QFile file(container.snapshotPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.resize(file.size() / 2);
        file.close();
        Store store(effects.options());
        QSignalSpy notice(&store, &Store::localDataDamagedChanged);
        Coro::waitFor(store.start());
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QVERIFY(store.localDataDamaged());
        QCOMPARE(store.me(), stored.me);
        store.dismissLocalDataNotice();
        QVERIFY(!store.localDataDamaged());
        QCOMPARE(notice.count(), 2);
    }
};

QTEST_GUILESS_MAIN(DamagedSnapshotTest)
#include "damagedsnapshottest.moc"
