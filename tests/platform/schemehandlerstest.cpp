// test-labels: unit
#include "platform/schemehandlers.h"

#include "testlib/xdgfolders.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Files = QList<QPair<QString, QByteArray>>;

// The text ends with a newline, so `extra` lands in the same group and must consist of whole key
// lines with their own line ends. Without it the entry declares no MIME type, and the application
// can then be found only through a cache or a list.
QByteArray desktopEntry(const QByteArray& extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=App\nExec=app %u\n" + extra;
}

// The chat type stands second, so a reader that looked only at the first type of the list would
// miss it. The closing newline lets rows add further keys behind it.
const QByteArray handlesChat = "MimeType=text/plain;x-scheme-handler/chat;\n";

} // namespace

// SchemeHandlers::shared() is one object for all these tests, so a launcher set in one of them
// stays until that test takes it out. Tests that look up applications build an XdgFolders first
// and write their desktop files into it before asking.
class SchemeHandlersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Which application the folders name for "chat:" URLs ("" for none).
    void lookup_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("expected");

        // The rows that use this text differ in where they put it: in the user's folder, in an
        // applications folder or under a desktop's name. None of their b.desktop files declares
        // the chat type, so b.desktop can win only through the list.
        const QByteArray defaultB = "[Default Applications]\nx-scheme-handler/chat=b.desktop\n";
        QTest::newRow("nothing installed") << Files{} << QString() << QString();
        QTest::newRow("a desktop file that declares the type, no cache")
            << Files{{u"data/applications/a.desktop"_s, desktopEntry(handlesChat)}} << QString() << u"a.desktop"_s;
        QTest::newRow("a file for other types only")
            << Files{{u"data/applications/a.desktop"_s, desktopEntry("MimeType=x-scheme-handler/mail;\n")}} << QString()
            << QString();
        QTest::newRow("the cache of a system folder") << Files{{u"share/applications/a.desktop"_s, desktopEntry()},
            {u"share/applications/mimeinfo.cache"_s, "[MIME Cache]\nx-scheme-handler/chat=a.desktop;\n"}}
                                                      << QString() << u"a.desktop"_s;
        // The file declares chat itself, but the cache beside it lists only text/plain. The
        // expected answer is none, because a folder with a cache is not scanned as well.
        QTest::newRow("a cache is believed over the files of its folder")
            << Files{{u"share/applications/a.desktop"_s, desktopEntry(handlesChat)},
                   {u"share/applications/mimeinfo.cache"_s, "[MIME Cache]\ntext/plain=a.desktop;\n"}}
            << QString() << QString();
        QTest::newRow("the user's default beats the associations")
            << Files{{u"data/applications/a.desktop"_s, desktopEntry(handlesChat)},
                   {u"share/applications/b.desktop"_s, desktopEntry()}, {u"config/mimeapps.list"_s, defaultB}}
            << QString() << u"b.desktop"_s;
        // The value is a list tried from the left: gone.desktop has no file in any folder, so
        // b.desktop is taken.
        QTest::newRow("a default that is not installed gives way to the next")
            << Files{{u"share/applications/b.desktop"_s, desktopEntry()},
                   {u"config/mimeapps.list"_s,
                       "[Default Applications]\nx-scheme-handler/chat=gone.desktop;b.desktop;\n"}}
            << QString() << u"b.desktop"_s;
        QTest::newRow("the user's list beats the system's")
            << Files{{u"share/applications/a.desktop"_s, desktopEntry()},
                   {u"share/applications/b.desktop"_s, desktopEntry()},
                   {u"etc/mimeapps.list"_s, "[Default Applications]\nx-scheme-handler/chat=a.desktop\n"},
                   {u"config/mimeapps.list"_s, defaultB}}
            << QString() << u"b.desktop"_s;
        QTest::newRow("a list in an applications folder counts")
            << Files{{u"share/applications/b.desktop"_s, desktopEntry()},
                   {u"share/applications/mimeapps.list"_s, defaultB}}
            << QString() << u"b.desktop"_s;
        // The variable holds several desktop names separated by colons. For "ubuntu:GNOME" there
        // is no list for the first name, so gnome-mimeapps.list, spelled in lower case, is next;
        // it names b.desktop and comes before the plain list, which names a.desktop.
        QTest::newRow("the desktop's own list first") << Files{{u"share/applications/a.desktop"_s, desktopEntry()},
            {u"share/applications/b.desktop"_s, desktopEntry()},
            {u"config/mimeapps.list"_s, "[Default Applications]\nx-scheme-handler/chat=a.desktop\n"},
            {u"config/gnome-mimeapps.list"_s, defaultB}}
                                                      << u"ubuntu:GNOME"_s << u"b.desktop"_s;
        // Nothing but the KDE list links b.desktop to chat, so any answer here would mean that
        // list had been read.
        QTest::newRow("another desktop's list is not read")
            << Files{{u"share/applications/b.desktop"_s, desktopEntry()}, {u"config/kde-mimeapps.list"_s, defaultB}}
            << u"GNOME"_s << QString();
        QTest::newRow("an added association") << Files{{u"share/applications/b.desktop"_s, desktopEntry()},
            {u"config/mimeapps.list"_s, "[Added Associations]\nx-scheme-handler/chat=b.desktop;\n"}}
                                              << QString() << u"b.desktop"_s;
        QTest::newRow("a removed association hides the cache's")
            << Files{{u"data/applications/a.desktop"_s, desktopEntry(handlesChat)},
                   {u"config/mimeapps.list"_s, "[Removed Associations]\nx-scheme-handler/chat=a.desktop;\n"}}
            << QString() << QString();
        QTest::newRow("a hidden application")
            << Files{{u"data/applications/a.desktop"_s, desktopEntry(handlesChat + "Hidden=true\n")}} << QString()
            << QString();
        // The id a.desktop is settled by the user's folder, where the copy is hidden. Going on to
        // the system's copy after that would wrongly bring the application back.
        QTest::newRow("the user's hidden copy hides the system's")
            << Files{{u"share/applications/a.desktop"_s, desktopEntry(handlesChat)},
                   {u"data/applications/a.desktop"_s, desktopEntry("Hidden=true\n")}}
            << QString() << QString();
        QTest::newRow("a program that TryExec does not find") << Files{{u"data/applications/a.desktop"_s,
            desktopEntry(handlesChat + "TryExec=/nonexistent/velnor-test-app\n")}}
                                                              << QString() << QString();
        QTest::newRow("not an application") << Files{{u"data/applications/a.desktop"_s,
            "[Desktop Entry]\nType=Link\nURL=https://x.org\n" + handlesChat}}
                                            << QString() << QString();
        // Only the first dash stands for a folder here: vendor-chat-app.desktop is found at
        // vendor/chat-app.desktop, not at vendor/chat/app.desktop. The handler keeps the dashed
        // id.
        QTest::newRow("an id with a dash names a subfolder") << Files{{u"share/applications/vendor/chat-app.desktop"_s,
                                                                          desktopEntry()},
            {u"config/mimeapps.list"_s, "[Default Applications]\nx-scheme-handler/chat=vendor-chat-app.desktop\n"}}
                                                             << QString() << u"vendor-chat-app.desktop"_s;
        // The same rule in the other direction: the scan joins the path below the applications
        // folder with dashes, so vendor/app.desktop gets the id vendor-app.desktop.
        QTest::newRow("a subfolder found by the scan")
            << Files{{u"data/applications/vendor/app.desktop"_s, desktopEntry(handlesChat)}} << QString()
            << u"vendor-app.desktop"_s;
    }

    void lookup()
    {
        QFETCH(Files, files);
        QFETCH(QString, desktop);
        QFETCH(QString, expected);
        XdgFolders xdg;
        for (const auto& [path, content] : files)
            xdg.write(path, content);
        // This has to happen before the lookup, since the names of the lists to read depend on it.
        // Rows with an empty desktop leave the variable as it is.
        if (!desktop.isEmpty())
            qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());

        const auto handler = SchemeHandlers::shared().handler(u"chat"_s);
        QCOMPARE(handler ? handler->desktopId : QString(), expected);
        // The scheme is asked for in capitals on purpose: case must not matter, and the yes or no
        // must agree with what handler() returned.
        QCOMPARE(SchemeHandlers::shared().hasHandler(u"CHAT"_s), !expected.isEmpty());
    }

    // How an Exec line becomes a command line: the URL is always one argument of its own.
    void commandLine_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("expected");

        // The percent sequences must survive being put into the command, and must not be read as
        // field codes themselves. commandLine() spells out the same URL, so the two have to be
        // changed together.
        const QString url = u"chat://host/new?q=a%20b%3B%20rm%20-rf%20~%20%24(x)"_s;
        QTest::newRow("%u") << u"app %u"_s << QStringList{u"app"_s, url};
        QTest::newRow("%U among options")
            << u"app --new %U --quiet"_s << QStringList{u"app"_s, u"--new"_s, url, u"--quiet"_s};
        QTest::newRow("no field code: appended") << u"app"_s << QStringList{u"app"_s, url};
        QTest::newRow("%f takes the URL too") << u"app %f"_s << QStringList{u"app"_s, url};
        // The URL is joined to the text around the code, and the result is still a single
        // argument.
        QTest::newRow("inside an option") << u"app --url=%u"_s << QStringList{u"app"_s, u"--url="_s + url};
        QTest::newRow("quoted program with spaces")
            << u"\"/opt/My App/app\" %u"_s << QStringList{u"/opt/My App/app"_s, url};
        QTest::newRow("escapes inside quotes")
            << u"app \"say \\\"hi\\\" \\$HOME \\\\\" %u"_s << QStringList{u"app"_s, u"say \"hi\" $HOME \\"_s, url};
        // %i turns into two arguments, --icon and the icon's name, while %c and %k give one each.
        // None of these codes takes the URL, so it is appended at the end.
        QTest::newRow("icon, name, file, percent")
            << u"app %i %c %k 100%%"_s
            << QStringList{u"app"_s, u"--icon"_s, u"chat-icon"_s, u"Chat"_s, u"/apps/chat.desktop"_s, u"100%"_s, url};
        // A dropped code leaves no empty argument behind, unlike the quoted empty string in the
        // next row.
        QTest::newRow("deprecated codes go") << u"app %d %m %u"_s << QStringList{u"app"_s, url};
        QTest::newRow("a quoted empty argument stays") << u"app \"\" %u"_s << QStringList{u"app"_s, QString(), url};
        QTest::newRow("an unclosed quote does not read") << u"app \"%u"_s << QStringList{};
        // With no program the list stays empty. Appending the URL as usual would make the URL
        // itself the program to run.
        QTest::newRow("nothing to run") << u"  "_s << QStringList{};
    }

    void commandLine()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, expected);
        // The values go in by position: id, path of the desktop file, Exec line, name and icon.
        // The last two and the path are what %c, %i and %k yield.
        const SchemeHandlers::Handler handler{
            u"chat.desktop"_s, u"/apps/chat.desktop"_s, exec, u"Chat"_s, u"chat-icon"_s};
        const QUrl url(u"chat://host/new?q=a%20b%3B%20rm%20-rf%20~%20%24(x)"_s);
        QCOMPARE(SchemeHandlers::commandLine(handler, url), expected);
    }

    // The string escapes of the desktop file apply before the quoting of the command line.
    void execIsUnescapedFirst()
    {
        XdgFolders xdg;
        // The file holds "/opt/a\sb/app" and "x\\\\y". Reading the value turns \s into a space and
        // four backslashes into two; the quoting rules then turn those two into one, which gives
        // x\y.
        xdg.write(u"data/applications/a.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=A\nExec=\"/opt/a\\sb/app\" \"x\\\\\\\\y\" %u\n" + handlesChat);
        const auto handler = SchemeHandlers::shared().handler(u"chat"_s);
        QVERIFY(handler);
        QCOMPARE(SchemeHandlers::commandLine(*handler, QUrl(u"chat://x"_s)),
            (QStringList{u"/opt/a b/app"_s, u"x\\y"_s, u"chat://x"_s}));
    }

    // The recording launcher sees what would be started; nothing starts without a handler.
    void opensThroughTheLauncher()
    {
        XdgFolders xdg;
        xdg.installHandler(u"chat"_s, u"chat.desktop"_s, "chat-app --open %u");
        QList<QStringList> started;
        SchemeHandlers::shared().setLauncher([&started](const QString& program, const QStringList& arguments) {
            started.append(QStringList{program} + arguments);
            return true;
        });

        QVERIFY(SchemeHandlers::shared().open(QUrl(u"chat://team/42"_s)));
        // No application is installed for this scheme, so open() returns false and the list
        // checked below still has one entry.
        QVERIFY(!SchemeHandlers::shared().open(QUrl(u"other://team/42"_s)));
        QCOMPARE(started, (QList<QStringList>{{u"chat-app"_s, u"--open"_s, u"chat://team/42"_s}}));
        // The launcher refers to the local list `started`, so it must be gone before this function
        // returns.
        SchemeHandlers::shared().setLauncher(nullptr);
    }

    // The real launcher starts the program without a shell: a URL full of shell syntax arrives
    // as one argument and runs nothing.
    void startsWithoutAShell()
    {
        XdgFolders xdg;
        const QString script = xdg.path(u"record.sh"_s);
        const QString out = xdg.path(u"arguments.txt"_s);
        // The script records the number of its arguments and the first of them. It writes to a
        // temporary name and renames that at the end, so the awaited file never shows up half
        // written.
        xdg.write(u"record.sh"_s,
            "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + out.toUtf8() + "\"\n");
        // The script is started directly as a program, which needs the execute permission.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        xdg.installHandler(u"chat"_s, u"chat.desktop"_s, script.toUtf8() + " %u");

        const QUrl url
            = QUrl::fromEncoded("chat://x/new?q=a;touch%20pwned&b=$(touch%20pwned)%60id%60", QUrl::StrictMode);
        QVERIFY(url.isValid());
        QVERIFY(SchemeHandlers::shared().open(url));
        // open() does not wait for the script to finish, so the test polls for its output for up
        // to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The leading 1 is the argument count: the semicolon, ampersand and $(...) have split
        // nothing, and the URL comes through in its encoded form.
        QCOMPARE(QString::fromUtf8(file.readAll()), u"1\n"_s + url.toString(QUrl::FullyEncoded) + u'\n');
        QVERIFY(!QFile::exists(u"pwned"_s));
    }
};

QTEST_GUILESS_MAIN(SchemeHandlersTest)
#include "schemehandlerstest.moc"
