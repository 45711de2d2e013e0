// test-labels: unit
#include "account/logincontroller.h"

#include "api/apierror.h"
#include "api/appgroup.h"
#include "api/transporterror.h"
#include "model/environment.h"
#include "model/jsoncodec.h"
#include "store/storetesting.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(LoginController::Failure)

namespace {
const QString wrongCode = u"That code is wrong or expired."_s;
const QString unreachable = u"Couldn’t reach the server. Check your connection."_s;
} // namespace

class LoginControllerTest : public QObject
{
    Q_OBJECT

private:
    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void trimmedAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("as is") << u"ana@example.com"_s << u"ana@example.com"_s;
        QTest::newRow("spaces around") << u"  ana@example.com "_s << u"ana@example.com"_s;
        QTest::newRow("tabs around") << u"\tana@example.com\t\t"_s << u"ana@example.com"_s;
        QTest::newRow("no-break space pasted") << u"\u00A0ana@example.com\u2009"_s << u"ana@example.com"_s;
        QTest::newRow("inner space kept") << u" ana @example.com "_s << u"ana @example.com"_s;
        QTest::newRow("line breaks kept") << u"\nana@example.com\n"_s << u"\nana@example.com\n"_s;
        QTest::newRow("blanks outside line breaks") << u" \t\nana@example.com\r\n "_s << u"\nana@example.com\r\n"_s;
        QTest::newRow("only blanks") << u" \t  "_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void trimmedAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(LoginController::trimmedAddress(typed), sent);
    }

    void failureMapping_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<LoginController::Failure>("kind");
        QTest::addColumn<QString>("text");
        using F = LoginController::Failure;
        auto row = [](const char* name, auto error, F kind) {
            QTest::newRow(name) << std::make_exception_ptr(error) << kind
                                << (kind == F::InvalidCode ? wrongCode : unreachable);
        };
        row("refused code", APIError::invalidCode(), F::InvalidCode);
        row("401 to the code request", APIError::unauthorized(), F::Unreachable);
        row("server error", APIError::server(500, u"boom"_s), F::Unreachable);
        row("bad request", APIError::server(400, u"bad address"_s), F::Unreachable);
        row("not an HTTP reply", APIError::server(0, QString()), F::Unreachable);
        row("time-out", TransportError(TransportError::Kind::Timeout), F::Unreachable);
        row("connection refused", TransportError(TransportError::Kind::ConnectionRefused), F::Unreachable);
        row("host not found", TransportError(TransportError::Kind::HostNotFound), F::Unreachable);
        row("TLS", TransportError(TransportError::Kind::Tls), F::Unreachable);
        row("invalid address", TransportError(TransportError::Kind::InvalidURL), F::Unreachable);
        row("reply does not decode", DecodeError(u"missing key"_s, u"me"_s), F::Unreachable);
        row("anything else", std::runtime_error("odd"), F::Unreachable);
    }

    void failureMapping()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(LoginController::Failure, kind);
        QFETCH(QString, text);
        QCOMPARE(LoginController::classify(failure), kind);
        QCOMPARE(LoginController::message(kind), text);
    }

    void serverLine_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("line");
        QTest::newRow("built-in, with its port") << u"http://127.0.0.1:8765/"_s << u"Server: 127.0.0.1:8765"_s;
        QTest::newRow("own server with port and path")
            << u"https://tasks.example.com:8443/velnor/"_s << u"Server: tasks.example.com:8443"_s;
        QTest::newRow("no port") << u"https://tasks.example.com/velnor/"_s << u"Server: tasks.example.com"_s;
        QTest::newRow("IPv6") << u"http://[::1]:8765/"_s << u"Server: [::1]:8765"_s;
        QTest::newRow("user and password never shown")
            << u"https://ana:s3cret@tasks.example.com:8443/"_s << u"Server: tasks.example.com:8443"_s;
        QTest::newRow("international host") << u"https://bücher.example/"_s << u"Server: xn--bcher-kva.example"_s;
        QTest::newRow("no host") << u"mailto:ana@example.com"_s << u"Server: "_s;
        QTest::newRow("file") << u"file:///srv/velnor"_s << u"Server: "_s;
    }

    void serverLine()
    {
        QFETCH(QString, address);
        QFETCH(QString, line);
        QCOMPARE(LoginController::serverLine(QUrl(address)), line);

        // The same through the stored setting, as the screen reads it.
        StoreTesting::Container container;
        AppGroup::setServerURL(QUrl(address));
        LoginController login;
        QCOMPARE(login.serverLine(), line);
    }

    void serverLine_followsASavedAddressWhenTheFormCloses()
    {
        StoreTesting::Container container;
        LoginController login;
        QCOMPARE(login.serverLine(), u"Server: 127.0.0.1:8765"_s);
        QSignalSpy lineChanged(&login, &LoginController::serverLineChanged);

        login.showServerForm();
        QVERIFY(login.showServer());
        AppGroup::setServerURL(QUrl(u"https://tasks.example.com/"_s));
        login.setShowServer(false);

        QVERIFY(!lineChanged.isEmpty());
        QCOMPARE(login.serverLine(), u"Server: tasks.example.com"_s);
    }

    void startsInTheEmailStep()
    {
        LoginController login;
        QCOMPARE(login.step(), LoginController::Step::Email);
        QCOMPARE(login.email(), QString());
        QCOMPARE(login.code(), QString());
        QVERIFY(!login.busy());
        QCOMPARE(login.error(), QString());
        QVERIFY(!login.showServer());
        QCOMPARE(login.prompt(), u"We’ll email you a sign-in code."_s);
        QCOMPARE(login.submitTitle(), u"Send code"_s);
    }

    void codeRequested_data()
    {
        QTest::addColumn<QString>("codeBefore");
        QTest::addColumn<QVariant>("devCode");
        QTest::addColumn<QString>("codeAfter");
        QTest::newRow("code handed out") << QString() << QVariant(u"48210937"_s) << u"48210937"_s;
        QTest::newRow("handed-out code replaces the field") << u"111"_s << QVariant(u"48210937"_s) << u"48210937"_s;
        QTest::newRow("no code: field as it was") << QString() << QVariant() << QString();
        QTest::newRow("no code: typed text kept") << u"1234"_s << QVariant() << u"1234"_s;
    }

    void codeRequested()
    {
        QFETCH(QString, codeBefore);
        QFETCH(QVariant, devCode);
        QFETCH(QString, codeAfter);
        LoginController login;
        login.setEmail(u" ana@example.com "_s);
        login.setCode(codeBefore);
        QSignalSpy stepChanged(&login, &LoginController::stepChanged);

        login.codeRequested(devCode);

        QCOMPARE(login.step(), LoginController::Step::Code);
        QCOMPARE(stepChanged.size(), 1);
        QCOMPARE(login.code(), codeAfter);
        QCOMPARE(login.email(), u" ana@example.com "_s);
        // The prompt shows the field's text as typed, blanks included.
        QCOMPARE(login.prompt(), u"Enter the code sent to  ana@example.com ."_s);
        QCOMPARE(login.submitTitle(), u"Sign in"_s);
    }

    void requestFailed_keepsTheStepAndTheFields_data()
    {
        QTest::addColumn<bool>("codeStep");
        QTest::addColumn<LoginController::Failure>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("e-mail step") << false << LoginController::Failure::Unreachable << unreachable;
        QTest::newRow("code step, refused code") << true << LoginController::Failure::InvalidCode << wrongCode;
        QTest::newRow("code step, no answer") << true << LoginController::Failure::Unreachable << unreachable;
    }

    void requestFailed_keepsTheStepAndTheFields()
    {
        QFETCH(bool, codeStep);
        QFETCH(LoginController::Failure, failure);
        QFETCH(QString, text);
        LoginController login;
        login.setEmail(u"ana@example.com"_s);
        if (codeStep)
            login.codeRequested(QVariant());
        login.setCode(u"1234 "_s);
        const auto step = login.step();

        login.requestFailed(failure);

        QCOMPARE(login.error(), text);
        QCOMPARE(login.step(), step);
        QCOMPARE(login.email(), u"ana@example.com"_s);
        QCOMPARE(login.code(), u"1234 "_s);
        QVERIFY(!login.busy());
    }

    void useAnotherEmail_keepsTheAddressAndClearsTheRest()
    {
        LoginController login;
        login.setEmail(u"ana@example.com"_s);
        login.codeRequested(u"48210937"_s);
        login.requestFailed(LoginController::Failure::InvalidCode);

        login.useAnotherEmail();

        QCOMPARE(login.step(), LoginController::Step::Email);
        QCOMPARE(login.email(), u"ana@example.com"_s);
        QCOMPARE(login.code(), QString());
        QCOMPARE(login.error(), QString());
        QCOMPARE(login.prompt(), u"We’ll email you a sign-in code."_s);
    }

    void prompt_followsTheAddressInTheCodeStep()
    {
        LoginController login;
        login.setEmail(u"ana@example.com"_s);
        login.codeRequested(QVariant());
        QSignalSpy promptChanged(&login, &LoginController::promptChanged);

        login.setEmail(u"bo@example.com"_s);

        QCOMPARE(promptChanged.size(), 1);
        QCOMPARE(login.prompt(), u"Enter the code sent to bo@example.com."_s);
    }

    // The session is named after the platform, never after this computer.
    void deviceLabel_namesThePlatform() { QCOMPARE(LoginController::deviceLabel(), u"Linux"_s); }
};

QTEST_GUILESS_MAIN(LoginControllerTest)
#include "logincontrollertest.moc"
