// test-labels: integration dbus
//
// A real gnome-keyring whose login collection is locked and unlocked between steps. The keyring
// library reads an entry of a locked collection as missing; the app must not take that for a
// signed-out user (starting empty, signing out, dropping work), nor complete a sign-in whose token
// the keyring refused.
//
// The test runs its own session bus and keyring, so locking never disturbs other tests: it points
// this process at them before anything here uses D-Bus.
#include "account/logincontroller.h"
#include "api/appgroup.h"
#include "model/environment.h"
#include "platform/keychain.h"
#include "store/snapshot.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;

namespace {

const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);
const QString keyringPassword = u"velnor-test"_s;

// A secret as the Secret Service carries it: (session, parameters, value, content type).
struct Secret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Secret)

namespace {

/// A session bus and a gnome-keyring of this test's own, with its login collection unlocked.
class PrivateKeyring
{
public:
    ~PrivateKeyring()
    {
        for (QProcess* process : {&m_keyring, &m_bus}) {
            process->kill();
            process->waitForFinished();
        }
    }

    /// Starts both and points this process's session bus at them. False with `error` set on failure.
    bool start()
    {
        if (!m_dir.isValid())
            return fail(u"no temporary folder"_s);
        const QString config = m_dir.filePath(u"session.conf"_s);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return fail(u"cannot write the bus configuration"_s);
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                   "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
                   "<listen>unix:tmpdir="
            + QFile::encodeName(m_dir.path())
            + "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();

        m_bus.start(u"dbus-daemon"_s, {u"--config-file="_s + config, u"--print-address=1"_s, u"--nofork"_s});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
            return fail(u"dbus-daemon did not start"_s);
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        const QString data = m_dir.filePath(u"data"_s);
        const QString runtime = m_dir.filePath(u"run"_s);
        QDir().mkpath(data);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(address));
        environment.insert(u"XDG_DATA_HOME"_s, data);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        m_keyring.setProcessEnvironment(environment);
        // It warns of every unlock prompt it cannot show, which is the point here.
        m_keyring.setStandardOutputFile(QProcess::nullDevice());
        m_keyring.setStandardErrorFile(QProcess::nullDevice());
        m_keyring.start(u"gnome-keyring-daemon"_s, {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
        if (!m_keyring.waitForStarted())
            return fail(u"gnome-keyring-daemon did not start"_s);
        m_keyring.write(keyringPassword.toUtf8());
        m_keyring.closeWriteChannel();

        qDBusRegisterMetaType<Secret>();
        const bool up = QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.secrets"_s)
                    && !collection().path().isEmpty();
            },
            20000);
        return up || fail(u"the keyring did not come up"_s);
    }

    QString error() const { return m_error; }

    bool lock() const
    {
        const QDBusMessage reply = call(u"/org/freedesktop/secrets"_s, u"org.freedesktop.Secret.Service"_s, u"Lock"_s,
            {QVariant::fromValue(QList<QDBusObjectPath>{collection()})});
        return reply.type() == QDBusMessage::ReplyMessage && locked();
    }

    /// Unlocks with the password, as the desktop's own unlock prompt would.
    bool unlock() const
    {
        const QDBusMessage opened = call(u"/org/freedesktop/secrets"_s, u"org.freedesktop.Secret.Service"_s,
            u"OpenSession"_s, {u"plain"_s, QVariant::fromValue(QDBusVariant(QString()))});
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
            return false;
        const Secret master{
            opened.arguments().at(1).value<QDBusObjectPath>(), {}, keyringPassword.toUtf8(), u"text/plain"_s};
        const QDBusMessage reply
            = call(u"/org/freedesktop/secrets"_s, u"org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"_s,
                u"UnlockWithMasterPassword"_s, {QVariant::fromValue(collection()), QVariant::fromValue(master)});
        return reply.type() == QDBusMessage::ReplyMessage && !locked();
    }

    bool locked() const
    {
        const QDBusMessage reply = call(collection().path(), u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
            {u"org.freedesktop.Secret.Collection"_s, u"Locked"_s});
        return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    }

private:
    static QDBusObjectPath collection()
    {
        const QDBusMessage reply
            = call(u"/org/freedesktop/secrets"_s, u"org.freedesktop.Secret.Service"_s, u"ReadAlias"_s, {u"default"_s});
        const QDBusObjectPath path = reply.arguments().value(0).value<QDBusObjectPath>();
        return path.path() == u"/"_s ? QDBusObjectPath() : path;
    }

    static QDBusMessage call(
        const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, path, interface, method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 20000);
    }

    bool fail(const QString& error)
    {
        m_error = error;
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_error;
};

} // namespace

class LockedKeyringTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    std::unique_ptr<PrivateKeyring> m_keyring;
    ServerProcess m_server;
    int m_accounts = 0;

    QString newEmail() { return u"locked%1@example.com"_s.arg(++m_accounts); }

    // A private container with the real keyring of the test in place of the in-memory one.
    struct RealContainer : Container
    {
        RealContainer() { AppGroup::setKeychainOverride(nullptr); }
    };

    static Keychain::Status keyringStatus() { return Coro::waitFor(AppGroup::token(), 30s).keyring; }

