/*
 * Runs the built velnor binary with --self-test as a child process and passes only if it exits
 * normally with code 0.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// The application's own check: it loads its window offscreen and fails on any QML warning.
class SelfTestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passes()
    {
        const QString velnor
            = QFileInfo(QCoreApplication::applicationDirPath() + u"/../src/velnor"_s).absoluteFilePath();
        QVERIFY2(QFileInfo::exists(velnor), qPrintable(velnor));
        QProcess process;
        // Standard error joins standard output, so the readAll() in the last check prints both.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(velnor, {u"--self-test"_s});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, process.readAll().constData());
    }
};

QTEST_GUILESS_MAIN(SelfTestTest)
#include "selftesttest.moc"
