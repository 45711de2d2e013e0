// test-labels: integration
//
// The application itself, ended by the signals a desktop session sends (log-out, a closed
// terminal, Ctrl-C), quits as it does on its own: it exits normally, after its last snapshot write,
// instead of dying by the signal.
#include "testlib/velnorprogram.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Whether the process has a handler of its own for `signal` (its caught-signals mask in /proc).
bool catches(qint64 pid, int signal)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (signal - 1)) & 1;
        }
    }
    return false;
}

} // namespace

class QuitSignalsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionSignalsQuitTheApplication_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void sessionSignalsQuitTheApplication()
    {
        QFETCH(int, signal);
        QVERIFY2(QFileInfo::exists(velnorBinary()), qPrintable(velnorBinary()));
        // A home of its own, and no session bus: the instance runs alone, touching nothing of the
        // test run's keyring or other instances.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name).toLower()));
        environment.insert(u"XDG_RUNTIME_DIR"_s, home.path());
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home.filePath(u"no-bus"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

        QProcess velnor;
        velnor.setProcessEnvironment(environment);
        velnor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        velnor.setStandardOutputFile(QProcess::nullDevice());
        velnor.start(velnorBinary());
        QVERIFY(velnor.waitForStarted());
        // Up and running once it handles the signal; before that the signal's default would end it.
        QVERIFY2(QTest::qWaitFor([&] { return catches(velnor.processId(), signal); }, 30000),
            "the application never took over the signal");

        ::kill(pid_t(velnor.processId()), signal);
        QVERIFY(velnor.waitForFinished(20000));
        QCOMPARE(velnor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(velnor.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "quitsignalstest.moc"
