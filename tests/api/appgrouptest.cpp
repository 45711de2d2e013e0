// test-labels: unit
#include "api/appgroup.h"

#include "model/environment.h"
#include "testlib/coro.h"
#include "testlib/memorykeychain.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Data tables pass their cells through Qt's meta-type system, so the column types used with
// addColumn and QFETCH are declared here. The optional wrappers let a row tell "nothing there" or
// "no failure" apart from a real value.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<AppGroup::PendingAction>)
Q_DECLARE_METATYPE(std::optional<Keychain::Status>)
Q_DECLARE_METATYPE(Keychain::Status)

namespace {
// Entry name inside the keyring, not a settings key. The tests seed and inspect the keychain's
// entries under it, so it has to match the name AppGroup reads and writes.
const auto tokenKey = u"token"_s;
// Settings key under which a token may still lie outside the keyring. token() falls back to it,
// and setToken() clears it.
const auto legacyKey = u"deviceToken"_s;

// Reads the stored value without AppGroup's parsing, so a test can see what is really in the
// settings. A missing key gives an invalid QVariant, which the callers use to tell it from stored
// text.
QVariant raw(const QString& key)
{
    return AppGroup::sharedSettings()->value(key);
}

// Writes straight to the settings, past AppGroup's setters, so that malformed values can be
// planted. An empty optional removes the key instead of storing something blank, which gives a row
// a truly absent key.
void store(const QString& key, const std::optional<QString>& value)
{
    auto settings = AppGroup::sharedSettings();
    if (value)
        settings->setValue(key, *value);
    else
        settings->remove(key);
}
} // namespace

// Exercises AppGroup against a temporary settings directory and an in-memory keychain, both
// replaced before every test row. Most tests plant a state through store() or the keychain's
// entries, make one AppGroup call, then check both the answer and what was left behind in each
// place. Keyring failures are injected by setting readFailure or writeFailure on the keychain.
class AppGroupTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    // Deletes its directory when destroyed. It is kept past cleanup(), so one row's directory
    // disappears only when the next init() replaces it or the test object goes away.
    std::unique_ptr<QTemporaryDir> m_container;
    // Shared with AppGroup through the override, so a test can change entries and failures between
    // two calls and AppGroup meets the change.
    std::shared_ptr<MemoryKeychain> m_keychain;

