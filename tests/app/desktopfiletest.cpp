/*
 * Checks the packaged desktop file against both the standard validator and the program's own
 * router. The file is read afresh into groups of keys for each test that looks at its entries, and
 * a missing group or key reads as empty, so it fails a comparison. For an action that opens a URL,
 * the argument is also given to a router, which must then raise the matching request.
 */
#include "navigation/router.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString desktopFilePath()
{
    return QStringLiteral(VELNOR_TEST_DATA_DIR) + u"/../../packaging/velnor.desktop"_s;
}

// Groups of key=value lines, by group name.
QHash<QString, QHash<QString, QString>> readDesktopFile()
{
    QHash<QString, QHash<QString, QString>> groups;
    QFile file(desktopFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return groups;
    QString group;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // "[Desktop Action quit]" opens the group "Desktop Action quit", and "Exec=velnor %u" is
        // cut at its first equals sign. Lines with no key before the sign are skipped, and a
        // repeated key keeps its last value.
        if (line.startsWith(u'[') && line.endsWith(u']'))
            group = line.mid(1, line.size() - 2);
        else if (const qsizetype equals = line.indexOf(u'='); equals > 0 && !line.startsWith(u'#'))
            groups[group].insert(line.left(equals), line.mid(equals + 1));
    }
    return groups;
}

} // namespace

class DesktopFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validates()
    {
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing: run scripts/bootstrap");
        QProcess process;
        process.start(validator, {desktopFilePath()});
        QVERIFY(process.waitForFinished(20000));
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        // Output alone is a failure, so a warning fails the test even when the validator exits
        // with 0.
        QVERIFY2(process.exitCode() == 0 && output.isEmpty(), output.constData());
    }

    void handlesTheScheme()
    {
        const auto groups = readDesktopFile();
        const auto entry = groups.value(u"Desktop Entry"_s);
        // Split into whole entries so that a longer type containing this name can't pass; a
        // closing semicolon only adds an empty entry.
        QVERIFY(entry.value(u"MimeType"_s).split(u';').contains(u"x-scheme-handler/velnor"_s));
        QCOMPARE(entry.value(u"Exec"_s), u"velnor %u"_s);
        QVERIFY(!entry.contains(u"DBusActivatable"_s));
    }

    // "Add a Task" runs the command that asks for the sentence and posts it without the window;
    // "Dictate a Task" opens a URL that the router acts on; "Quit" asks the running instance to end.
    void actions_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("argument");
        // Name of the router property that must turn true, or empty when the argument is not a URL
        // for the router.
        QTest::addColumn<QByteArray>("request");

        QTest::newRow("add") << u"add-task"_s << u"Add a Task"_s << u"--add-task"_s << QByteArray();
        QTest::newRow("dictate") << u"dictate-task"_s << u"Dictate a Task"_s << u"velnor://voice"_s
                                 << QByteArray("showVoice");
        QTest::newRow("quit") << u"quit"_s << u"Quit"_s << u"--quit"_s << QByteArray();
    }

    void actions()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, argument);
        QFETCH(QByteArray, request);

        const auto groups = readDesktopFile();
        // An action group counts only if the main entry also lists its id, so both places are
        // checked.
        QVERIFY(groups.value(u"Desktop Entry"_s).value(u"Actions"_s).split(u';').contains(id));
        const auto action = groups.value(u"Desktop Action "_s + id);
        QCOMPARE(action.value(u"Name"_s), name);
        const QStringList exec = action.value(u"Exec"_s).split(u' ');
        // The whole list is compared, so an extra argument or a doubled space fails too.
        QCOMPARE(exec, QStringList({u"velnor"_s, argument}));

        if (request.isEmpty())
            return;
        // A new router for each row, so no request is left over from another one.
        Router router(nullptr);
        router.open(argument);
        // An unknown property name reads as an invalid value, hence false, so a renamed property
        // fails here as well.
        QVERIFY(router.property(request.constData()).toBool());
    }
};

QTEST_GUILESS_MAIN(DesktopFileTest)
#include "desktopfiletest.moc"
