// test-labels: unit
#include "app/commandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds an environment from NAME=value strings, cutting each at its first equals sign, so a value
// may hold further ones. "DISPLAY=" gives a variable that is set but empty, which the "empty
// DISPLAY" row depends on.
QProcessEnvironment environment(const QStringList& variables)
{
    // Starts empty, not from the system environment, so a display on the machine running the tests
    // can't change a row's outcome.
    QProcessEnvironment env;
    for (const QString& variable : variables)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    return env;
}

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingDisplay_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<bool>("missing");
        QTest::newRow("nothing") << QStringList() << true;
        QTest::newRow("X11") << QStringList{u"DISPLAY=:0"_s} << false;
        QTest::newRow("Wayland") << QStringList{u"WAYLAND_DISPLAY=wayland-0"_s} << false;
        QTest::newRow("empty DISPLAY") << QStringList{u"DISPLAY="_s} << true;
        // A platform named in QT_QPA_PLATFORM decides which variable counts: with xcb, a Wayland
        // socket is no substitute for DISPLAY.
        QTest::newRow("xcb without DISPLAY")
            << QStringList{u"QT_QPA_PLATFORM=xcb"_s, u"WAYLAND_DISPLAY=wayland-0"_s} << true;
        QTest::newRow("wayland without WAYLAND_DISPLAY")
            << QStringList{u"QT_QPA_PLATFORM=wayland"_s, u"DISPLAY=:0"_s} << true;
        // In a list one usable platform is enough: wayland has no WAYLAND_DISPLAY here, but xcb
        // finds DISPLAY, so nothing is missing.
        QTest::newRow("wayland, else xcb") << QStringList{u"QT_QPA_PLATFORM=wayland;xcb"_s, u"DISPLAY=:0"_s} << false;
        // What follows the colon is an option, not part of the platform's name, so this row must
        // be judged as plain xcb.
        QTest::newRow("xcb with options") << QStringList{u"QT_QPA_PLATFORM=xcb:nomitshm"_s, u"DISPLAY=:1"_s} << false;
        QTest::newRow("offscreen needs none") << QStringList{u"QT_QPA_PLATFORM=offscreen"_s} << false;
    }

    void missingDisplay()
    {
        QFETCH(QStringList, variables);
        QFETCH(bool, missing);
        const auto message = CommandLine::missingDisplay(environment(variables));
        QCOMPARE(message.has_value(), missing);
        if (message)
            QVERIFY(!message->contains(u'\n'));
    }

    // The program itself, started with no display at hand: help and version still work, and
    // anything else ends with one line instead of an abort.
    void withoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<QString>("error");
        // Pieces of text that must each turn up somewhere in the help; their order and the wording
        // between them are not checked.
        const QStringList help{u"--help"_s, u"--version"_s, u"--self-test"_s, u"velnor://new"_s, u"velnor://paste"_s,
            u"velnor://voice"_s, u"velnor://task/ID"_s, u"velnor://brief"_s, u"velnor://review"_s, u"Secret Service"_s};
        QTest::newRow("--help") << QStringList{u"--help"_s} << QStringList() << 0 << help << QString();
        QTest::newRow("-h among URLs") << QStringList{u"velnor://new"_s, u"-h"_s} << QStringList() << 0 << help
                                       << QString();
        QTest::newRow("--version") << QStringList{u"--version"_s} << QStringList() << 0 << QStringList{u"Velnor 0.1"_s}
                                   << QString();
        QTest::newRow("no arguments") << QStringList() << QStringList() << 1 << QStringList() << u"no display"_s;
        QTest::newRow("a URL") << QStringList{u"velnor://task/abc"_s} << QStringList() << 1 << QStringList()
                               << u"no display"_s;
        // The double dash ends the options, so -h counts as a plain argument and the start goes on
        // until it fails for want of a display.
        QTest::newRow("after --, -h is no option")
            << QStringList{u"--"_s, u"-h"_s} << QStringList() << 1 << QStringList() << u"no display"_s;
        // DISPLAY is set here, so the check of the variables has nothing to report, as in the X11
        // row above. The failure comes from trying to connect, hence the different message. The
        // row needs display 2718 to be unused.
        QTest::newRow("a display that does not answer") << QStringList() << QStringList{u"DISPLAY=:2718"_s} << 1
                                                        << QStringList() << u"no display could be reached"_s;
    }

    void withoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, variables);
        QFETCH(int, status);
        QFETCH(QStringList, output);
        QFETCH(QString, error);

        // Found relative to the test's own folder, so the test must run from the build tree, with
        // src beside the folder that holds the test binary.
        const QString velnor
            = QFileInfo(QCoreApplication::applicationDirPath() + u"/../src/velnor"_s).absoluteFilePath();
        QVERIFY2(QFileInfo::exists(velnor), qPrintable(velnor));
        QProcessEnvironment env = environment(variables);
        // The child gets the row's variables and these two, nothing else. A home in the temporary
        // folder keeps it off the user's own files there.
        env.insert(u"HOME"_s, QDir::tempPath());
        env.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(velnor, arguments);
        // Also false when the program could not be started, so the checks below have a finished
        // process to look at.
        QVERIFY(process.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // Checked before the exit code, which means nothing after a crash; an abort for lack of a
        // display would stop here.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == status, qPrintable(out + err));
        for (const QString& expected : output)
            QVERIFY2(out.contains(expected), qPrintable(expected + u" is missing from:\n"_s + out));
        // Rows without an expected error demand a silent error stream, so even a stray warning
        // beside correct help fails them.
        if (error.isEmpty()) {
            QVERIFY2(err.isEmpty(), qPrintable(err));
        } else {
            QVERIFY2(err.contains(error), qPrintable(err));
            // One newline means one line, with its ending; a second line of Qt's own complaints
            // would make the count 2.
            QCOMPARE(err.count(u'\n'), 1);
            QVERIFY(out.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandlinetest.moc"
