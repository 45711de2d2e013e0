// test-labels: unit
#include "notifications/core/pushdelegate.h"

#include "model/environment.h"
#include "notifications/core/notificationrules.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

// Runs the delegate against a live test server, while a RecordingNetwork in the test notes the
// requests made. The server is started once and shared, so tests use accounts of their own and
// faults are removed after each one.
class PushDelegateTest : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    // Goes up with every sign-in, so no two tests share an account.
    int m_accounts = 0;

    // Signs a new account of the test server in through the container's keyring.
    QString signInTo(Container& container)
    {
        // The address is set before the token is stored, so a container that holds a token also
        // has a server to send it to.
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = signIn(m_server, u"device%1@example.com"_s.arg(++m_accounts));
        container.setToken(account.token);
        return account.token;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    // Also runs after a failed test, so an injected fault cannot reach the next one.
    void cleanup() { m_server.clearFaults(); }

    void hexString_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("hex");

        // The length is given because the bytes end in a zero, which would otherwise be taken for
        // the end of the string. The first byte checks that 0x0a keeps its leading zero.
        QTest::newRow("every byte as two lowercase digits") << QByteArray("\x0a\xff\x00", 3) << u"0aff00"_s;
        QTest::newRow("nothing") << QByteArray() << QString();
        QByteArray token;
        QString expected;
        // The bytes run from 0xa0 to 0xbf, so each has two digits without padding. All have the
        // high bit set, which makes them negative where char is signed.
        for (int i = 0; i < 32; ++i) {
            token.append(char(0xa0 + i));
            expected += QString::number(0xa0 + i, 16);
        }
        QTest::newRow("a 32-byte token gives 64 characters") << token << expected;
    }

    void hexString()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, hex);
        // The `::` is needed because the test slot of the same name hides the function under test.
        QCOMPARE(::hexString(bytes), hex);
    }

    void token_isPostedWithTheSignInToken()
    {
        Container container;
        QVERIFY(!signInTo(container).isEmpty());
        RecordingNetwork network;
        PushDelegate delegate;

        Coro::waitFor(delegate.didReceiveToken(QByteArray("\x0a\xff\x00", 3)));
        // A second token right after the first has to be sent too, not held back because one is
        // already registered.
        Coro::waitFor(delegate.didReceiveToken(QByteArray("\x01", 1)));

        const auto posts = network.matching("POST", u"api/devices"_s);
        QCOMPARE(posts.size(), 2);
        // Compares the whole object, so an additional field in the body fails the test as well.
        QVERIFY(posts[0].json() == Json::parse(R"({"token": "0aff00", "platform": "macos", "sandbox": false})"));
        QVERIFY(posts[1].json()["token"] == "01");
        // The server took both, which it does only with the bearer token.
        QCOMPARE(posts[0].status, 200);
        QCOMPARE(posts[1].status, 200);
    }

    void token_isDroppedWhileSignedOut()
    {
        Container container;
        // With a reachable server set, the missing sign-in is the only thing that can keep the
        // request from going out.
        AppGroup::setServerURL(m_server.baseUrl());
        RecordingNetwork network;
        PushDelegate delegate;

        Coro::waitFor(delegate.didReceiveToken(QByteArray("\x0a", 1)));

        QVERIFY(network.exchanges.isEmpty());
    }

    void failures_areSilent_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("refused sign-in token") << 401;
    }

    void failures_areSilent()
    {
        QFETCH(int, status);
        Container container;
        const QString token = signInTo(container);
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/devices"_s}, {u"status"_s, status}}));
        RecordingNetwork network;
        PushDelegate delegate;

        Coro::waitFor(delegate.didReceiveToken(QByteArray("\x0a", 1)));

        const auto posts = network.matching("POST", u"api/devices"_s);
        // Exactly one request: a failed one is not repeated before the call finishes.
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].status, status);
        // A refusal signs nobody out.
        QCOMPARE(container.token(), std::optional(token));
    }

    void remoteNotification_startsASync()
    {
        Container container;
        Effects effects;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = signIn(m_server, u"remote@example.com"_s);
        Store store(effects.options());
        Coro::waitFor(store.didSignIn(account.token, account.me));
        // Created after the sign-in, so the pulls that it records belong to the notification and
        // not to signing in.
        RecordingNetwork network;
        PushDelegate delegate(&store);

        // The payload is not in the usual form, with a string where "aps" normally holds an
        // object. The sync has to start all the same.
        delegate.didReceiveRemoteNotification({{u"aps"_s, u"whatever"_s}});

        // Checked before the event loop runs again, so the sync must have begun within the call.
        QVERIFY(store.isSyncing());
        QTRY_VERIFY(!store.isSyncing());
        QVERIFY(!network.pulls().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PushDelegateTest)
#include "pushdelegatetest.moc"
