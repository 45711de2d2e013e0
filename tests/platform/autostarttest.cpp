// test-labels: dbus
//
// Starting at login: the autostart entry written at sign-in and removed at sign-out, its Exec line
// quoted as the desktop entry format asks, and, inside a Flatpak sandbox, the desktop portal's
// Background request in its place.
#include "platform/autostart.h"

#include "testlib/portalrequest.h"
#include "testlib/servicethread.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The Background part of the desktop portal, under a name of its own, on its own thread and
// connection, as the portal program would be.
class FakeBackgroundPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Background")

public:
    explicit FakeBackgroundPortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    { }

    // Called from the test's thread while the portal's thread may be adding a request, so it hands
    // out a copy made under the lock. The list grows over the whole run and is not cleared between
    // tests.
    QList<QVariantMap> requests()
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    /// The answer code of the next requests: 0 granted, 1 cancelled by the user.
    void setAnswer(uint answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = answer;
    }

public Q_SLOTS:
    // The slot's name is the D-Bus method's name, hence the capital letter. Qt fills in the last
    // parameter with the incoming call, and it is not part of the method's D-Bus signature.
    QDBusObjectPath RequestBackground(
        const QString& parentWindow, const QVariantMap& options, const QDBusMessage& message)
    {
        Q_UNUSED(parentWindow);
        QMutexLocker lock(&m_mutex);
        m_requests.append(options);
        const QDBusObjectPath request = PortalRequest::path(message, options);
        const bool granted = m_answer == 0;
        // The autostart result is true just when the request was granted and asked for it: a
        // granted sign-out answers background true and autostart false.
        PortalRequest::answerLater(this, m_bus, request, m_answer,
            {{u"background"_s, granted}, {u"autostart"_s, granted && options.value(u"autostart"_s).toBool()}});
        return request;
    }

private:
    QDBusConnection m_bus;
    // Guards the list of requests and the answer code, both shared between the test's thread and
    // the portal's.
    QMutex m_mutex;
    QList<QVariantMap> m_requests;
    uint m_answer = 0;
};

} // namespace

class AutostartTest : public QObject
{
    Q_OBJECT

    QString m_portalName;
    std::unique_ptr<ServiceThread<FakeBackgroundPortal>> m_portalService;
    // Points into the service owned by m_portalService, and is valid until that is reset.
    FakeBackgroundPortal* m_portal = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Keeps the configuration folder and the sandbox marker inside the temporary folder, so no
    // test touches the user's real autostart entries.
    Autostart::Places places(bool sandboxed, const QString& program = u"/usr/bin/velnor"_s) const
    {
        Autostart::Places places;
        places.configHome = m_dir->filePath(u"config"_s);
        places.sandboxMarker = m_dir->filePath(u".flatpak-info"_s);
        places.program = program;
        places.portalService = m_portalName;
        // The marker file's existence is what makes Autostart take itself for sandboxed, so it
        // must be there before the object is built from these places.
        if (sandboxed) {
            QFile marker(places.sandboxMarker);
            // QVERIFY returns without a value when it fails, which would not compile in a function
            // that returns something. The lambda gives it a void function to leave; a failure is
            // recorded, but places() itself carries on.
            [&] { QVERIFY(marker.open(QIODevice::WriteOnly)); }();
        }
        return places;
    }

