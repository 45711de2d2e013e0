// test-labels: unit
#include "account/serverformcontroller.h"
#include "api/appgroup.h"
#include "model/environment.h"
#include "store/storetesting.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

// Checks the controller behind the server address form: the address it shows first, what save()
// does with a typed text, and when a save ends the session. A test prepares the settings and a
// store, attaches the store to a form, sets the text and saves, then reads the result back from
// the settings, the store's phase and the stored token. The rule that runs through the tables is
// that only a change of scheme, host or port signs the user out. Declaring SaveResult as a
// metatype lets it be a column in those tables.
Q_DECLARE_METATYPE(ServerFormController::SaveResult)

namespace {
// Stored before most saves, so an ignored or refused text can be seen to leave it in place. It has
// a path and a trailing slash because signedIn_keepsTheSession() varies both.
const QString previous = u"https://old.example.com/velnor/"_s;

// What is stored under "serverURL", or empty when nothing is.
QString storedText()
{
    // Reads the raw setting rather than AppGroup::serverURL(), so the exact text can be checked
    // apart from the parsed address.
    return AppGroup::sharedSettings()->value(u"serverURL"_s).toString();
}

// A store with a signed-in user and a token in the keyring.
void signIn(Store& store, Container& container)
{
    container.setToken(u"secret-token"_s);
    Me me;
    me.id = u"u-1"_s;
    me.email = u"ana@example.com"_s;
    me.name = u"Ana"_s;
    me.role = u"owner"_s;
    me.timezone = u"Europe/Paris"_s;
    store.setMe(me);
    store.setPhase(Store::Phase::Ready);
}
} // namespace

