// test-labels: integration
#include "api/apiclient.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "testlib/coro.h"
#include "testlib/serverprocess.h"

#include <QJsonObject>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs the API client against a server process started for this test, then makes that server fail
// on purpose to see which error the caller gets. initTestCase() launches the server and signs in
// through the client itself; the token and user it keeps serve the later tests through api().
// Coro::waitFor() turns each asynchronous call into a blocking one, and outcome() turns a result
// or an exception into text, so one table can expect either. The tests share the server's data,
// which is why they use fresh ids, compare with an earlier state and undo changes to the account.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

Mutation taskUpsert(const QString& id, const QString& title)
{
    // The order is record type, id, operation and changed fields. Only the title is sent; a delete
    // has the same shape with no fields.
    return {u"task"_s, id, u"upsert"_s, {{u"title"_s, JSONValue(title)}}};
}

// The pointer leads into the caller's list, so that list has to be a named variable that outlives
// it, not a temporary. Null means that the id is not there.
const TaskItem* findTask(const QList<TaskItem>& tasks, const QString& id)
{
    for (const TaskItem& task : tasks) {
        if (task.id == id)
            return &task;
    }
    return nullptr;
}

/// What a call ended with, as text: the result of a successful call, or the kind of failure.
QString outcome(const std::function<QString()>& call)
{
    try {
        return call();
    } catch (const APIError& error) {
        // There is no default branch, so a compiler can warn when a new kind is added without a
        // text here.
        switch (error.kind()) {
        case APIError::Kind::Unauthorized:
            return u"unauthorized"_s;
        case APIError::Kind::InvalidCode:
            return u"invalidCode"_s;
        case APIError::Kind::Server:
            // Status 500 with the message "maintenance" becomes "server 500: maintenance", the
            // form the fault table expects.
            return u"server %1: %2"_s.arg(error.status()).arg(error.message());
        }
    } catch (const DecodeError&) {
        return u"decode error"_s;
    } catch (const TransportError& error) {
        return error.kind() == TransportError::Kind::Timeout ? u"timeout"_s : u"transport"_s;
    }
    // Reached only when an APIError has a kind that no case names. Exceptions of other types are
    // not caught and fail the test.
    return {};
}

} // namespace

/// Every operation against a running velnor-server, and the failures its fault hooks produce.
class EndpointsTest : public QObject
{
    Q_OBJECT

private:
    ServerProcess m_server;
    // Empty until initTestCase() has signed in, so api() is of use only after that.
    QString m_token;
    Me m_me;
    // Optional, so that the pin can start in initTestCase() and end in cleanupTestCase() instead
    // of following the life of the test object.
    std::optional<Environment::Pin> m_pin;

    // Builds a new client for each call. As a temporary it lives until the end of the full
    // expression, so the wait has to be part of the same statement.
    APIClient api() const { return {m_server.baseUrl(), m_token}; }

