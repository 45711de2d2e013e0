// test-labels: integration
#include "account/logincontroller.h"
#include "api/apiclient.h"
#include "api/appgroup.h"
#include "model/environment.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;

Q_DECLARE_METATYPE(LoginController::Step)

namespace {
// 09:30 UTC on this date is 10:30 in Europe/Paris, the zone the pin below sets with it.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);
// Both messages are compared character by character, so the typographic apostrophe in the second
// one counts.
const QString wrongCode = u"That code is wrong or expired."_s;
const QString unreachable = u"Couldn’t reach the server. Check your connection."_s;

// The anchors make the whole text count: "48210937" matches, while seven digits or a leading space
// do not.
bool isDevCode(const QString& code)
{
    return QRegularExpression(u"^\\d{8}$"_s).match(code).hasMatch();
}
} // namespace

// The sign-in steps against a velnor-server of the test's own: what goes out, what each answer
// or failure leaves on the screen, and the hand-over to the store.
class LoginSubmitTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    // One server process serves all the tests, so accounts made by one test are still there for
    // the next. That is why tests take their addresses from newEmail() and init() clears the
    // faults.
    ServerProcess m_server;
    int m_accounts = 0;

    QString newEmail() { return u"login%1@example.com"_s.arg(++m_accounts); }

    // The member order matters. The store is built from the options of effects, and login holds a
    // pointer to the store. Destruction runs in reverse, so the controller goes before the store
    // it points to, and the container goes last.
    struct Screen
    {
        Container container;
        Effects effects;
        Store store{effects.options()};
        LoginController login;

        explicit Screen(const QUrl& server)
        {
            // The address is set through AppGroup and not on the controller, so a test can change
            // it later and the same screen follows. The members, container included, already exist
            // when this body runs.
            AppGroup::setServerURL(server);
            store.setPhase(Store::Phase::SignedOut);
            login.setStore(&store);
        }
    };

