// test-labels: integration
#include "model/environment.h"
#include "testlib/serverprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Pinned in the test process for the whole run; stateSurvivesRestart also sets it as the clock of
// its first server.
const QDateTime start(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC);

// One task mutation for api/sync. The entity is fixed to "task" and the operation to "upsert", so
// deletions and comments are spelled out where they are needed.
Json upsert(const char* id, const Json& patch)
{
    return Json{{"entity", "task"}, {"id", id}, {"op", "upsert"}, {"patch", patch}};
}
} // namespace

// The server's `--data` file: it carries the state over a restart, appears with the first change
// and is left untouched when it cannot be read. Each test starts its own servers on a file in a
// temporary folder, so nothing is shared but the pinned time.
class DataFileTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase() { m_pin = std::make_unique<Environment::Pin>(start, QTimeZone("Europe/Paris")); }

    // Fills a first server, stops it and compares what a second one on the same file answers to
    // the same requests.
    void stateSurvivesRestart()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"state.json"_s);
        ServerProcess first;
        QVERIFY2(first.launch({u"--data"_s, file}), qPrintable(first.errorText()));
        QVERIFY(first.setClock(start));
        QJsonObject owner;
        const QString ownerToken = first.signIn(u"rui@example.com"_s, &owner);
        first.request("POST", u"api/team"_s, Json{{"name", "Sol"}, {"email", "sol@example.com"}}, ownerToken);
        const QString assistantToken = first.signIn(u"sol@example.com"_s);
        // Order matters within the batch: t-2 is created before it is deleted, and t-1 exists
        // before the comment refers to it.
        first.request("POST", u"api/sync"_s,
            Json{{"mutations",
                {upsert("t-1", {{"title", "Keep me"}}), upsert("t-2", {{"title", "Delete me"}}),
                    {{"entity", "task"}, {"id", "t-2"}, {"op", "delete"}, {"patch", Json::object()}},
                    {{"entity", "comment"}, {"id", "c-1"}, {"op", "upsert"},
                        {"patch", {{"taskId", "t-1"}, {"body", "Noted"}}}}}}},
            ownerToken);
        const Json before = first.request("GET", u"api/sync?since=0"_s, QByteArray(), ownerToken).document();
        // Stopped before the second launch, so that two processes never work on one file.
        first.stop();

        ServerProcess second;
        QVERIFY2(second.launch({u"--data"_s, file}), qPrintable(second.errorText()));
        // A minute later than the first server, so anything stamped anew while loading would show
        // up in the comparison.
        QVERIFY(second.setClock(start.addSecs(60)));
        // Tokens, users, tasks, deletions, comments and the cursor are all as they were.
        QCOMPARE(second.request("GET", u"api/me"_s, QByteArray(), ownerToken).json(), owner);
        QCOMPARE(second.request("GET", u"api/me"_s, QByteArray(), assistantToken).status, 200);
        const Json after = second.request("GET", u"api/sync?since=0"_s, QByteArray(), ownerToken).document();
        // Compares the whole page, cursor included; the message prints both versions.
        QVERIFY2(after == before, (after.dump() + "\n!=\n" + before.dump()).c_str());

        // New changes continue after the old cursor.
        const qint64 cursor = before["cursor"].get<qint64>();
        second.request("POST", u"api/sync"_s, Json{{"mutations", {upsert("t-1", {{"title", "Changed"}})}}}, ownerToken);
        // Asks only for what came after the old cursor. If revisions started over after the
        // restart, the new change would fall below it and the page would miss it.
        const Json next
            = second.request("GET", u"api/sync?since=%1"_s.arg(cursor), QByteArray(), ownerToken).document();
        QCOMPARE(next["tasks"].size(), 1u);
        QVERIFY(next["cursor"].get<qint64>() > cursor);
    }

    // Launching alone creates no file; the sign-in is the first thing worth keeping and writes it.
    void missingFileStartsEmpty()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"new.json"_s);
        ServerProcess server;
        QVERIFY2(server.launch({u"--data"_s, file}), qPrintable(server.errorText()));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!server.signIn(u"tea@example.com"_s).isEmpty());
        QVERIFY(QFile::exists(file));
    }

    void unreadableFileIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"format\":1,");
        QTest::newRow("unknown format") << QByteArray("{\"format\":99,\"revision\":0}");
        QTest::newRow("task that does not read")
            << QByteArray("{\"format\":1,\"revision\":1,\"tasks\":[{\"rev\":1,\"task\":{\"id\":\"t\"}}]}");
        // Two comments with different ids both claim revision 1.
        QTest::newRow("revision used twice") << QByteArray(
            "{\"format\":1,\"revision\":2,\"comments\":["
            "{\"rev\":1,\"id\":\"a\",\"taskId\":\"t\",\"authorId\":\"u\",\"body\":\"\",\"createdAt\":\"x\"},"
            "{\"rev\":1,\"id\":\"b\",\"taskId\":\"t\",\"authorId\":\"u\",\"body\":\"\",\"createdAt\":\"x\"}]}");
    }

    // The server must exit with code 1 instead of starting empty, and the file must keep its
    // bytes, so that what it holds can still be recovered.
    void unreadableFileIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"state.json"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Flushes the content to disk before the server reads it.
        file.close();
        ServerProcess server;
        QVERIFY(!server.launch({u"--data"_s, path}));
        QCOMPARE(server.exitCode(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
};

QTEST_GUILESS_MAIN(DataFileTest)
#include "datafiletest.moc"