private Q_SLOTS:
    // Runs once, before any init(), so that standard locations looked up later point to Qt's test
    // directories instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls this before every test function and again before each data row, so no row
    // inherits settings, tokens or injected failures from the one before.
    void init()
    {
        m_container = std::make_unique<QTemporaryDir>();
        // Checked before the path is used: without a usable directory the tests would not be
        // running against the container they expect.
        QVERIFY(m_container->isValid());
        AppGroup::setContainerOverride(m_container->path());
        m_keychain = std::make_shared<MemoryKeychain>();
        AppGroup::setKeychainOverride(m_keychain);
    }

    // Runs after failed rows too, so neither override carries over into whatever follows.
    void cleanup()
    {
        AppGroup::setContainerOverride(std::nullopt);
        AppGroup::setKeychainOverride(nullptr);
    }

    void serverURL_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QUrl>("expected");
        // Expected both when the key is absent and when the stored text is rejected.
        const QUrl fallback(u"http://127.0.0.1:8765/"_s);
        QTest::newRow("nothing stored") << std::optional<QString>() << fallback;
        QTest::newRow("https with a path")
            << std::optional(u"https://tasks.example.com/prefix/"_s) << QUrl(u"https://tasks.example.com/prefix/"_s);
        // The address must come back as stored; a getter that added a trailing slash would fail
        // here.
        QTest::newRow("port, no trailing slash")
            << std::optional(u"http://10.0.0.2:9000/api"_s) << QUrl(u"http://10.0.0.2:9000/api"_s);
        QTest::newRow("space inside") << std::optional(u"https://tasks example.com/"_s) << fallback;
        QTest::newRow("broken IPv6 host") << std::optional(u"http://[::1/"_s) << fallback;
        // This row demands strict parsing. QUrl's tolerant mode would repair "%zz" to "%25zz" and
        // accept the address, so the fallback would not be used.
        QTest::newRow("bad percent escape") << std::optional(u"https://example.com/%zz"_s) << fallback;
        // The optional is engaged here, so the key exists with empty text, unlike the "nothing
        // stored" row where store() removes it.
        QTest::newRow("empty text") << std::optional(QString()) << fallback;
    }
    // The value is planted with store() because setServerURL() takes a QUrl and could not carry
    // the broken texts.
    void serverURL()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QUrl, expected);
        store(u"serverURL"_s, stored);
        QCOMPARE(AppGroup::serverURL(), expected);
        // A bad value is only passed over, never rewritten.
        QCOMPARE(raw(u"serverURL"_s), stored ? QVariant(*stored) : QVariant());
    }

    void setServerURLRoundTrips_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("https") << QUrl(u"https://tasks.example.com/"_s);
        QTest::newRow("path without slash") << QUrl(u"https://tasks.example.com/prefix"_s);
        // The escape has to survive saving and reading. Saving a display form with a plain space
        // would give the getter text like that in the "space inside" row, which it rejects.
        QTest::newRow("encoded path") << QUrl(u"http://127.0.0.1:8765/a%20b/"_s);
    }
    void setServerURLRoundTrips()
    {
        QFETCH(QUrl, url);
        AppGroup::setServerURL(url);
        QCOMPARE(AppGroup::serverURL(), url);
    }

    void pendingAction_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<AppGroup::PendingAction>>("expected");
        using A = AppGroup::PendingAction;
        QTest::newRow("none") << std::optional<QString>() << std::optional<A>();
        QTest::newRow("voice") << std::optional(u"voice"_s) << std::optional(A::Voice);
        QTest::newRow("newTask") << std::optional(u"newTask"_s) << std::optional(A::NewTask);
        // Matching is exact: "NewTask" differs from "newTask" only in its first letter and still
        // counts as no action, as does " voice" with its leading space.
        QTest::newRow("wrong case") << std::optional(u"NewTask"_s) << std::optional<A>();
        QTest::newRow("padded") << std::optional(u" voice"_s) << std::optional<A>();
        QTest::newRow("empty") << std::optional(QString()) << std::optional<A>();
    }
    void pendingAction()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<AppGroup::PendingAction>, expected);
        store(u"pendingAction"_s, stored);
        QCOMPARE(AppGroup::pendingAction(), expected);
        // Reading never removes or rewrites the key.
        QCOMPARE(raw(u"pendingAction"_s), stored ? QVariant(*stored) : QVariant());
    }

    // Checks the exact stored spellings, since other programs of the group read the same text.
    // Clearing must remove the key, not leave an empty value under it.
    void setPendingAction()
    {
        AppGroup::setPendingAction(AppGroup::PendingAction::Voice);
        QCOMPARE(raw(u"pendingAction"_s), QVariant(u"voice"_s));
        AppGroup::setPendingAction(AppGroup::PendingAction::NewTask);
        QCOMPARE(raw(u"pendingAction"_s), QVariant(u"newTask"_s));
        AppGroup::setPendingAction(std::nullopt);
        QVERIFY(!AppGroup::sharedSettings()->contains(u"pendingAction"_s));
        QCOMPARE(AppGroup::pendingAction(), std::nullopt);
    }

    void settingsLiveInTheContainer()
    {
        // Another program of the group finds the values in the same file.
        AppGroup::setServerURL(QUrl(u"https://tasks.example.com/"_s));
        AppGroup::setPendingAction(AppGroup::PendingAction::NewTask);
        // A second QSettings object on the same file stands in for the other program. File name
        // and INI format both have to agree with what AppGroup uses, or it would look at a
        // different store.
        QSettings other(m_container->filePath(u"group.com.quorvantic.velnor.ini"_s), QSettings::IniFormat);
        QCOMPARE(other.value(u"serverURL"_s), QVariant(u"https://tasks.example.com/"_s));
        QCOMPARE(other.value(u"pendingAction"_s), QVariant(u"newTask"_s));
        // Now the opposite direction: the change is made and synced from outside, and AppGroup
        // must return Voice instead of the NewTask it set earlier.
        other.setValue(u"pendingAction"_s, u"voice"_s);
        other.sync();
        QCOMPARE(AppGroup::pendingAction(), AppGroup::PendingAction::Voice);
    }

    void unusableContainerFallsBackToAppSettings()
    {
        // A regular file where the container's parent should be: nothing can be created below it.
        QFile blocker(m_container->filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Replaces the override from init() with a path below a regular file, so creating the
        // directory must fail. cleanup() resets it like the usual one.
        AppGroup::setContainerOverride(m_container->filePath(u"blocker/velnor"_s));

        AppGroup::setPendingAction(AppGroup::PendingAction::Voice);
        QCOMPARE(AppGroup::pendingAction(), AppGroup::PendingAction::Voice);
        // A default-constructed QSettings is the application's own store, which shows where the
        // fallback put the value.
        QCOMPARE(QSettings().value(u"pendingAction"_s), QVariant(u"voice"_s));
        // Also tidies up: the application's settings lie outside the temporary container, so the
        // value would otherwise outlast this test.
        AppGroup::setPendingAction(std::nullopt);
        QVERIFY(!QSettings().contains(u"pendingAction"_s));
    }

    // Asking for the path must have no side effect on disk. The parent directory exists, so a
    // getter that created the container would succeed and be caught by the last check.
    void containerIsNotCreatedByAsking()
    {
        const QString path = m_container->filePath(u"not-yet"_s);
        AppGroup::setContainerOverride(path);
        QCOMPARE(AppGroup::containerURL(), path);
        QVERIFY(!QFileInfo::exists(path));
    }

    // The first four columns set up the state, the last four describe the outcome. An empty
    // failure column means the operation works. expectedKeyring is the status of the keyring read
    // alone, not of a later write that moves the old token.
    void readToken_data()
    {
        QTest::addColumn<std::optional<QString>>("inKeyring");
        QTest::addColumn<std::optional<QString>>("legacy");
        QTest::addColumn<std::optional<Keychain::Status>>("readFailure");
        QTest::addColumn<std::optional<Keychain::Status>>("writeFailure");
        QTest::addColumn<std::optional<QString>>("expectedToken");
        QTest::addColumn<Keychain::Status>("expectedKeyring");
        QTest::addColumn<std::optional<QString>>("keyringAfter");
        QTest::addColumn<std::optional<QString>>("legacyAfter");

        using S = Keychain::Status;
        const std::optional<QString> none;
        const std::optional<S> works;
        const auto tok = std::optional(u"tok-1"_s);
        const auto old = std::optional(u"old-7"_s);

        QTest::newRow("signed out") << none << none << works << works << none << S::NotFound << none << none;
        QTest::newRow("in the keyring") << tok << none << works << works << tok << S::Ok << tok << none;
        // The old setting is neither used nor cleaned up when the keyring already has a token:
        // "tok-1" is returned and "old-7" stays.
        QTest::newRow("keyring wins over the old setting")
            << tok << old << works << works << tok << S::Ok << tok << old;
        // The status is NotFound although the keyring holds "old-7" afterwards, because the read
        // came before the move.
        QTest::newRow("old setting moves into the keyring")
            << none << old << works << works << old << S::NotFound << old << none;
        // The old copy may be removed only after the keyring has accepted the token. Here the
        // write fails with Locked, so "old-7" is still returned and stays in the settings;
        // dropping it would lose the only copy.
        QTest::newRow("old setting stays when the keyring refuses it")
            << none << old << works << std::optional(S::Locked) << old << S::NotFound << none << old;
        // Both this row and "signed out" yield no token. Only the status tells a caller that the
        // user may still be signed in.
        QTest::newRow("locked keyring is not 'no token'")
            << none << none << std::optional(S::Locked) << works << none << S::Locked << none << none;
        QTest::newRow("unreachable keyring is not 'no token'")
            << none << none << std::optional(S::Unavailable) << works << none << S::Unavailable << none << none;
        QTest::newRow("unreachable keyring still finds the old setting")
            << none << old << std::optional(S::Unavailable) << std::optional(S::Unavailable) << old << S::Unavailable
            << none << old;
    }
    void readToken()
    {
        QFETCH(std::optional<QString>, inKeyring);
        QFETCH(std::optional<QString>, legacy);
        QFETCH(std::optional<Keychain::Status>, readFailure);
        QFETCH(std::optional<Keychain::Status>, writeFailure);
        QFETCH(std::optional<QString>, expectedToken);
        QFETCH(Keychain::Status, expectedKeyring);
        QFETCH(std::optional<QString>, keyringAfter);
        QFETCH(std::optional<QString>, legacyAfter);

        // Seeds the map directly, so planting a token does not depend on the failures set below.
        if (inKeyring)
            m_keychain->entries.insert(tokenKey, *inKeyring);
        store(legacyKey, legacy);
        m_keychain->readFailure = readFailure;
        m_keychain->writeFailure = writeFailure;

        const AppGroup::TokenRead read = Coro::waitFor(AppGroup::token());
        QCOMPARE(read.token, expectedToken);
        QCOMPARE(read.keyring, expectedKeyring);
        // An absent entry still counts as readable: NotFound gives true, while Locked and
        // Unavailable give false.
        QCOMPARE(read.keyringReadable(), !readFailure.has_value());
        // contains() is asked first because value() on a missing entry returns an empty string,
        // which would look like a stored empty token.
        QCOMPARE(m_keychain->entries.contains(tokenKey) ? std::optional(m_keychain->entries.value(tokenKey)) : none(),
            keyringAfter);
        QCOMPARE(raw(legacyKey).isValid() ? std::optional(raw(legacyKey).toString()) : none(), legacyAfter);
    }

    // The first read moves the old token with one write; the second must find it in the keyring,
    // reported as Ok, without writing again. The unchanged count of 1 shows the move is not
    // repeated.
    void movedTokenIsReadFromTheKeyringNextTime()
    {
        store(legacyKey, u"old-7"_s);
        QCOMPARE(Coro::waitFor(AppGroup::token()).token, u"old-7"_s);
        QCOMPARE(m_keychain->writes, 1);
        const AppGroup::TokenRead second = Coro::waitFor(AppGroup::token());
        QCOMPARE(second.token, u"old-7"_s);
        QCOMPARE(second.keyring, Keychain::Status::Ok);
        QCOMPARE(m_keychain->writes, 1);
    }

    // An empty token column means sign-out. writeFailure covers deletes as well as writes, as the
    // last row shows.
    void setToken_data()
    {
        QTest::addColumn<std::optional<QString>>("before");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<std::optional<Keychain::Status>>("writeFailure");
        QTest::addColumn<Keychain::Status>("expectedStatus");
        QTest::addColumn<std::optional<QString>>("after");

        using S = Keychain::Status;
        const std::optional<QString> none;
        const std::optional<S> works;
        QTest::newRow("first sign-in") << none << std::optional(u"t1"_s) << works << S::Ok << std::optional(u"t1"_s);
        QTest::newRow("replaces") << std::optional(u"t1"_s) << std::optional(u"t2"_s) << works << S::Ok
                                  << std::optional(u"t2"_s);
        QTest::newRow("sign-out") << std::optional(u"t1"_s) << none << works << S::Ok << none;
        // Deleting an entry that does not exist counts as success, so signing out twice is not an
        // error.
        QTest::newRow("sign-out with nothing stored") << none << none << works << S::Ok << none;
        QTest::newRow("locked keyring is reported")
            << none << std::optional(u"t1"_s) << std::optional(S::Locked) << S::Locked << none;
        // The delete fails, so "t1" is still in the keyring and the caller is told Unavailable.
        QTest::newRow("failed delete is reported") << std::optional(u"t1"_s) << none << std::optional(S::Unavailable)
                                                   << S::Unavailable << std::optional(u"t1"_s);
    }
    void setToken()
    {
        QFETCH(std::optional<QString>, before);
        QFETCH(std::optional<QString>, token);
        QFETCH(std::optional<Keychain::Status>, writeFailure);
        QFETCH(Keychain::Status, expectedStatus);
        QFETCH(std::optional<QString>, after);

        if (before)
            m_keychain->entries.insert(tokenKey, *before);
        m_keychain->writeFailure = writeFailure;
        // Planted for every row, including those where the keyring fails; otherwise the final
        // check for a cleared setting would pass without proving anything.
        store(legacyKey, u"old-7"_s);

        const Keychain::WriteResult result = Coro::waitFor(AppGroup::setToken(token));
        QCOMPARE(result.status, expectedStatus);
        QCOMPARE(m_keychain->entries.contains(tokenKey) ? std::optional(m_keychain->entries.value(tokenKey))
                                                        : std::optional<QString>(),
            after);
        // Whatever the keyring did, no token stays in the settings in the clear.
        QVERIFY(!AppGroup::sharedSettings()->contains(legacyKey));
    }

    // A sign-out while the keyring is locked cannot delete the token; the next start must still
    // find the user signed out, not signed back in with the token left behind.
    void signOutRefusedByTheKeyringHolds()
    {
        m_keychain->entries.insert(tokenKey, u"t1"_s);
        m_keychain->writeFailure = Keychain::Status::Locked;
        QCOMPARE(Coro::waitFor(AppGroup::setToken(std::nullopt)).status, Keychain::Status::Locked);

        // The keyring still refuses writes, so this read cannot finish the delete. It must report
        // no token even though "t1" is still there, as the next line confirms.
        QCOMPARE(Coro::waitFor(AppGroup::token()).token, std::nullopt);
        QVERIFY(m_keychain->entries.contains(tokenKey));

        m_keychain->writeFailure.reset();
        // With writes working again, reading the token completes the outstanding delete. That is
        // why the status is NotFound and the entry is gone, with no second setToken() call.
        const AppGroup::TokenRead unlocked = Coro::waitFor(AppGroup::token());
        QCOMPARE(unlocked.token, std::nullopt);
        QCOMPARE(unlocked.keyring, Keychain::Status::NotFound);
        QVERIFY(!m_keychain->entries.contains(tokenKey));

        // Once deleted, the keyring is read again as usual.
        m_keychain->entries.insert(tokenKey, u"t2"_s);
        QCOMPARE(Coro::waitFor(AppGroup::token()).token, u"t2"_s);
    }

    // A new sign-in must cancel the sign-out left pending by the failed delete. If it stayed
    // pending, the next token() would treat "t2" as the token to delete and report the user signed
    // out.
    void signInAfterARefusedSignOutIsRead()
    {
        m_keychain->entries.insert(tokenKey, u"t1"_s);
        m_keychain->writeFailure = Keychain::Status::Unavailable;
        Coro::waitFor(AppGroup::setToken(std::nullopt));
        m_keychain->writeFailure.reset();

        QCOMPARE(Coro::waitFor(AppGroup::setToken(u"t2"_s)).status, Keychain::Status::Ok);
        QCOMPARE(Coro::waitFor(AppGroup::token()).token, u"t2"_s);
    }

private:
    // Typed empty value for the conditional expressions in readToken(). The data functions declare
    // a local of the same name, which hides this one there.
    static std::optional<QString> none() { return std::nullopt; }
};

// Runs the tests under a core application without a GUI, so no display is needed. The moc output
// is included below because the Q_OBJECT class is defined in this source file rather than a
// header.
QTEST_GUILESS_MAIN(AppGroupTest)
#include "appgrouptest.moc"
