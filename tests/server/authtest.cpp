// test-labels: integration
#include "model/environment.h"
#include "testlib/serverprocess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Json converts to too many types for QCOMPARE to pick an overload.
#define COMPARE_JSON(actual, expected)                                                                                 \
    QVERIFY2((actual) == (expected), (Json(actual).dump() + " != " + Json(expected).dump()).c_str())

namespace {
// Server time is counted from this instant: init() puts the server's clock back here, and the
// expiry rows of codeCheck are offsets from it.
const QDateTime start(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC);

// Nested pairs that start with a string become a JSON object; toStdString() gives the UTF-8 that
// Json expects.
Json emailBody(const QString& email)
{
    return Json{{"email", email.toStdString()}, {"mode", "code"}};
}

// The address here is the one the code is checked for, which codeCheck makes differ from the one
// it was requested for.
Json codeBody(const QString& email, const QString& code)
{
    return Json{{"email", email.toStdString()}, {"code", code.toStdString()}, {"label", "Test"}};
}
} // namespace

// Sign-in by mailed code, tokens and team invitations, checked over HTTP against a real server
// process. One server is shared by nearly all tests, so accounts pile up in it; the tests keep
// apart by using addresses of their own. tokenStoredHashed starts a second server because it needs
// a data file to look into.
class AuthTest : public QObject
{
    Q_OBJECT

private:
    // Asks for a sign-in code and reads it from the `devCode` field of the reply. The status is
    // not checked: a reply object without that field gives an empty string, which callers have to
    // catch.
    QString requestCode(const QString& email)
    {
        const auto reply = m_server.request("POST", u"api/auth/request"_s, emailBody(email));
        return JsonCodec::toQString(reply.document().value("devCode", ""));
    }

    // Declared before the server, so it is destroyed after it and the pin lasts as long as the
    // process under test.
    std::unique_ptr<Environment::Pin> m_pin;
    ServerProcess m_server;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(start, QTimeZone("Europe/Paris"));
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    // Runs before each test and each data row. A row of codeCheck can leave the clock an hour
    // ahead; without this the next code would be issued at that later time.
    void init() { QVERIFY(m_server.setClock(start)); }