private Q_SLOTS:
    // If the launch fails, Qt Test runs none of the test functions, so they can rely on baseUrl().
    void initTestCase() { QVERIFY2(m_server.launch(), qPrintable(m_server.errorText())); }

    // A fault that a failed test injected but did not use up would otherwise hit a request of the
    // next test.
    void init() { QVERIFY(m_server.clearFaults()); }

    // failures() shortens this global time-out to 300 ms. Restoring it here works even when a
    // check has made the test function return early.
    void cleanup() { APIClient::setTransferTimeout(20s); }

    void signIn_endsWithTheStoreReady()
    {
        Screen screen(m_server.baseUrl());
        RecordingNetwork network;
        const QString email = newEmail();
        // The blanks around the address must be gone from the request body and from the account,
        // which are both compared with the bare email below.
        screen.login.setEmail(u"  "_s + email + u"\t"_s);

        Coro::waitFor(screen.login.submit());

        QCOMPARE(screen.login.step(), LoginController::Step::Code);
        QVERIFY2(isDevCode(screen.login.code()), qPrintable(screen.login.code()));
        QCOMPARE(screen.login.error(), QString());
        QVERIFY(!screen.login.busy());
        // Nothing signs in until the user confirms the code.
        QCOMPARE(screen.store.phase(), Store::Phase::SignedOut);

        // The same call does the second step: the controller is in the code step now, so it
        // exchanges the code that the first answer filled in.
        Coro::waitFor(screen.login.submit());

        QCOMPARE(screen.store.phase(), Store::Phase::Ready);
        QVERIFY(screen.store.me());
        QCOMPARE(screen.store.me()->email, email);
        QVERIFY(screen.store.lastSyncedAt());
        QVERIFY(screen.container.token().has_value());
        QVERIFY(!screen.login.busy());

        const auto requests = network.matching("POST", u"api/auth/request"_s);
        QCOMPARE(requests.size(), 1);
        // The whole body is compared as text, so an additional key would fail the test as well as
        // a wrong value.
        QCOMPARE(requests[0].json().dump(), Json({{"email", email.toStdString()}, {"mode", "code"}}).dump());
        const auto exchanges = network.matching("POST", u"api/auth/code"_s);
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(exchanges[0].json().dump(),
            Json({{"email", email.toStdString()}, {"code", screen.login.code().toStdString()}, {"label", "Linux"}})
                .dump());
        // The sign-in requests carry no token.
        QCOMPARE(network.pulls().size(), 1);
    }

    void code_goesAsTyped()
    {
        Screen screen(m_server.baseUrl());
        RecordingNetwork network;
        screen.login.setEmail(newEmail());
        Coro::waitFor(screen.login.submit());
        // Unlike the address, the code is not trimmed: the blanks must still be in the request.
        // Whether the sign-in succeeds with them is not checked here.
        const QString typed = u" "_s + screen.login.code() + u" "_s;
        screen.login.setCode(typed);

        Coro::waitFor(screen.login.submit());

        const auto exchanges = network.matching("POST", u"api/auth/code"_s);
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(JsonCodec::required<QString>(exchanges[0].json(), "code"), typed);
    }

    void codeRequest_fillsTheCodeOnlyWhenHandedOut()
    {
        Screen screen(m_server.baseUrl());
        screen.login.setEmail(newEmail());
        Coro::waitFor(screen.login.submit());
        QVERIFY(isDevCode(screen.login.code()));

        // This goes back to the email step and keeps the address, so the next submit() needs no
        // new setEmail().
        screen.login.useAnotherEmail();
        // An empty object still decodes as an answer, just without a code. The step must move on
        // with an empty field, and the code from the first request must not linger in it.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/auth/request"_s}, {u"body"_s, u"{}"_s}}));
        Coro::waitFor(screen.login.submit());

        QCOMPARE(screen.login.step(), LoginController::Step::Code);
        QCOMPARE(screen.login.code(), QString());
        QCOMPARE(screen.login.error(), QString());
    }

    void failures_data()
    {
        QTest::addColumn<bool>("inCodeStep");
        QTest::addColumn<QString>("email");
        // In the code step: what the user typed over the handed-out code (invalid: nothing).
        QTest::addColumn<QVariant>("code");
        // An empty object means that no fault is injected and the server gives its own answer.
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("serverGone");
        QTest::addColumn<QString>("message");

        const QJsonObject none;
        // The object is taken by value, so the path goes into a copy and one fault such as
        // malformed can serve both endpoints.
        auto fault = [](const char* path, QJsonObject extra) {
            extra.insert(u"path"_s, QLatin1StringView(path));
            return extra;
        };
        const QJsonObject malformed{{u"body"_s, u"<html>"_s}};
        // Three seconds is ten times the 300 ms time-out that failures() sets for rows with a
        // delay.
        const QJsonObject stalled{{u"delayMs"_s, 3000}};

        QTest::newRow("request: 500") << false << newEmail() << QVariant()
                                      << fault("api/auth/request", {{u"status"_s, 500}}) << false << unreachable;
        // The text about a wrong code belongs to the code step. In the email step even a 401 gives
        // the general message.
        QTest::newRow("request: 401 is not the code message")
            << false << newEmail() << QVariant() << fault("api/auth/request", {{u"status"_s, 401}}) << false
            << unreachable;
        QTest::newRow("request: address refused (400)")
            << false << u"not an address"_s << QVariant() << none << false << unreachable;
        QTest::newRow("request: empty address") << false << QString() << QVariant() << none << false << unreachable;
        QTest::newRow("request: reply does not decode")
            << false << newEmail() << QVariant() << fault("api/auth/request", malformed) << false << unreachable;
        QTest::newRow("request: time-out")
            << false << newEmail() << QVariant() << fault("api/auth/request", stalled) << false << unreachable;
        QTest::newRow("request: no server") << false << newEmail() << QVariant() << none << true << unreachable;

        QTest::newRow("code: wrong code")
            << true << newEmail() << QVariant(u"00000000"_s) << none << false << wrongCode;
        // QVariant(QString()) is valid and holds an empty text, so setCode() clears the field. The
        // plain QVariant() of other rows is invalid and leaves the handed-out code in place.
        QTest::newRow("code: empty code") << true << newEmail() << QVariant(QString()) << none << false << wrongCode;
        QTest::newRow("code: 500") << true << newEmail() << QVariant() << fault("api/auth/code", {{u"status"_s, 500}})
                                   << false << unreachable;
        QTest::newRow("code: reply does not decode")
            << true << newEmail() << QVariant() << fault("api/auth/code", malformed) << false << unreachable;
        QTest::newRow("code: time-out") << true << newEmail() << QVariant() << fault("api/auth/code", stalled) << false
                                        << unreachable;
        QTest::newRow("code: no server") << true << newEmail() << QVariant() << none << true << unreachable;
    }

    void failures()
    {
        QFETCH(bool, inCodeStep);
        QFETCH(QString, email);
        QFETCH(QVariant, code);
        QFETCH(QJsonObject, fault);
        QFETCH(bool, serverGone);
        QFETCH(QString, message);

        Screen screen(m_server.baseUrl());
        screen.login.setEmail(email);
        // The first request has to succeed, so the fault, the short time-out and the dead address
        // are all set up after this block.
        if (inCodeStep) {
            Coro::waitFor(screen.login.submit());
            QCOMPARE(screen.login.step(), LoginController::Step::Code);
            if (code.isValid())
                screen.login.setCode(code.toString());
        }
        // Taken after any typing, because a failure must leave the field as the user left it.
        const QString codeBefore = screen.login.code();
        if (!fault.isEmpty())
            QVERIFY(m_server.injectFault(fault));
        if (fault.contains(u"delayMs"_s))
            APIClient::setTransferTimeout(300ms);
        // Port 1 on the loopback address stands for a server that is gone. The screen already
        // exists, so this also relies on the address being read at submission.
        if (serverGone)
            AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        // Created after the request that leads to the code step, so it counts the failing attempt
        // alone: busy on, then busy off, which makes the two signals checked below.
        QSignalSpy busyChanged(&screen.login, &LoginController::busyChanged);

        Coro::waitFor(screen.login.submit());

        QCOMPARE(screen.login.error(), message);
        QCOMPARE(screen.login.step(), inCodeStep ? LoginController::Step::Code : LoginController::Step::Email);
        QCOMPARE(screen.login.email(), email);
        QCOMPARE(screen.login.code(), codeBefore);
        QVERIFY(!screen.login.busy());
        QCOMPARE(busyChanged.size(), 2);
        QCOMPARE(screen.store.phase(), Store::Phase::SignedOut);
        QVERIFY(!screen.container.token());
    }

    void busy_whileTheRequestRuns()
    {
        Screen screen(m_server.baseUrl());
        screen.login.setEmail(u"not an address"_s);
        // This attempt fails on purpose, to leave a message on the screen that the next attempt
        // has to clear.
        Coro::waitFor(screen.login.submit());
        QCOMPARE(screen.login.error(), unreachable);
        screen.login.setEmail(newEmail());
        // The 400 ms delay is far below the 20 s time-out, so the request succeeds but stays open
        // long enough to be observed.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/auth/request"_s}, {u"delayMs"_s, 400}}));

        // The task is kept instead of awaited. submit() has already run up to its first wait when
        // it returns, so busy and the cleared message can be checked at once.
        auto running = screen.login.submit();

        // The message goes at the start of the new attempt.
        QVERIFY(screen.login.busy());
        QCOMPARE(screen.login.error(), QString());
        QCOMPARE(screen.login.submitTitle(), u"Send code"_s);
        Coro::waitFor(std::move(running));
        QVERIFY(!screen.login.busy());
        QCOMPARE(screen.login.step(), LoginController::Step::Code);

        // Busy lasts until the store has taken the session over.
        bool busyWhenReady = false;
        // The flag is overwritten at each phase change, so it ends up true only if the last change
        // was to Ready with the controller still busy.
        connect(&screen.store, &Store::phaseChanged, &screen.login,
            [&] { busyWhenReady = screen.login.busy() && screen.store.phase() == Store::Phase::Ready; });
        Coro::waitFor(screen.login.submit());
        QVERIFY(busyWhenReady);
        QVERIFY(!screen.login.busy());
    }

    void secondSubmission_answersApplyInTheOrderTheyCome()
    {
        Screen screen(m_server.baseUrl());
        RecordingNetwork network;
        screen.login.setEmail(newEmail());
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/auth/request"_s}, {u"delayMs"_s, 600}}));

        QStringList applied;
        // Records the field at each change, which shows that both answers were applied and in
        // which order.
        connect(
            &screen.login, &LoginController::codeChanged, &screen.login, [&] { applied.append(screen.login.code()); });

        auto first = screen.login.submit();
        // Being busy does not make submit() refuse: this second call sends a request of its own,
        // hence the two requests expected below.
        auto second = screen.login.submit();
        Coro::waitFor(std::move(first));
        Coro::waitFor(std::move(second));

        // Each answer is applied when it comes: the field holds the code of the later one.
        const auto requests = network.matching("POST", u"api/auth/request"_s);
        QCOMPARE(requests.size(), 2);
        // Sets are compared because the order in which the answers arrive is left open. What is
        // fixed is that both codes reach the field and that the last one applied stays.
        QSet<QString> handedOut;
        for (const auto& request : requests)
            handedOut.insert(JsonCodec::required<QString>(JsonCodec::parse(request.reply), "devCode"));
        QCOMPARE(applied.size(), 2);
        QCOMPARE(QSet<QString>(applied.cbegin(), applied.cend()), handedOut);
        QCOMPARE(screen.login.code(), applied.last());
        QCOMPARE(screen.login.step(), LoginController::Step::Code);
        QVERIFY(!screen.login.busy());
    }

    void nextSubmission_usesTheAddressSavedMeanwhile()
    {
        ServerProcess other;
        QVERIFY2(other.launch(), qPrintable(other.errorText()));
        Screen screen(m_server.baseUrl());
        const QString email = newEmail();
        screen.login.setEmail(email);
        Coro::waitFor(screen.login.submit());

        // The first code came from m_server. From here on the address points to the other process,
        // so that code is of no use and a new one is requested.
        AppGroup::setServerURL(other.baseUrl());
        screen.login.setShowServer(false);
        QCOMPARE(screen.login.serverLine(), u"Server: 127.0.0.1:%1"_s.arg(other.baseUrl().port()));
        screen.login.useAnotherEmail();
        // The first of these two submissions requests a code from the other server, the second
        // exchanges it there.
        Coro::waitFor(screen.login.submit());
        Coro::waitFor(screen.login.submit());

        QCOMPARE(screen.store.phase(), Store::Phase::Ready);
        // Each server makes its own account for a new address: the session is the second one's.
        QCOMPARE(signIn(other, email).me.id, screen.store.me()->id);
        // The same address has a different id on the first server, so the match above does tell
        // the two servers apart.
        QVERIFY(signIn(m_server, email).me.id != screen.store.me()->id);
    }

    void screenGone_theSignInStillCompletes()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setPhase(Store::Phase::SignedOut);
        AppGroup::setServerURL(m_server.baseUrl());
        // On the heap, and not part of a Screen, so that it can be destroyed while the store lives
        // on.
        auto login = std::make_unique<LoginController>();
        login->setStore(&store);
        login->setEmail(newEmail());
        Coro::waitFor(login->submit());

        // Started before the connection below is made. The exchange is still waiting for the
        // network at that point, so the change to Ready is not missed.
        auto running = login->submit();
        // The root view drops the screen as soon as the phase turns ready.
        connect(&store, &Store::phaseChanged, &store, [&] { login.reset(); });
        // The controller is destroyed in the middle of this wait, from inside a signal of the
        // store. The rest of the task must therefore finish without touching the controller.
        Coro::waitFor(std::move(running));

        QVERIFY(!login);
        QCOMPARE(store.phase(), Store::Phase::Ready);
    }
};

QTEST_GUILESS_MAIN(LoginSubmitTest)
#include "loginsubmittest.moc"
