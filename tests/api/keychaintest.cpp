// test-labels: dbus
#include "platform/keychain.h"

#include "api/appgroup.h"
#include "model/environment.h"
#include "testlib/coro.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Keychain::Status)

namespace {
const char* childVariable = "VELNOR_KEYCHAIN_TEST_CHILD";
}

/// Runs against the Secret Service of the session bus (an unlocked gnome-keyring under the test
/// command). Every entry lives under a service name of its own, so a developer's real keyring is
/// never touched beyond it, and is removed again.
class KeychainTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    QString m_service;
    std::unique_ptr<Keychain> m_keychain;

    Keychain::ReadResult read(const QString& key) { return Coro::waitFor(m_keychain->read(key), 20s); }
    Keychain::Status write(const QString& key, const QString& secret)
    {
        return Coro::waitFor(m_keychain->write(key, secret), 20s).status;
    }
    Keychain::Status remove(const QString& key) { return Coro::waitFor(m_keychain->remove(key), 20s).status; }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_service = u"velnor.test."_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_keychain = std::make_unique<Keychain>(m_service);
        if (qEnvironmentVariableIsSet(childVariable))
            return;
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus: run through the test command");
        const auto secrets = u"org.freedesktop.secrets"_s;
        if (!bus.interface()->isServiceRegistered(secrets)
            && !bus.interface()->activatableServiceNames().value().contains(secrets))
            QSKIP("no Secret Service on the session bus: run through the test command");
    }

    void cleanupTestCase()
    {
        if (m_keychain && !qEnvironmentVariableIsSet(childVariable)) {
            remove(u"token"_s);
            remove(u"other"_s);
        }
    }

    void writeReadOverwriteDelete()
    {
        const auto key = u"token"_s;
        QCOMPARE(read(key).status, Keychain::Status::NotFound);

        QCOMPARE(write(key, u"first-token"_s), Keychain::Status::Ok);
        Keychain::ReadResult result = read(key);
        QCOMPARE(result.status, Keychain::Status::Ok);
        QCOMPARE(result.secret, u"first-token"_s);

        QCOMPARE(write(key, u"second-token"_s), Keychain::Status::Ok);
        QCOMPARE(read(key).secret, u"second-token"_s);

        QCOMPARE(remove(key), Keychain::Status::Ok);
        result = read(key);
        QCOMPARE(result.status, Keychain::Status::NotFound);
        QVERIFY(result.secret.isEmpty());

        // Deleting what is not there is not a failure: signing out twice is fine.
        QCOMPARE(remove(key), Keychain::Status::Ok);
    }

    void secretsKeepTheirText_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("token-like") << u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl"_s;
        QTest::newRow("non-ASCII") << u"clé-✓-日本"_s;
        QTest::newRow("spaces and quotes") << u" a \"b\" 'c' "_s;
        QTest::newRow("long") << QString(4096, u'x');
    }
    void secretsKeepTheirText()
    {
        QFETCH(QString, secret);
        QCOMPARE(write(u"token"_s, secret), Keychain::Status::Ok);
        QCOMPARE(read(u"token"_s).secret, secret);
    }

    void entriesAreKeptApart()
    {
        QCOMPARE(write(u"token"_s, u"mine"_s), Keychain::Status::Ok);
        QCOMPARE(write(u"other"_s, u"theirs"_s), Keychain::Status::Ok);
        QCOMPARE(read(u"token"_s).secret, u"mine"_s);

        Keychain elsewhere(m_service + u".elsewhere"_s);
        QCOMPARE(Coro::waitFor(elsewhere.read(u"token"_s), 20s).status, Keychain::Status::NotFound);

        QCOMPARE(remove(u"other"_s), Keychain::Status::Ok);
        QCOMPARE(read(u"token"_s).secret, u"mine"_s);
    }

    // Operations run on the keyring's own thread; those asked one after the other without waiting
    // still reach the keyring in that order.
    void operationsKeepTheirOrder()
    {
        const auto key = u"token"_s;
        auto first = m_keychain->write(key, u"first"_s);
        auto second = m_keychain->write(key, u"second"_s);
        auto reading = m_keychain->read(key);
        auto removing = m_keychain->remove(key);
        auto readingAgain = m_keychain->read(key);
        QCOMPARE(Coro::waitFor(std::move(readingAgain), 20s).status, Keychain::Status::NotFound);
        QCOMPARE(Coro::waitFor(std::move(first), 20s).status, Keychain::Status::Ok);
        QCOMPARE(Coro::waitFor(std::move(second), 20s).status, Keychain::Status::Ok);
        QCOMPARE(Coro::waitFor(std::move(reading), 20s).secret, u"second"_s);
        QCOMPARE(Coro::waitFor(std::move(removing), 20s).status, Keychain::Status::Ok);
    }

    void oldSettingMovesIntoTheKeyring()
    {
        QTemporaryDir container;
        QVERIFY(container.isValid());
        AppGroup::setContainerOverride(container.path());
        AppGroup::setKeychainOverride(std::make_shared<Keychain>(m_service));
        auto restore = qScopeGuard([] {
            AppGroup::setContainerOverride(std::nullopt);
            AppGroup::setKeychainOverride(nullptr);
        });
        QCOMPARE(remove(u"token"_s), Keychain::Status::Ok);
        AppGroup::sharedSettings()->setValue(u"deviceToken"_s, u"legacy-token"_s);

        const AppGroup::TokenRead first = Coro::waitFor(AppGroup::token(), 20s);
        QCOMPARE(first.token, u"legacy-token"_s);
        QVERIFY(!AppGroup::sharedSettings()->contains(u"deviceToken"_s));
        QCOMPARE(read(u"token"_s).secret, u"legacy-token"_s);

        QCOMPARE(Coro::waitFor(AppGroup::setToken(std::nullopt), 20s).status, Keychain::Status::Ok);
        const AppGroup::TokenRead signedOut = Coro::waitFor(AppGroup::token(), 20s);
        QCOMPARE(signedOut.token, std::nullopt);
        QCOMPARE(signedOut.keyring, Keychain::Status::NotFound);
    }

    void unreachableKeyringIsNotAMissingEntry()
    {
        if (qEnvironmentVariableIsSet(childVariable))
            QSKIP("this runs in the parent");
        // libsecret keeps its bus connection for the process, so the bus is taken away in a child.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), u"1"_s);
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/velnor-bus"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {u"readWithoutBus"_s});
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
    }

    void readWithoutBus()
    {
        if (!qEnvironmentVariableIsSet(childVariable))
            QSKIP("runs in a child process without a session bus");
        const Keychain::ReadResult result = read(u"token"_s);
        QCOMPARE(result.status, Keychain::Status::Unavailable);
        QVERIFY(result.secret.isEmpty());
        QCOMPARE(write(u"token"_s, u"t"_s), Keychain::Status::Unavailable);
    }
};

QTEST_GUILESS_MAIN(KeychainTest)
#include "keychaintest.moc"