// Tests that need a store declare the container first, then the store, then the form. Destruction
// runs the other way round, so a form is gone before the store it was given. Only the pinned time
// is shared by all tests.
class ServerFormTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void startsWithTheStoredAddress_data()
    {
        // A QVariant, because an invalid one can say that nothing is stored, which an empty text
        // could not.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing stored: the built-in one") << QVariant() << u"http://127.0.0.1:8765/"_s;
        QTest::newRow("stored address") << QVariant(previous) << previous;
        // A space is not allowed in a host, so the text does not parse and the form falls back to
        // the built-in address.
        QTest::newRow("stored text that is no URL")
            << QVariant(u"http://exa mple.com/"_s) << u"http://127.0.0.1:8765/"_s;
        // The encoded host and the %20 have to appear exactly as stored, not in a decoded form.
        QTest::newRow("stored in its absolute form")
            << QVariant(u"https://xn--bcher-kva.example/a%20b/"_s) << u"https://xn--bcher-kva.example/a%20b/"_s;
    }

    void startsWithTheStoredAddress()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        Container container;
        // Written straight to the settings, since AppGroup::setServerURL() takes a QUrl and could
        // not plant the malformed text.
        if (stored.isValid())
            AppGroup::sharedSettings()->setValue(u"serverURL"_s, stored);
        Store store;
        ServerFormController form;
        form.setStore(&store);
        QCOMPARE(form.url(), shown);
    }

    void save_data()
    {
        // `stored` is the setting after the save, so rows that are ignored or refused expect the
        // previous address.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ServerFormController::SaveResult>("result");
        QTest::addColumn<QString>("stored");

        using R = ServerFormController::SaveResult;
        QTest::newRow("empty") << QString() << R::Ignored << previous;
        QTest::newRow("blanks only") << u" \t "_s << R::Ignored << previous;
        // Without a scheme this parses as a relative path, not as a host.
        QTest::newRow("host without scheme") << u"tasks.example.com"_s << R::Ignored << previous;
        QTest::newRow("space inside") << u"https://tasks.example.com/my list/"_s << R::Ignored << previous;
        // Only some white space is trimmed: the tab at the end of a row below is dropped, while
        // this line break makes the text unusable.
        QTest::newRow("line break is not trimmed") << u"https://tasks.example.com/\n"_s << R::Ignored << previous;

        QTest::newRow("https") << u"https://tasks.example.com/"_s << R::Stored << u"https://tasks.example.com/"_s;
        QTest::newRow("blanks around are dropped")
            << u"  https://tasks.example.com/v1/\t"_s << R::Stored << u"https://tasks.example.com/v1/"_s;
        QTest::newRow("no trailing slash added")
            << u"https://tasks.example.com/v1"_s << R::Stored << u"https://tasks.example.com/v1"_s;
        // Scheme and host become lower case, but the port stays although 443 is the default for
        // https.
        QTest::newRow("absolute form, not the typed text")
            << u"HTTPS://Tasks.Example.COM:443/"_s << R::Stored << u"https://tasks.example.com:443/"_s;
        // The check for a local host applies to http alone, so another scheme passes with a remote
        // host.
        QTest::newRow("any other scheme")
            << u"ftp://files.example.com/"_s << R::Stored << u"ftp://files.example.com/"_s;
        QTest::newRow("http to this computer")
            << u"http://127.0.0.1:9000/"_s << R::Stored << u"http://127.0.0.1:9000/"_s;
        QTest::newRow("http to another loopback address")
            << u"http://127.8.0.1:9000/"_s << R::Stored << u"http://127.8.0.1:9000/"_s;
        QTest::newRow("http to localhost") << u"http://LocalHost:8765/"_s << R::Stored << u"http://localhost:8765/"_s;
        QTest::newRow("http to ::1") << u"http://[::1]:8765/"_s << R::Stored << u"http://[::1]:8765/"_s;

        // The token would cross the network unencrypted.
        QTest::newRow("http to a remote host") << u"http://tasks.example.com/"_s << R::Refused << previous;
        // A private address still belongs to another machine, so it counts as remote.
        QTest::newRow("http to the local network") << u"http://192.168.1.20:8765/"_s << R::Refused << previous;
        // Comparing only the beginning of the host with "localhost" would let this one through.
        QTest::newRow("http to a localhost look-alike") << u"http://localhost.example.com/"_s << R::Refused << previous;
        // Parses as scheme "http" with the path "tasks" and an empty host. It has a scheme, so it
        // is refused with a message rather than ignored.
        QTest::newRow("http without a host") << u"http:tasks"_s << R::Refused << previous;
    }

    void save()
    {
        QFETCH(QString, typed);
        QFETCH(ServerFormController::SaveResult, result);
        QFETCH(QString, stored);
        Container container;
        AppGroup::setServerURL(QUrl(previous));
        Store store;
        // Signed out, so no save in this table has a session to end.
        store.setPhase(Store::Phase::SignedOut);
        ServerFormController form;
        form.setStore(&store);
        QSignalSpy dismissed(&form, &ServerFormController::dismissRequested);
        form.setUrl(typed);

        QCOMPARE(form.save(), result);

        QCOMPARE(storedText(), stored);
        QCOMPARE(AppGroup::serverURL().toString(), stored);
        // An ignored text closes the form just as a stored one does; only a refusal keeps it open,
        // so that its message can be read.
        QCOMPARE(dismissed.size(), result == ServerFormController::SaveResult::Refused ? 0 : 1);
        QCOMPARE(form.message().isEmpty(), result != ServerFormController::SaveResult::Refused);
    }

    void refusal_messageGoesWithTheNextEdit()
    {
        Container container;
        Store store;
        ServerFormController form;
        form.setStore(&store);
        form.setUrl(u"http://tasks.example.com/"_s);
        QCOMPARE(form.save(), ServerFormController::SaveResult::Refused);
        QVERIFY(!form.message().isEmpty());

        // The edit alone clears the message; nothing is saved in between.
        form.setUrl(u"https://tasks.example.com/"_s);

        QCOMPARE(form.message(), QString());
    }

    void useDefault_storesOnlyOnSave()
    {
        Container container;
        AppGroup::setServerURL(QUrl(previous));
        Store store;
        {
            // The inner scope destroys this form before the setting is read, which shows that
            // closing it writes nothing.
            ServerFormController form;
            form.setStore(&store);
            form.useDefault();
            QCOMPARE(form.url(), u"http://127.0.0.1:8765/"_s);
            // Closed without saving.
        }
        QCOMPARE(storedText(), previous);

        ServerFormController form;
        form.setStore(&store);
        // A new form starts from the stored address, not from what the closed one last showed.
        QCOMPARE(form.url(), previous);
        form.useDefault();
        QCOMPARE(form.save(), ServerFormController::SaveResult::Stored);
        QCOMPARE(storedText(), u"http://127.0.0.1:8765/"_s);
    }

    void signedIn_changingTheServerSignsOutFirst()
    {
        Container container;
        AppGroup::setServerURL(QUrl(previous));
        Effects effects;
        Store store(effects.options());
        signIn(store, container);
        ServerFormController form;
        form.setStore(&store);
        QString addressAtSignOut;
        // Connected after signIn(), so the change to Ready is not seen. The lambda notes which
        // address is in force when the phase changes: it must still be the old one, since with the
        // new one already stored, work done on signing out could reach the wrong server.
        connect(&store, &Store::phaseChanged, &form, [&] { addressAtSignOut = AppGroup::serverURL().toString(); });

        form.setUrl(u"https://elsewhere.example.com/"_s);
        // The form can tell before saving that the session would end.
        QVERIFY(form.savingSignsOut());
        QCOMPARE(form.save(), ServerFormController::SaveResult::Stored);

        QCOMPARE(store.phase(), Store::Phase::SignedOut);
        QCOMPARE(addressAtSignOut, previous);
        QCOMPARE(storedText(), u"https://elsewhere.example.com/"_s);
        QVERIFY(!store.me());
        // The token may be removed a little later than save() returns, hence the wait; the checks
        // above hold at once.
        QTRY_VERIFY(!container.token());
    }

    void signedIn_keepsTheSession_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ServerFormController::SaveResult>("result");
        QTest::addColumn<QString>("stored");
        using R = ServerFormController::SaveResult;
        QTest::newRow("same address") << previous << R::Stored << previous;
        QTest::newRow("same address with blanks") << u" "_s + previous << R::Stored << previous;
        // 443 is what https uses anyway, so the server is the same, yet the text is stored with
        // the port as typed.
        QTest::newRow("explicit default port")
            << u"https://old.example.com:443/velnor/"_s << R::Stored << u"https://old.example.com:443/velnor/"_s;
        QTest::newRow("without the trailing slash")
            << u"https://old.example.com/velnor"_s << R::Stored << u"https://old.example.com/velnor"_s;
        QTest::newRow("host and scheme in capitals")
            << u"HTTPS://OLD.Example.com/velnor/"_s << R::Stored << u"https://old.example.com/velnor/"_s;
        // This address and the next would name another host, but they are never stored, so the
        // session stays and savingSignsOut() is false.
        QTest::newRow("nothing usable") << u"tasks.example.com"_s << R::Ignored << previous;
        QTest::newRow("refused address") << u"http://tasks.example.com/"_s << R::Refused << previous;
    }

    void signedIn_keepsTheSession()
    {
        QFETCH(QString, typed);
        QFETCH(ServerFormController::SaveResult, result);
        QFETCH(QString, stored);
        Container container;
        AppGroup::setServerURL(QUrl(previous));
        Effects effects;
        Store store(effects.options());
        signIn(store, container);
        ServerFormController form;
        form.setStore(&store);
        form.setUrl(typed);
        QVERIFY(!form.savingSignsOut());

        QCOMPARE(form.save(), result);

        QCOMPARE(store.phase(), Store::Phase::Ready);
        QCOMPARE(container.token(), std::optional(u"secret-token"_s));
        QCOMPARE(storedText(), stored);
    }

    // Two addresses name the same server when scheme, host and port agree; the path does not
    // choose the server.
    void sameServer_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << u"https://a.example.com/"_s << u"https://a.example.com/"_s << true;
        // An empty path and "/" differ as text only.
        QTest::newRow("trailing slash") << u"https://a.example.com"_s << u"https://a.example.com/"_s << true;
        QTest::newRow("https default port") << u"https://a.example.com:443/"_s << u"https://a.example.com/"_s << true;
        QTest::newRow("http default port") << u"http://127.0.0.1:80/"_s << u"http://127.0.0.1/"_s << true;
        QTest::newRow("letter case") << u"HTTPS://A.Example.COM/"_s << u"https://a.example.com/"_s << true;
        QTest::newRow("another path") << u"https://a.example.com/v2/"_s << u"https://a.example.com/"_s << true;
        QTest::newRow("another port") << u"https://a.example.com:8443/"_s << u"https://a.example.com/"_s << false;
        // The default port depends on the scheme: the second address means port 80, so 443 differs
        // from it.
        QTest::newRow("443 is not http's default") << u"http://127.0.0.1:443/"_s << u"http://127.0.0.1/"_s << false;
        QTest::newRow("another scheme") << u"http://localhost/"_s << u"https://localhost/"_s << false;
        QTest::newRow("another host") << u"https://b.example.com/"_s << u"https://a.example.com/"_s << false;
        // Hosts must match as a whole; a shared ending is not enough.
        QTest::newRow("a subdomain") << u"https://x.a.example.com/"_s << u"https://a.example.com/"_s << false;
    }

    void sameServer()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(ServerFormController::sameServer(QUrl(a), QUrl(b)), same);
        // Asked in both orders, because the answer must not depend on which address comes first.
        QCOMPARE(ServerFormController::sameServer(QUrl(b), QUrl(a)), same);
    }

    void savingSignsOut_followsTheFieldAndThePhase()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setPhase(Store::Phase::SignedOut);
        ServerFormController form;
        form.setStore(&store);
        QSignalSpy changed(&form, &ServerFormController::savingSignsOutChanged);

        form.setUrl(u"https://elsewhere.example.com/"_s);
        // The address differs from the current one, but nobody is signed in yet.
        QVERIFY(!form.savingSignsOut());
        store.setPhase(Store::Phase::Ready);
        // The text has not been touched since; the phase alone turns the answer.
        QVERIFY(form.savingSignsOut());
        // The answer turned only once between the two checks, yet at least two signals are
        // expected. A signal therefore means that the value may have changed, not that it did.
        QVERIFY(changed.size() >= 2);
        form.useDefault();
        // Nothing is stored in this test, so the built-in address is the current server and saving
        // it would change nothing.
        QVERIFY(!form.savingSignsOut());
    }
};

// No window is involved; a core application gives QTRY_VERIFY the event loop it needs.
QTEST_GUILESS_MAIN(ServerFormTest)
#include "serverformtest.moc"