    /// Pulls every page from `cursor` on and returns the tasks seen, last version of each.
    QList<TaskItem> pullAll(qint64& cursor) const
    {
        QList<TaskItem> tasks;
        for (;;) {
            const SyncPage page = Coro::waitFor(api().sendPullSync(cursor));
            tasks.append(page.tasks);
            // Taken over before the check for more pages, so the caller also gets the cursor of
            // the last page and can go on from there.
            cursor = page.cursor;
            if (!page.hasMore)
                break;
        }
        return tasks;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Pins the real time, not a made-up date: the server is a process of its own that a pin in
        // this one cannot reach, and both have to agree on the current day.
        m_pin.emplace(QDateTime::currentDateTimeUtc(), QTimeZone("Europe/Paris"),
            QLocale(QLocale::English, QLocale::UnitedStates));
        // When this fails, Qt Test skips all test functions, so none of them runs without a
        // server.
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));

        // Signing in is itself under test: a code by mail, then the code for a token.
        const APIClient signIn{m_server.baseUrl(), std::nullopt};
        const auto code = Coro::waitFor(signIn.requestCode(u"ada@example.com"_s));
        // The code is optional in the reply; it is checked here because the next call dereferences
        // it.
        QVERIFY(code.has_value() && !code->isEmpty());
        const auto [token, me] = Coro::waitFor(signIn.verifyCode(u"ada@example.com"_s, *code, u"Mac"_s));
        QVERIFY(!token.isEmpty());
        QCOMPARE(me.email, u"ada@example.com"_s);
        m_token = token;
        m_me = me;
    }

    void cleanup()
    {
        // Runs after failed tests too, so a fault that was not used up cannot hit the next test.
        // The time-out is a static setting which faults() shortens, so it is restored here as
        // well.
        QVERIFY(m_server.clearFaults());
        APIClient::setTransferTimeout(20s);
    }

    void cleanupTestCase() { m_pin.reset(); }

    void wrongCodeIsInvalidCode()
    {
        const APIClient signIn{m_server.baseUrl(), std::nullopt};
        // Asks for a real code first, so the attempt below fails because the code is wrong, not
        // because none was requested.
        Coro::waitFor(signIn.requestCode(u"bob@example.com"_s));
        const QString result = outcome([&] {
            Coro::waitFor(signIn.verifyCode(u"bob@example.com"_s, u"not-the-code"_s, u"Mac"_s));
            // Returned only if the call does not throw, so an accepted code would show up as
            // "signed in" in the comparison.
            return u"signed in"_s;
        });
        QCOMPARE(result, u"invalidCode"_s);
    }

    void tokenDecidesWhoIsAsking_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        // A marker that the test replaces with the token from initTestCase().
        QTest::newRow("signed in") << u"<token>"_s << u"ada@example.com"_s;
        QTest::newRow("no token") << QString() << u"unauthorized"_s;
        QTest::newRow("unknown token") << u"forged"_s << u"unauthorized"_s;
    }
    void tokenDecidesWhoIsAsking()
    {
        QFETCH(QString, token);
        QFETCH(QString, expected);

        // Three cases: the marker gives the real token, an empty text gives a client without any
        // token, and other text is sent as it is.
        const APIClient client{m_server.baseUrl(),
            token == u"<token>"_s ? std::optional(m_token)
                : token.isEmpty() ? std::nullopt
                                  : std::optional(token)};
        QCOMPARE(outcome([&] { return Coro::waitFor(client.sendFetchMe()).email; }), expected);
    }

    void updatesTheTimeZone()
    {
        const Me updated = Coro::waitFor(api().updateTimezone(u"America/New_York"_s));
        QCOMPARE(updated.timezone, u"America/New_York"_s);
        QCOMPARE(updated.id, m_me.id);
        // Asks again in a separate request, which shows that the change was kept and not just
        // echoed.
        QCOMPARE(Coro::waitFor(api().sendFetchMe()).timezone, u"America/New_York"_s);
        // The account is shared by all tests, so the zone is put back to the one that is pinned
        // here.
        Coro::waitFor(api().updateTimezone(u"Europe/Paris"_s));
    }

    void invites()
    {
        // The stand-in server sends no mail; what matters is that the answer reads.
        Coro::waitFor(api().invite(u"Bob"_s, u"bob.invited@example.com"_s));
    }

    void pushThenPull()
    {
        qint64 cursor = 0;
        // Skips everything already on the server, so the next pull holds only what this test
        // pushes.
        pullAll(cursor);

        const QString first = newId();
        const QString second = newId();
        const QList<QString> saved = Coro::waitFor(
            api().sendPushMutations({taskUpsert(first, u"Buy milk"_s), taskUpsert(second, u"Call Ada"_s)}));
        QVERIFY(saved.contains(first));
        QVERIFY(saved.contains(second));

        const qint64 before = cursor;
        const QList<TaskItem> changed = pullAll(cursor);
        QVERIFY(cursor > before);
        // Checked before the pointer is dereferenced in the next line.
        QVERIFY(findTask(changed, first));
        QCOMPARE(findTask(changed, first)->title, u"Buy milk"_s);
        QCOMPARE(findTask(changed, second)->title, u"Call Ada"_s);

        // Nothing new since: an empty page at the same cursor.
        const SyncPage quiet = Coro::waitFor(api().sendPullSync(cursor));
        QVERIFY(quiet.tasks.isEmpty());
        QVERIFY(!quiet.hasMore);

        Coro::waitFor(api().sendPushMutations({{u"task"_s, first, u"delete"_s, {}}}));
        const QList<TaskItem> deleted = pullAll(cursor);
        QVERIFY(findTask(deleted, first));
        // A deleted task is still delivered, marked with its time of deletion; that is how other
        // clients learn of it.
        QVERIFY(findTask(deleted, first)->deletedAt.has_value());
    }

    void captureKeepsTheId()
    {
        const QString id = newId();
        const CaptureResult result = Coro::waitFor(api().sendCapture({{u"source"_s, JSONValue(u"shortcut"_s)},
            {u"id"_s, JSONValue(id)}, {u"text"_s, JSONValue(u"Water the plants"_s)}}));
        // The id is chosen by the client and must come back unchanged, so a caller can refer to
        // the task without waiting for the reply.
        QCOMPARE(result.task.id, id);
        QVERIFY(!result.message.isEmpty());
    }

    void readsTheArticleOfALink()
    {
        const QString id = newId();
        // The link has to be captured first, because its article is fetched by the id of the task.
        Coro::waitFor(api().sendCapture({{u"source"_s, JSONValue(u"share"_s)}, {u"id"_s, JSONValue(id)},
            {u"url"_s, JSONValue(u"https://example.com/essay"_s)}}));
        const Article article = Coro::waitFor(api().sendFetchArticle(id));
        QVERIFY(!article.title.isEmpty());

        // The slashes and dots in this id must lead to a plain 404 and not to some other answer.
        // Only the start is compared, since the message after the status is not fixed.
        const QString unknown
            = outcome([&] { return Coro::waitFor(api().sendFetchArticle(u"no/such/../task"_s)).title; });
        QVERIFY2(unknown.startsWith(u"server 404"_s), qPrintable(unknown));
    }

    void connectsAndDisconnects()
    {
        const auto before = Coro::waitFor(api().sendListConnections());
        QVERIFY(before.available.gmail);

        const QUrl consent = Coro::waitFor(api().startConnection(Origin::Provider::Gmail));
        QVERIFY(consent.isValid());
        // The user opens the consent page in a browser.
        QCOMPARE(m_server.request("GET", consent.path().mid(1)).status, 200);

        const auto after = Coro::waitFor(api().sendListConnections());
        QCOMPARE(after.connections.size(), before.connections.size() + 1);
        Coro::waitFor(api().sendSyncConnections());

        // Takes the last entry to be the new one. Deleting it brings the count back to what it was
        // before the test.
        const QString id = after.connections.constLast().id;
        Coro::waitFor(api().deleteConnection(id));
        QCOMPARE(Coro::waitFor(api().sendListConnections()).connections.size(), before.connections.size());
    }

    void registersTheDevice()
    {
        Coro::waitFor(api().sendRegisterDevice(u"linux-token"_s, u"linux"_s, false));
        // This server cannot push.
        QCOMPARE(Coro::waitFor(api().testPush()), u"Push isn’t set up on the server yet."_s);
    }

    void screens()
    {
        QVERIFY(!Coro::waitFor(api().morningBrief(false)).date.isEmpty());
        QVERIFY(!Coro::waitFor(api().morningBrief(true)).date.isEmpty());
        QCOMPARE(Coro::waitFor(api().review(u"week"_s, false)).kind, u"week"_s);
        QCOMPARE(Coro::waitFor(api().review(u"month"_s, true)).kind, u"month"_s);

        // Midnight of the current day in Paris, not the first day of the week; the range covers
        // the seven days from there.
        const QDateTime weekStart(QDate::currentDate(), QTime(0, 0), QTimeZone("Europe/Paris"));
        // The events themselves are not compared. An error or an unreadable reply would throw and
        // fail the test.
        Coro::waitFor(api().events(weekStart, weekStart.addDays(7)));

        const QString day = dayKey(Environment::now());
        QCOMPARE(Coro::waitFor(api().dayPlan(day)).date, day);

        const QString id = newId();
        // The plan refers to its task by id, so the task is pushed before the plan is saved.
        Coro::waitFor(api().sendPushMutations({taskUpsert(id, u"Write the report"_s)}));
        const QString start = day + u"T14:00:00"_s;
        const DayPlanItem item{id, u"Write the report"_s, start, day + u"T15:00:00"_s, 60};
        // One item is sent and the reply says 1. The cast is needed because QCOMPARE wants the
        // same type on both sides.
        QCOMPARE(Coro::waitFor(api().sendSavePlan({item}, false)), qint64(1));

        const LinkPreview link = Coro::waitFor(api().unfurl(u"https://example.com/page"_s));
        QVERIFY(!link.url.isEmpty());
    }

    void faults_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("expected");

        // Pull and push share the path api/sync, so the method limits this fault to the pull.
        QTest::newRow("401 on the pull") << u"pull"_s
                                         << QJsonObject{{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s},
                                                {u"status"_s, 401}}
                                         << u"unauthorized"_s;
        // The same status means something else here: a 401 on the code check is a wrong code, not
        // a lost session.
        QTest::newRow("401 on the code check")
            << u"verifyCode"_s << QJsonObject{{u"path"_s, u"api/auth/code"_s}, {u"status"_s, 401}} << u"invalidCode"_s;
        QTest::newRow("500 with a text") << u"me"_s
                                         << QJsonObject{{u"path"_s, u"api/me"_s}, {u"status"_s, 500},
                                                {u"body"_s, u"maintenance"_s}}
                                         << u"server 500: maintenance"_s;
        // The reply is held back for 3000 ms, while the test allows a transfer 1 s.
        QTest::newRow("answer later than the time-out")
            << u"me"_s << QJsonObject{{u"path"_s, u"api/me"_s}, {u"delayMs"_s, 3000}} << u"timeout"_s;
        // The status says success but the JSON breaks off, so the failure has to come from
        // decoding.
        QTest::newRow("malformed body") << u"me"_s
                                        << QJsonObject{{u"path"_s, u"api/me"_s}, {u"status"_s, 200},
                                               {u"body"_s, u"{\"id\": "_s}}
                                        << u"decode error"_s;
        // Valid JSON this time, but the list of saved ids is missing, and that must not pass for
        // an empty list.
        QTest::newRow("push reply without saved")
            << u"push"_s << QJsonObject{{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"body"_s, u"{}"_s}}
            << u"decode error"_s;
        QTest::newRow("empty body where an object is due")
            << u"syncConnections"_s << QJsonObject{{u"path"_s, u"api/connections/sync"_s}, {u"body"_s, u""_s}}
            << u"decode error"_s;
        // testPush() returns this text itself. Had it thrown, outcome() would have put "server
        // 503: " in front.
        QTest::newRow("test push failure becomes its text")
            << u"testPush"_s << QJsonObject{{u"path"_s, u"api/devices/test"_s}, {u"status"_s, 503}}
            << u"Server error (503)."_s;
        // The client rejects the address after the reply has come in, so the error carries status
        // 0 instead of an HTTP status.
        QTest::newRow("consent address that is no URL")
            << u"startConnection"_s
            << QJsonObject{{u"path"_s, u"api/connections/start"_s}, {u"body"_s, u"{\"url\": \"\"}"_s}}
            << u"server 0: bad url"_s;
    }
    void faults()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, expected);

        // Short enough for the delayed reply to exceed it; cleanup() sets it back to 20 s.
        APIClient::setTransferTimeout(1s);
        QVERIFY(m_server.injectFault(fault));
        const APIClient client = api();
        const QString result = outcome([&]() -> QString {
            if (operation == u"pull"_s)
                return QString::number(Coro::waitFor(client.sendPullSync(0)).cursor);
            if (operation == u"verifyCode"_s) {
                // Checks the code as a user who is not signed in would, so the client has no
                // token.
                const APIClient signIn{m_server.baseUrl(), std::nullopt};
                const auto code = Coro::waitFor(signIn.requestCode(u"ada@example.com"_s));
                return Coro::waitFor(signIn.verifyCode(u"ada@example.com"_s, code.value_or(QString()), u"Mac"_s)).first;
            }
            if (operation == u"me"_s)
                return Coro::waitFor(client.sendFetchMe()).email;
            if (operation == u"push"_s)
                return Coro::waitFor(client.sendPushMutations({taskUpsert(newId(), u"Faulty"_s)})).join(u',');
            if (operation == u"syncConnections"_s) {
                Coro::waitFor(client.sendSyncConnections());
                return u"ok"_s;
            }
            if (operation == u"testPush"_s)
                return Coro::waitFor(client.testPush());
            if (operation == u"startConnection"_s)
                return Coro::waitFor(client.startConnection(Origin::Provider::Slack)).toString();
            // Matches no expected text, so a misspelt operation in the table fails instead of
            // passing unnoticed.
            return u"unknown operation"_s;
        });
        QCOMPARE(result, expected);

        // The fault was spent on that one request: the next one goes through.
        QVERIFY(m_server.clearFaults());
        // Uses the token from initTestCase() again, so an injected 401 must not have cost the
        // account its session.
        QCOMPARE(Coro::waitFor(api().sendFetchMe()).id, m_me.id);
    }
};

// Waiting for replies needs an event loop but no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(EndpointsTest)
#include "endpointstest.moc"