    // Returns the first Exec value just as it stands in the file, quotes and backslashes included.
    // A file that cannot be read and one without such a line both give an empty string.
    static QString execLine(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("Exec="))
                return QString::fromUtf8(line.mid(5));
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips the whole test class, since without a bus the portal could not be
        // reached.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: run through the test command");
        // The process id keeps the name unique when several runs share one session bus.
        m_portalName = u"org.velnor.test.Portal%1"_s.arg(QCoreApplication::applicationPid());
        m_portalService = std::make_unique<ServiceThread<FakeBackgroundPortal>>(
            u"fake-portal"_s, m_portalName, u"/org/freedesktop/portal/desktop"_s);
        QVERIFY(m_portalService->isRunning());
        m_portal = &m_portalService->service();
    }

    void cleanupTestCase() { m_portalService.reset(); }

    void init()
    {
        // Replacing the folder removes the previous one with its entry and marker file, so each
        // row starts without either.
        m_dir = std::make_unique<QTemporaryDir>();
        // A row may have left the answer at "cancelled".
        m_portal->setAnswer(0);
    }

    void execArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");

        QTest::newRow("plain") << u"/usr/bin/velnor"_s << u"/usr/bin/velnor"_s;
        // A space forces double quotes around the whole argument.
        QTest::newRow("space") << u"/home/ada/My Apps/velnor"_s << u"\"/home/ada/My Apps/velnor\""_s;
        // A literal dollar sign, quote or backslash: its backslash of the quoting doubled as in any
        // text value.
        QTest::newRow("dollar") << u"/opt/$HOME/velnor"_s << u"\"/opt/\\\\$HOME/velnor\""_s;
        QTest::newRow("quote") << u"/opt/a\"b/velnor"_s << u"\"/opt/a\\\\\"b/velnor\""_s;
        // One backslash becomes four in the file: quoting turns it into two, and the escaping of
        // text values doubles each. The C++ literal doubles them once more.
        QTest::newRow("backslash") << u"/opt/a\\b/velnor"_s << u"\"/opt/a\\\\\\\\b/velnor\""_s;
        // The backquotes are escaped like the dollar sign; the semicolon needs nothing once inside
        // the quotes.
        QTest::newRow("backquote and semicolon") << u"/opt/`x`;y/velnor"_s << u"\"/opt/\\\\`x\\\\`;y/velnor\""_s;
        // A percent sign introduces a field code in an Exec line, so a literal one is written
        // twice; it does not call for quotes.
        QTest::newRow("percent, not a field code") << u"/opt/100%/velnor"_s << u"/opt/100%%/velnor"_s;
        // An argument with a line break is refused and not escaped. The empty text in the table
        // means that no value comes back.
        QTest::newRow("a new line") << u"/opt/a\nb"_s << QString();
    }

    void execArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        QCOMPARE(Autostart::execArgument(argument).value_or(QString()), written);
    }

    // The entry is one the desktop reads: the validator of the desktop entry format takes it, with
    // the program's path quoted.
    void entryValidates_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << u"/usr/bin/velnor"_s;
        // Space, quotes, dollar sign and backslash in one path, so the validator sees the quoting
        // rules working together.
        QTest::newRow("quoted") << u"/home/ada/My \"Apps\"/$x\\velnor"_s;
    }

    void entryValidates()
    {
        QFETCH(QString, program);
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        // A missing validator fails the test and does not skip it, so the check cannot quietly
        // drop out.
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing: run scripts/bootstrap");
        const QString path = m_dir->filePath(u"velnor.desktop"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Autostart::entryText(program));
        // Closing writes out the buffered text before another process reads the file.
        file.close();
        QProcess process;
        process.start(validator, {path});
        QVERIFY(process.waitForFinished(20000));
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        // The validator may print warnings and still exit with zero, so its silence is required
        // too.
        QVERIFY2(process.exitCode() == 0 && output.isEmpty(), output.constData());
    }

    void entryFollowsTheSession()
    {
        // The space in the program's path lets the Exec checks below show the quoting in a written
        // entry.
        Autostart autostart(places(false, u"/opt/Velnor Apps/velnor"_s));
        QVERIFY(!autostart.sandboxed());
        const QString entry = m_dir->filePath(u"config/autostart/velnor.desktop"_s);
        QCOMPARE(autostart.entryPath(), entry);

        QVERIFY(autostart.enable());
        QVERIFY(QFile::exists(entry));
        // The quotes close after the path, so that --background stays an argument of its own.
        QCOMPARE(execLine(entry), u"\"/opt/Velnor Apps/velnor\" --background"_s);
        const QByteArray text = [&] {
            QFile file(entry);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Nothing to wait for on screen, and the desktop's startup settings may turn it off.
        QVERIFY(text.contains("\nStartupNotify=false\n"));
        // The line breaks on both sides make this match the whole line and not a part of another
        // one.
        QVERIFY(text.contains("\nX-GNOME-Autostart-enabled=true\n"));
        // Either key could switch the entry off or hide it from the desktop's settings, so neither
        // may appear at all.
        QVERIFY(!text.contains("Hidden") && !text.contains("NoDisplay"));
        // A second sign-in writes the same entry again.
        QVERIFY(autostart.enable());
        QCOMPARE(execLine(entry), u"\"/opt/Velnor Apps/velnor\" --background"_s);

        QVERIFY(autostart.disable());
        QVERIFY(!QFile::exists(entry));
        // Signing out with no entry present counts as success.
        QVERIFY(autostart.disable());
        // Outside a sandbox the portal is not asked. This looks at the requests of the whole run,
        // so it relies on standing before the sandbox tests: Qt Test runs the slots in the order
        // they are declared.
        QVERIFY(m_portal->requests().isEmpty());
    }

    // A configuration folder that cannot hold the entry: the sign-in goes on, and the failure is
    // said, not hidden.
    void unwritableFolderIsReported()
    {
        const Autostart::Places where = places(false);
        // A plain file where the configuration folder should be makes it impossible to create the
        // autostart folder below it.
        QFile blocker(where.configHome);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Autostart autostart(where);
        // Has to be set before the call. It also checks the warning, because Qt Test fails the
        // test if an expected message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Velnor cannot start at login"_s));
        QVERIFY(!autostart.enable());
        QVERIFY(autostart.disable());
    }

    void sandboxAsksThePortal_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<uint>("answer");
        QTest::addColumn<bool>("granted");
        QTest::newRow("sign-in") << true << 0u << true;
        QTest::newRow("sign-out") << false << 0u << true;
        QTest::newRow("sign-in, the user says no") << true << 1u << false;
    }

    void sandboxAsksThePortal()
    {
        QFETCH(bool, enable);
        QFETCH(uint, answer);
        QFETCH(bool, granted);
        m_portal->setAnswer(answer);
        // The portal keeps the requests of earlier rows, so the ones from here on are picked out
        // by position.
        const qsizetype before = m_portal->requests().size();
        Autostart autostart(places(true));
        QVERIFY(autostart.sandboxed());
        // The portal's decision arrives later over D-Bus, so the spy must be listening before the
        // request goes out.
        QSignalSpy answered(&autostart, &Autostart::portalAnswered);
        if (!granted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"the desktop did not let Velnor"_s));

        // True means that the request was sent. In the row where the user says no it is still
        // true, and the refusal comes with portalAnswered.
        QVERIFY(enable ? autostart.enable() : autostart.disable());
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered.first().first().toBool(), granted);
        const QList<QVariantMap> requests = m_portal->requests().mid(before);
        QCOMPARE(requests.size(), 1);
        const QVariantMap options = requests.first();
        // Signing out sends a request as well, with autostart false; there is no entry to delete
        // here.
        QCOMPARE(options.value(u"autostart"_s).toBool(), enable);
        // The portal takes the command as a list of arguments, so none of the Exec quoting
        // applies.
        QCOMPARE(
            options.value(u"commandline"_s).toStringList(), (QStringList{u"/usr/bin/velnor"_s, u"--background"_s}));
        QCOMPARE(options.value(u"dbus-activatable"_s).toBool(), false);
        QVERIFY(!options.value(u"reason"_s).toString().isEmpty());
        // The sandbox's own configuration folder is not where the desktop looks.
        QVERIFY(!QFile::exists(autostart.entryPath()));
    }

    void noPortalIsReported()
    {
        Autostart::Places where = places(true);
        where.portalService = m_portalName + u".none"_s;
        Autostart autostart(where);
        // The warning is the one sign of this failure that the test checks, and it must be
        // expected before enable() sends the request.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"the desktop portal did not take the request to start at login"_s));
        // Still true, as the missing service becomes known after the call has returned.
        QVERIFY(autostart.enable());
        // Runs the event loop so that the error reply can arrive and be logged while the Autostart
        // object still exists.
        QTest::qWait(500);
    }
};

QTEST_GUILESS_MAIN(AutostartTest)
#include "autostarttest.moc"
