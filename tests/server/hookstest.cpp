// test-labels: integration
#include "model/environment.h"
#include "testlib/serverprocess.h"

#include <QElapsedTimer>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QDateTime start(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC);
}

// The server's test hooks under test/, which arm faults for chosen requests, and the plain
// refusals of its HTTP layer. All tests but hooksAbsentWithoutTheFlag share one server and one
// signed-in account. Faults are used up by matching requests, so the order and number of requests
// within a test matter.
class HooksTest : public QObject
{
    Q_OBJECT

private:
    // Sends the request with the shared token and keeps only the status.
    int status(const QByteArray& method, const QString& path, const QByteArray& body = {})
    {
        return m_server.request(method, path, body, m_token).status;
    }

    // Counts the tasks on a full sync page. This is itself a GET of api/sync, so a fault armed for
    // that path would hit it and use up a turn.
    qsizetype taskCount()
    {
        return qsizetype(
            m_server.request("GET", u"api/sync?since=0"_s, QByteArray(), m_token).document()["tasks"].size());
    }

    std::unique_ptr<Environment::Pin> m_pin;
    ServerProcess m_server;
    // Set once by initTestCase() and used for each signed-in request to the shared server.
    QString m_token;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(start, QTimeZone("Europe/Paris"));
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
        m_token = m_server.signIn(u"hana@example.com"_s);
        QVERIFY(!m_token.isEmpty());
    }

    void cleanup() { QVERIFY(m_server.clearFaults()); }

    void hooksAbsentWithoutTheFlag_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("arm a fault") << QByteArray("POST") << u"test/faults"_s;
        QTest::newRow("clear faults") << QByteArray("DELETE") << u"test/faults"_s;
        QTest::newRow("set the clock") << QByteArray("POST") << u"test/clock"_s;
    }

    // Needs its own server, started with the hooks off; there the hook paths answer 404 like any
    // unknown path.
    void hooksAbsentWithoutTheFlag()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        ServerProcess plain;
        QVERIFY2(plain.launch({}, ServerProcess::Hooks::Off), qPrintable(plain.errorText()));
        const QString token = plain.signIn(u"ivo@example.com"_s);
        // One body with the fields of both hooks, so it suits each row.
        const QByteArray body = "{\"path\":\"api/me\",\"status\":500,\"now\":\"2030-01-01T00:00:00Z\"}";
        QCOMPARE(plain.request(method, path, body, token).status, 404);
        // A fault armed in spite of the 404 would answer 500 here.
        QCOMPARE(plain.request("GET", u"api/me"_s, QByteArray(), token).status, 200);
    }

    // A fault with a status replaces the endpoint: two captures get 503 and store nothing, and the
    // third goes through because the count of 2 is spent. The task count of 0 holds as no earlier
    // test adds tasks to this server.
    void statusFaultAnswersInsteadOfTheEndpoint()
    {
        QVERIFY(m_server.injectFault(
            {{u"path"_s, u"api/capture"_s}, {u"status"_s, 503}, {u"body"_s, u"down"_s}, {u"count"_s, 2}}));
        const QByteArray capture = "{\"source\":\"web\",\"text\":\"Buy milk\"}";
        for (int i = 0; i < 2; ++i) {
            const auto reply = m_server.request("POST", u"api/capture"_s, capture, m_token);
            QCOMPARE(reply.status, 503);
            QCOMPARE(reply.body, QByteArray("down"));
        }
        QCOMPARE(taskCount(), 0); // the endpoint did not run
        QCOMPARE(status("POST", u"api/capture"_s, capture), 200);
        QCOMPARE(taskCount(), 1);
    }

    // Without a status the endpoint still runs and only its answer is replaced, here by JSON that
    // breaks off. The client sees a useless reply although the task was stored. Counted relative
    // to `before`, since earlier tests leave tasks behind.
    void bodyFaultKeepsTheEffect()
    {
        const qsizetype before = taskCount();
        // The leading slash makes no difference to the match.
        QVERIFY(m_server.injectFault({{u"path"_s, u"/api/capture"_s}, {u"body"_s, u"{\"task\":"_s}}));
        const auto reply = m_server.request(
            "POST", u"api/capture"_s, QByteArray("{\"source\":\"web\",\"text\":\"Lost answer\"}"), m_token);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("{\"task\":"));
        QCOMPARE(taskCount(), before + 1);
    }

    void faultsMatchPathAndMethod()
    {
        // The method is given in lower case and still matches POST; the GET of the same path
        // passes and does not use up the fault.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"post"_s}, {u"status"_s, 500}}));
        QCOMPARE(status("GET", u"api/sync?since=0"_s), 200); // the query is not part of the path
        QCOMPARE(status("GET", u"api/me"_s), 200);
        QCOMPARE(status("POST", u"api/sync"_s, "{\"mutations\":[]}"), 500);
        QCOMPARE(status("POST", u"api/sync"_s, "{\"mutations\":[]}"), 200); // one use by default

        // The trailing * covers any id below api/reader/, and nothing outside it.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/reader/*"_s}, {u"status"_s, 502}, {u"count"_s, 5}}));
        QCOMPARE(status("GET", u"api/reader/any-id"_s), 502);
        QCOMPARE(status("GET", u"api/brief?kind=morning"_s), 200);
    }

    void faultsApplyBeforeSignInChecks()
    {
        // The token is valid, so the 401 can only come from the fault.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/me"_s}, {u"status"_s, 401}}));
        QCOMPARE(status("GET", u"api/me"_s), 401);
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/auth/code"_s}, {u"status"_s, 500}}));
        // Sent without a token and with a made-up code; the 500 shows that the fault answers
        // before either is looked at.
        QCOMPARE(
            m_server.request("POST", u"api/auth/code"_s, QByteArray("{\"email\":\"a@b.co\",\"code\":\"1\"}")).status,
            500);
    }

    void clearingDisarms()
    {
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/me"_s}, {u"status"_s, 500}, {u"count"_s, 10}}));
        QVERIFY(m_server.clearFaults());
        QCOMPARE(status("GET", u"api/me"_s), 200);
    }

    void delayHoldsTheAnswer()
    {
        // Two uses: one for the timed request, one for the request that gives up after 200 ms.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/me"_s}, {u"delayMs"_s, 800}, {u"count"_s, 2}}));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(status("GET", u"api/me"_s), 200);
        // 100 ms less than the delay, to allow for coarse timers.
        QVERIFY(timer.elapsed() >= 700);
        // A client that gives up first sees no answer at all.
        QCOMPARE(m_server.request("GET", u"api/me"_s, QByteArray(), m_token, 200).status, 0);
    }

    // The slow request is sent through a manager of its own because m_server.request() returns
    // only with the reply, and both requests have to be under way at once.
    void delayHoldsOnlyItsRequest()
    {
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/brief"_s}, {u"delayMs"_s, 5000}}));
        QNetworkAccessManager manager;
        QNetworkRequest slow(m_server.baseUrl().resolved(QUrl(u"api/brief?kind=morning"_s)));
        slow.setRawHeader("authorization", "Bearer " + m_token.toUtf8());
        QNetworkReply* pending = manager.get(slow);
        // Runs the event loop so that the slow request goes out first.
        QTest::qWait(100);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(status("GET", u"api/me"_s), 200);
        // Had it queued behind the slow one, it would have taken about 4900 ms, the rest of the
        // 5000 ms delay.
        QVERIFY2(timer.elapsed() < 4000, "another request waited for the delayed one");
        // Still open, so the delay was in force during the measurement.
        QVERIFY(!pending->isFinished());
        pending->abort();
        delete pending;
    }

    void badFaultDescriptions_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("path=api/me");
        QTest::newRow("no path") << QByteArray("{\"status\":500}");
        QTest::newRow("empty path") << QByteArray("{\"path\":\"/\",\"status\":500}");
        QTest::newRow("status out of range") << QByteArray("{\"path\":\"api/me\",\"status\":42}");
        QTest::newRow("negative delay") << QByteArray("{\"path\":\"api/me\",\"delayMs\":-1}");
        QTest::newRow("no uses") << QByteArray("{\"path\":\"api/me\",\"count\":0}");
        QTest::newRow("body not text") << QByteArray("{\"path\":\"api/me\",\"body\":{\"a\":1}}");
    }

    // A refused description must arm nothing: api/me still answers normally afterwards.
    void badFaultDescriptions()
    {
        QFETCH(QByteArray, body);
        QCOMPARE(m_server.request("POST", u"test/faults"_s, body).status, 400);
        QCOMPARE(status("GET", u"api/me"_s), 200);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // A path the server does not know gives 404; a known path with the wrong method gives 405.
        QTest::newRow("unknown path") << QByteArray("GET") << u"api/nothing"_s << QByteArray() << 404;
        QTest::newRow("wrong method") << QByteArray("DELETE") << u"api/me"_s << QByteArray() << 405;
        QTest::newRow("malformed JSON") << QByteArray("POST") << u"api/capture"_s << QByteArray("{\"source\":") << 400;
        QTest::newRow("JSON but not an object") << QByteArray("POST") << u"api/unfurl"_s << QByteArray("\"x\"") << 400;
        QTest::newRow("empty body") << QByteArray("POST") << u"api/connections/sync"_s << QByteArray() << 400;
        // The padding alone is 33 MiB, and the body is well-formed JSON, so its size is what gets
        // it refused.
        QTest::newRow("over 32 MiB") << QByteArray("POST") << u"api/sync"_s
                                     << "{\"mutations\":[],\"pad\":\"" + QByteArray(33 * 1024 * 1024, 'a') + "\"}"
                                     << 413;
    }

    void refusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // `this->` is needed because the fetched `status` hides the method of that name.
        QCOMPARE(this->status(method, path, body), status);
    }
};

QTEST_GUILESS_MAIN(HooksTest)
#include "hookstest.moc"
