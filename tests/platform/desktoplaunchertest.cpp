// test-labels: dbus
#include "platform/desktoplauncher.h"

#include "platform/urlopener.h"
#include "testlib/fakeopenuriportal.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(FakeOpenUriService::Answer)

namespace {

// An opener program that records the URL it was given and the process it was started from, then
// goes on for a while as a browser does, chatting on stderr, and ends with `status`.
QString writeOpener(const QTemporaryDir& dir, int status)
{
    const QString path = dir.filePath(u"opener"_s);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write(QStringLiteral("#!/bin/sh\necho $PPID > '%3'\nprintf '%s\\n' \"$1\" >> '%1'\n"
                                "for i in 1 2 3; do echo 'still running' >&2; sleep 0.1; done\nexit %2\n")
                     .arg(dir.filePath(u"opened"_s))
                     .arg(status)
                     .arg(dir.filePath(u"parent"_s))
                     .toUtf8());
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList openedByProgram(const QTemporaryDir& dir)
{
    QFile file(dir.filePath(u"opened"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Links leave through the desktop's portal when the session has one and through the opener program
// otherwise; a link that nothing took is logged, never dropped in silence.
class DesktopLauncherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the private session bus of scripts/test");
        QVERIFY(
            !QDBusConnection::sessionBus().interface()->isServiceRegistered(DesktopLauncher::portalService.toString()));
    }

    void opens_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<FakeOpenUriService::Answer>("answer");
        // -1: no opener program is installed.
        QTest::addColumn<int>("programStatus");
        QTest::addColumn<bool>("byPortal");
        QTest::addColumn<bool>("byProgram");
        QTest::addColumn<bool>("failed");

        using A = FakeOpenUriService::Answer;
        QTest::newRow("portal opens it") << true << A::Opened << 0 << true << false << false;
        QTest::newRow("portal finds no application") << true << A::Failed << 0 << true << false << true;
        QTest::newRow("portal refuses the call: program") << true << A::Refused << 0 << true << true << false;
        QTest::newRow("no portal: program") << false << A::Opened << 0 << false << true << false;
        // The opener is often the browser: how it ends later says nothing about the link.
        QTest::newRow("no portal, program ends badly later") << false << A::Opened << 4 << false << true << false;
        QTest::newRow("no portal, no program") << false << A::Opened << -1 << false << false << true;
    }

    void opens()
    {
        QFETCH(bool, portal);
        QFETCH(FakeOpenUriService::Answer, answer);
        QFETCH(int, programStatus);
        QFETCH(bool, byPortal);
        QFETCH(bool, byProgram);
        QFETCH(bool, failed);

        QTemporaryDir dir;
        const QString program = programStatus < 0 ? dir.filePath(u"missing"_s) : writeOpener(dir, programStatus);
        std::unique_ptr<FakeOpenUriPortal> desktop;
        if (portal) {
            desktop = std::make_unique<FakeOpenUriPortal>();
            QVERIFY(desktop->isRunning());
            desktop->service().setAnswer(answer);
        }
        DesktopLauncher launcher(QDBusConnection::sessionBus(), program);
        QSignalSpy failures(&launcher, &DesktopLauncher::failed);
        if (failed)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not open a https link to example.com"_s));

        const QUrl url(u"https://example.com/a?b=c d"_s);
        launcher.open(url);
        const QString sent = url.toString(QUrl::FullyEncoded);
        if (byPortal)
            QTRY_COMPARE(desktop->service().uris(), QStringList{sent});
        if (byProgram) {
            QTRY_COMPARE(openedByProgram(dir), QStringList{sent});
            // Detached: not a child this process would have to wait for.
            QFile parent(dir.filePath(u"parent"_s));
            QVERIFY(parent.open(QIODevice::ReadOnly));
            QVERIFY(parent.readAll().trimmed().toLongLong() != QCoreApplication::applicationPid());
        }
        if (failed)
            QTRY_COMPARE(failures.size(), 1);
        // Whatever else was due has had its time: the opener has ended.
        QTest::qWait(600);
        QCOMPARE(failures.size(), failed ? 1 : 0);
        QCOMPARE(openedByProgram(dir).size(), byProgram ? 1 : 0);
        if (desktop)
            QCOMPARE(desktop->service().uris().size(), 1);
    }

    // The guarded opener hands what it allows to the portal by default.
    void openerUsesThePortal()
    {
        FakeOpenUriPortal desktop;
        QVERIFY(desktop.isRunning());
        UrlOpener* opener = UrlOpener::shared();
        opener->setLauncher(nullptr);
        QVERIFY(opener->openWeb(u"https://example.com/x"_s));
        QVERIFY(!opener->openWeb(u"file:///etc/passwd"_s));
        QTRY_COMPARE(desktop.service().uris(), QStringList{u"https://example.com/x"_s});
    }
};

QTEST_GUILESS_MAIN(DesktopLauncherTest)
#include "desktoplaunchertest.moc"