    // Bodies are raw bytes, not built by emailBody(), so that a number in place of the address or
    // text that is no JSON can be sent too.
    void codeRequest_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("plain address") << QByteArray("{\"email\":\"ana@example.com\",\"mode\":\"code\"}") << 200;
        QTest::newRow("blanks around it") << QByteArray("{\"email\":\"  ana@example.com \",\"mode\":\"code\"}") << 200;
        QTest::newRow("no at sign") << QByteArray("{\"email\":\"ana.example.com\"}") << 400;
        QTest::newRow("no domain dot") << QByteArray("{\"email\":\"ana@example\"}") << 400;
        QTest::newRow("two at signs") << QByteArray("{\"email\":\"ana@@example.com\"}") << 400;
        QTest::newRow("space inside") << QByteArray("{\"email\":\"an a@example.com\"}") << 400;
        QTest::newRow("empty") << QByteArray("{\"email\":\"\"}") << 400;
        QTest::newRow("not a string") << QByteArray("{\"email\":42}") << 400;
        QTest::newRow("missing") << QByteArray("{\"mode\":\"code\"}") << 400;
        QTest::newRow("not JSON") << QByteArray("email=ana@example.com") << 400;
    }

    void codeRequest()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const auto reply = m_server.request("POST", u"api/auth/request"_s, body);
        QCOMPARE(reply.status, status);
        if (status == 200) {
            const QString code = JsonCodec::toQString(reply.document().value("devCode", ""));
            // Exactly eight digits. codeCheck relies on this length when it changes the character
            // at index 7.
            QVERIFY2(QRegularExpression(u"^\\d{8}$"_s).match(code).hasMatch(), qPrintable(code));
        }
    }

    void codesDifferPerRequest()
    {
        QSet<QString> codes;
        for (int i = 0; i < 5; ++i)
            codes.insert(requestCode(u"dana@example.com"_s));
        // Five equal codes would leave one element in the set. Asking for more than one, not for
        // five, lets random codes coincide now and then.
        QVERIFY(codes.size() > 1);
    }

    void codeCheck_data()
    {
        QTest::addColumn<QString>("codeFor");
        QTest::addColumn<QString>("checkedFor");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("alter");
        QTest::addColumn<int>("status");
        QTest::newRow("right code") << u"bo@example.com"_s << u"bo@example.com"_s << 0 << false << 200;
        QTest::newRow("address in other case") << u"bo@example.com"_s << u"BO@Example.com"_s << 0 << false << 200;
        // The limit is exclusive: a code issued at 08:00:00 still works at 08:09:59 and is refused
        // at 08:10:00.
        QTest::newRow("just before expiry") << u"bo@example.com"_s << u"bo@example.com"_s << 599 << false << 200;
        QTest::newRow("at expiry") << u"bo@example.com"_s << u"bo@example.com"_s << 600 << false << 401;
        QTest::newRow("long expired") << u"bo@example.com"_s << u"bo@example.com"_s << 3600 << false << 401;
        QTest::newRow("wrong code") << u"bo@example.com"_s << u"bo@example.com"_s << 0 << true << 401;
        QTest::newRow("code of another address") << u"bo@example.com"_s << u"cy@example.com"_s << 0 << false << 401;
    }

    // Requests a code for one address, moves the clock, then presents the code for a possibly
    // different address. Where both addresses are the same, two codes were requested and the later
    // one is presented.
    void codeCheck()
    {
        QFETCH(QString, codeFor);
        QFETCH(QString, checkedFor);
        QFETCH(int, secondsLater);
        QFETCH(bool, alter);
        QFETCH(int, status);
        requestCode(checkedFor); // the other address has a code of its own
        QString code = requestCode(codeFor);
        // Stops here on an empty code, before index 7 is touched.
        QVERIFY(!code.isEmpty());
        // Changes the last digit only, so the code keeps its valid shape: 12345678 becomes
        // 12345670, and 12345670 becomes 12345671.
        if (alter)
            code[7] = code[7] == u'0' ? u'1' : u'0';
        // Moved only after the code was issued at `start`, so that secondsLater is the age of the
        // code when it is checked.
        QVERIFY(m_server.setClock(start.addSecs(secondsLater)));
        const auto reply = m_server.request("POST", u"api/auth/code"_s, codeBody(checkedFor, code));
        QCOMPARE(reply.status, status);
        if (status != 200)
            return;
        const Json answer = reply.document();
        // A missing token reads as an empty string and fails the length check.
        QVERIFY(answer.value("token", "").size() >= 40);
        COMPARE_JSON(answer["me"]["email"], Json(codeFor.toStdString()));
    }

    // The clock stands still between the two checks, so the second refusal comes from the code
    // being used up, not from its age.
    void codeWorksOnce()
    {
        const QString code = requestCode(u"eve@example.com"_s);
        QCOMPARE(m_server.request("POST", u"api/auth/code"_s, codeBody(u"eve@example.com"_s, code)).status, 200);
        QCOMPARE(m_server.request("POST", u"api/auth/code"_s, codeBody(u"eve@example.com"_s, code)).status, 401);
    }

    // An address nobody invited gets an account of its own as owner. signIn() fills the object
    // passed to it with the account, which the comparisons below read.
    void newAddressOwnsAccount()
    {
        QJsonObject first;
        QJsonObject second;
        QJsonObject again;
        const QString firstToken = m_server.signIn(u"fay@example.com"_s, &first);
        const QString secondToken = m_server.signIn(u"gus@example.com"_s, &second);
        const QString againToken = m_server.signIn(u"fay@example.com"_s, &again);
        QCOMPARE(first.value(u"role"_s).toString(), u"owner"_s);
        QCOMPARE(second.value(u"role"_s).toString(), u"owner"_s);
        QVERIFY(!first.contains(u"ownerId"_s));
        QVERIFY(!first.value(u"timezone"_s).toString().isEmpty());
        // Also fails when both ids are missing, since two undefined values compare equal.
        QVERIFY(first.value(u"id"_s) != second.value(u"id"_s));
        // Signing in again reaches the same account with a new token; the old one stays valid.
        QCOMPARE(again.value(u"id"_s), first.value(u"id"_s));
        QVERIFY(againToken != firstToken);
        QCOMPARE(
            m_server.request("GET", u"api/me"_s, QByteArray(), firstToken).json().value(u"id"_s), first.value(u"id"_s));
        QCOMPARE(m_server.request("GET", u"api/me"_s, QByteArray(), secondToken).json().value(u"id"_s),
            second.value(u"id"_s));
    }

    // Each row holds a request that makes sense for its endpoint, so the token alone decides
    // between 401 and anything else. An endpoint that requires sign-in belongs in this list.
    void endpointsNeedToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        const QList<std::tuple<QByteArray, QString, QByteArray>> endpoints{
            {"GET", u"api/me"_s, {}},
            {"PATCH", u"api/me"_s, "{\"timezone\":\"Europe/Paris\"}"},
            {"POST", u"api/team"_s, "{\"name\":\"Hal\",\"email\":\"hal@example.com\"}"},
            {"GET", u"api/sync?since=0"_s, {}},
            {"POST", u"api/sync"_s, "{\"mutations\":[]}"},
            {"POST", u"api/devices"_s, "{\"token\":\"t\",\"platform\":\"linux\",\"sandbox\":false}"},
            {"POST", u"api/devices/test"_s, "{}"},
            {"GET", u"api/connections"_s, {}},
            {"DELETE", u"api/connections?id=x"_s, {}},
            {"POST", u"api/connections/start"_s, "{\"provider\":\"gmail\"}"},
            {"POST", u"api/connections/sync"_s, "{}"},
            {"GET", u"api/reader/some-task"_s, {}},
            {"GET", u"api/brief?kind=morning"_s, {}},
            {"GET", u"api/calendar?from=2025-03-10T00:00:00Z&to=2025-03-11T00:00:00Z"_s, {}},
            {"GET", u"api/calendar/plan?date=2025-03-10"_s, {}},
            {"POST", u"api/calendar/plan"_s, "{\"items\":[],\"addToCalendar\":false}"},
            {"POST", u"api/capture"_s, "{\"source\":\"web\",\"text\":\"Call Ivo\"}"},
            {"POST", u"api/unfurl"_s, "{\"url\":\"https://example.com/a\"}"},
        };
        // Method and path together name the row; api/me is listed twice and stays distinct through
        // GET and PATCH.
        for (const auto& [method, path, body] : endpoints)
            QTest::addRow("%s %s", method.constData(), qPrintable(path)) << method << path << body;
    }

    void endpointsNeedToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const QString token = m_server.signIn(u"ivy@example.com"_s);
        QVERIFY(!token.isEmpty());
        // In order: no header at all, the scheme without a token, a token with one character too
        // many, the right token under the wrong scheme, and the token without a scheme.
        const QList<QByteArray> refused{
            "", "Bearer ", "Bearer " + token.toUtf8() + "x", "Basic " + token.toUtf8(), token.toUtf8()};
        for (const QByteArray& header : refused) {
            // rawRequest() is given its headers explicitly, which allows the malformed ones; the
            // empty entry adds no authorization header.
            QList<std::pair<QByteArray, QByteArray>> headers{{"content-type", "application/json"}};
            if (!header.isEmpty())
                headers.append({QByteArray("authorization"), header});
            QCOMPARE(m_server.rawRequest(method, path, body, headers).status, 401);
        }
        // With the valid token any status but 401 will do: "some-task" names no task that was
        // created here, so success cannot be asked of every endpoint.
        const int status = m_server.request(method, path, body, token).status;
        QVERIFY2(status != 401, qPrintable(QString::number(status)));
    }

    // An invited address signs in as assistant of the inviting owner. The refusals that follow
    // must leave both teams unchanged, which the sync pages at the end show.
    void invitation()
    {
        QJsonObject owner;
        const QString ownerToken = m_server.signIn(u"kim@example.com"_s, &owner);
        const QString otherOwnerToken = m_server.signIn(u"mo@example.com"_s);
        auto invite = [&](const QString& token, const char* name, const char* email) {
            return m_server.request("POST", u"api/team"_s, Json{{"name", name}, {"email", email}}, token);
        };

        const auto invited = invite(ownerToken, "Lou", "lou@example.com");
        QCOMPARE(invited.status, 200);
        COMPARE_JSON(invited.document(), (Json{{"emailed", false}}));
        QJsonObject assistant;
        const QString assistantToken = m_server.signIn(u"lou@example.com"_s, &assistant);
        QCOMPARE(assistant.value(u"role"_s).toString(), u"assistant"_s);
        QCOMPARE(assistant.value(u"ownerId"_s), owner.value(u"id"_s));
        QCOMPARE(assistant.value(u"name"_s).toString(), u"Lou"_s);

        // An assistant may not invite (403). An address that is already an owner, the inviter's
        // own included, or is in another owner's team is a conflict (409).
        QCOMPARE(invite(assistantToken, "Nia", "nia@example.com").status, 403);
        QCOMPARE(invite(ownerToken, "Mo", "mo@example.com").status, 409);
        QCOMPARE(invite(ownerToken, "Kim", "kim@example.com").status, 409);
        QCOMPARE(invite(otherOwnerToken, "Lou", "lou@example.com").status, 409);
        QCOMPARE(invite(ownerToken, "Bad", "not-an-address").status, 400);
        // Inviting one's own assistant again is allowed and matches the address regardless of
        // case; it renames Lou to Louise, as the page below shows.
        QCOMPARE(invite(ownerToken, "Louise", "LOU@example.com").status, 200);

        const Json page = m_server.request("GET", u"api/sync?since=0"_s, QByteArray(), ownerToken).document();
        // Owner and one assistant: the repeated invitation added no third user.
        QCOMPARE(page["users"].size(), 2u);
        COMPARE_JSON(page["users"][0]["role"], Json("owner"));
        // Compares the whole object, so an additional field in a user entry fails here too.
        COMPARE_JSON(page["users"][1],
            (Json{{"id", assistant.value(u"id"_s).toString().toStdString()}, {"email", "lou@example.com"},
                {"name", "Louise"}, {"role", "assistant"}}));
        const Json otherPage = m_server.request("GET", u"api/sync?since=0"_s, QByteArray(), otherOwnerToken).document();
        // Only Mo: the refused invitation of Lou left nothing in this team.
        QCOMPARE(otherPage["users"].size(), 1u);
    }

    // The data file may hold the SHA-256 of a token in lower-case hex, but not the token. It is
    // read while the server still runs, so signing in must have written it by the time the reply
    // arrives.
    void tokenStoredHashed()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"state.json"_s);
        ServerProcess server;
        QVERIFY2(server.launch({u"--data"_s, file}), qPrintable(server.errorText()));
        const QString token = server.signIn(u"oda@example.com"_s);
        QVERIFY(!token.isEmpty());
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray content = stored.readAll();
        QVERIFY(!content.contains(token.toUtf8()));
        QVERIFY(content.contains(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex()));
    }
};

QTEST_GUILESS_MAIN(AuthTest)
#include "authtest.moc"