private Q_SLOTS:
    void initTestCase()
    {
        // Before anything in this process talks to a session bus.
        m_keyring = std::make_unique<PrivateKeyring>();
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    void cleanupTestCase()
    {
        // The keyring's client library reaches the bus through GIO, which raises SIGTERM in its own
        // thread when its session bus goes away. This test owns that bus and stops it at the end, so
        // the signal would end a run whose every test passed.
        std::signal(SIGTERM, SIG_IGN);
        m_keyring.reset();
    }

    void cleanup()
    {
        QVERIFY(m_keyring->unlock());
        Coro::waitFor(AppGroup::setToken(std::nullopt), 30s);
        m_server.clearFaults();
    }

    void keyringTellsLockedFromMissing()
    {
        Keychain keychain(u"velnor.locked-test"_s);
        QCOMPARE(Coro::waitFor(keychain.read(u"token"_s), 30s).status, Keychain::Status::NotFound);
        QCOMPARE(Coro::waitFor(keychain.write(u"token"_s, u"secret"_s), 30s).status, Keychain::Status::Ok);

        QVERIFY(m_keyring->lock());
        QCOMPARE(Coro::waitFor(keychain.read(u"token"_s), 30s).status, Keychain::Status::Locked);
        QCOMPARE(Coro::waitFor(keychain.write(u"token"_s, u"other"_s), 30s).status, Keychain::Status::Locked);
        // Deleting from a locked collection deletes nothing: that is no sign-out.
        QCOMPARE(Coro::waitFor(keychain.remove(u"token"_s), 30s).status, Keychain::Status::Locked);

        QVERIFY(m_keyring->unlock());
        const Keychain::ReadResult read = Coro::waitFor(keychain.read(u"token"_s), 30s);
        QCOMPARE(read.status, Keychain::Status::Ok);
        QCOMPARE(read.secret, u"secret"_s);
        QCOMPARE(Coro::waitFor(keychain.remove(u"token"_s), 30s).status, Keychain::Status::Ok);
    }

    // The session starts locked: the app shows the stored data, offline, and keeps the queue until
    // the keyring opens.
    void lockedAtStartKeepsTheSession()
    {
        RealContainer container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = signIn(m_server, newEmail());
        Effects effects;
        QList<Mutation> queued;
        {
            Store store(effects.options());
            QVERIFY(Coro::waitFor(store.didSignIn(account.token, account.me), 30s));
            for (const QString& title : {u"One"_s, u"Two"_s, u"Three"_s})
                store.addTask(title);
            queued = store.queue();
        }
        AppGroup::enqueue(AppGroup::PendingCapture{
            u"Captured"_s, std::nullopt, u"shortcut"_s, std::nullopt, std::nullopt, std::nullopt, account.me.id});
        QVERIFY(m_keyring->lock());
        QCOMPARE(keyringStatus(), Keychain::Status::Locked);

        RecordingNetwork network;
        Store store(effects.options());
        Coro::waitFor(store.start(), 30s);
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QCOMPARE(store.me(), std::optional(account.me));
        QCOMPARE(store.queue(), queued);
        QCOMPARE(store.tasks().size(), 3);
        QVERIFY(!store.online());

        Coro::waitFor(store.sync(), 30s);
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QCOMPARE(store.queue(), queued);
        QVERIFY(network.exchanges.isEmpty());
        QCOMPARE(QDir(container.outboxPath()).entryList(QDir::Files).size(), 1);

        QVERIFY(m_keyring->unlock());
        Coro::waitFor(store.sync(), 30s);
        QVERIFY(store.online());
        QVERIFY(store.queue().isEmpty());
        QCOMPARE(network.pushedMutations(), queued);
        QCOMPARE(serverTasks(m_server, account.token).size(), 4);
    }

    // The keyring refuses the token at sign-in (locked, its prompt refused): the sign-in does not
    // complete and nothing goes out without a token.
    void signInThatCannotStoreTheToken()
    {
        RealContainer container;
        AppGroup::setServerURL(m_server.baseUrl());
        Effects effects;
        Store store(effects.options());
        store.setPhase(Store::Phase::SignedOut);
        AppGroup::enqueue(AppGroup::PendingCapture{
            u"Captured"_s, std::nullopt, u"shortcut"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        LoginController login;
        login.setStore(&store);
        login.setEmail(newEmail());
        Coro::waitFor(login.submit(), 30s);
        QCOMPARE(login.step(), LoginController::Step::Code);
        QVERIFY(m_keyring->lock());
        RecordingNetwork network;

        Coro::waitFor(login.submit(), 30s);
        QCOMPARE(login.step(), LoginController::Step::Code);
        QCOMPARE(login.error(), u"Couldn’t save your sign-in in the keyring."_s);
        QVERIFY(!login.busy());
        QCOMPARE(store.phase(), Store::Phase::SignedOut);
        QVERIFY(!store.me());
        QCOMPARE(network.exchanges.size(), 1);
        QCOMPARE(network.exchanges.first().path, u"api/auth/code"_s);
        QCOMPARE(QDir(container.outboxPath()).entryList(QDir::Files).size(), 1);

        // Once the keyring is open the same code step signs in, without spending another code.
        QVERIFY(m_keyring->unlock());
        network.exchanges.clear();
        Coro::waitFor(login.submit(), 30s);
        QVERIFY(network.matching("POST", u"api/auth/code"_s).isEmpty());
        QCOMPARE(login.error(), QString());
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QVERIFY(Coro::waitFor(AppGroup::token(), 30s).token);
        QVERIFY(store.online());
        QVERIFY(QDir(container.outboxPath()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(LockedKeyringTest)
#include "lockedkeyringtest.moc"
