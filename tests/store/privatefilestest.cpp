// test-labels: integration
//
// The user's data is for that user alone whatever the umask: every folder the app and the stand-in
// server keep it in is 0700, every file 0600.
#include "platform/privatefiles.h"

#include "api/appgroup.h"
#include "store/parkedsession.h"
#include "store/snapshot.h"
#include "testlib/serverprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Carries both a signed-in user and one queued change; the snapshot rows and the parked row write
// this same content.
StoreSnapshot someonesSnapshot()
{
    StoreSnapshot snapshot;
    Me me;
    me.id = u"u-1"_s;
    me.email = u"ada@example.com"_s;
    me.name = u"Ada"_s;
    me.role = u"owner"_s;
    snapshot.me = me;
    snapshot.queue.append(Mutation{u"task"_s, u"t-1"_s, u"upsert"_s, {{u"title"_s, u"Private"_s}}});
    return snapshot;
}

// Uses lstat, so a symbolic link is judged by itself and not by its target. The mask drops the
// file type but keeps setuid, setgid and sticky: 0100600 gives 0600, while a setgid folder gives
// 02700 and fails a comparison with 0700. A missing path gives 0, which matches none of the
// expected modes.
mode_t modeOf(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// When the file's inode last changed: its content, its mode or its owner.
std::pair<qint64, qint64> changeTime(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {-1, -1};
    // A chmod moves ctime but leaves mtime alone, so only ctime reveals a mode that was set again.
    // The nanoseconds are needed because the caller pauses for just 30 ms.
    return {qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)};
}

} // namespace

// Runs the real writers under a permissive umask, then reads the resulting modes from disk, so
// 0700 and 0600 have to come from the code under test. Tests of shared data redirect AppGroup to a
// folder in a temporary directory; the application settings test uses its own organization folder,
// and the server test passes a data path to a child process.
class PrivateFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // What a desktop session usually has: readable by everyone unless told otherwise.
        ::umask(022);
    }

    // Runs after every data row, also when a check has returned early, so the override does not
    // outlast the row's temporary directory.
    void cleanup() { AppGroup::setContainerOverride(std::nullopt); }

    void dataIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("writer");
        // Paths inside the container, the folders first, then the file.
        QTest::addColumn<QStringList>("folders");
        // Relative to the container. Empty where the name is known only after writing; the test
        // then looks it up.
        QTest::addColumn<QString>("file");
        QTest::newRow("snapshot") << u"snapshot"_s << QStringList{u""_s} << u"store.json"_s;
        QTest::newRow("snapshot written over an older, readable one")
            << u"snapshot over 0644"_s << QStringList{u""_s} << u"store.json"_s;
        QTest::newRow("shared settings") << u"settings"_s << QStringList{u""_s} << u"group.com.quorvantic.velnor.ini"_s;
        QTest::newRow("outbox capture") << u"outbox"_s << QStringList{u""_s, u"Outbox"_s} << QString();
        QTest::newRow("queue kept aside") << u"parked"_s << QStringList{u""_s, u"Parked"_s} << QString();
    }

    void dataIsTheUsersAlone()
    {
        QFETCH(QString, writer);
        QFETCH(QStringList, folders);
        QFETCH(QString, file);
        QTemporaryDir root;
        // A subfolder, since QTemporaryDir creates its own directory as 0700 and checking that one
        // would prove nothing about the app.
        const QString container = root.filePath(u"velnor"_s);
        AppGroup::setContainerOverride(container);

        if (writer.startsWith(u"snapshot"_s)) {
            if (writer.endsWith(u"0644"_s)) {
                QVERIFY(QDir().mkpath(container));
                QFile old(SnapshotFile::path(container));
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("{}");
                old.close();
                // Confirms the starting point: 0666 without the umask's 022 is 0644. The container
                // made by mkpath is open to others too, so the write has to tighten both.
                QCOMPARE(modeOf(old.fileName()), mode_t(0644));
            }
            QVERIFY(SnapshotFile::write(container, someonesSnapshot()).result());
        } else if (writer == u"settings"_s) {
            AppGroup::setServerURL(QUrl(u"https://tasks.example.com/"_s));
            QCOMPARE(AppGroup::serverURL(), QUrl(u"https://tasks.example.com/"_s));
        } else if (writer == u"outbox"_s) {
            AppGroup::PendingCapture capture;
            capture.source = u"shortcut"_s;
            capture.text = u"Private"_s;
            AppGroup::enqueue(capture);
            // If nothing was written, value(0) is empty and the path becomes "Outbox/". That
            // folder exists, but its 0700 then fails the comparison with 0600.
            file = u"Outbox/"_s + QDir(container + u"/Outbox"_s).entryList(QDir::Files).value(0);
        } else if (writer == u"parked"_s) {
            QVERIFY(ParkedSession::park(container, someonesSnapshot()));
            const QString inner = QDir(container + u"/Parked"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
            // The inner folder's name is found by listing, so it joins the expected folders here,
            // making three to check: the container, Parked and this one.
            folders.append(u"Parked/"_s + inner);
            file = u"Parked/"_s + inner + u"/store.json"_s;
        }

        for (const QString& folder : folders) {
            const QString path = folder.isEmpty() ? container : container + u'/' + folder;
            QCOMPARE(modeOf(path), mode_t(0700));
        }
        QVERIFY(QFileInfo::exists(container + u'/' + file));
        QCOMPARE(modeOf(container + u'/' + file), mode_t(0600));
    }

    // The application's own settings (window places, view choices) are the user's too, also where
    // an older version left them readable by everyone.
    void applicationSettingsAreTheUsersAlone_data()
    {
        QTest::addColumn<bool>("leftReadable");
        QTest::newRow("first start") << false;
        QTest::newRow("readable file in a readable folder") << true;
    }

    void applicationSettingsAreTheUsersAlone()
    {
        QFETCH(bool, leftReadable);
        // The default QSettings constructor builds its path from these names, so they must be set
        // before the first one is created.
        QCoreApplication::setOrganizationName(u"velnor-privatefilestest"_s);
        QCoreApplication::setApplicationName(u"velnor-privatefilestest"_s);
        const QString path = QSettings().fileName();
        const QString folder = QFileInfo(path).path();
        // Guards the recursive removal below: only a folder with the test's own name may be
        // deleted.
        QVERIFY(folder.endsWith(u"/velnor-privatefilestest"_s));
        QDir(folder).removeRecursively();
        if (leftReadable) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
            // The temporary QSettings writes its value out when destroyed at the end of the
            // statement, so the file exists before the preparation runs.
            QSettings().setValue(u"old"_s, 1);
        }

        QVERIFY(PrivateFiles::prepareApplicationSettings());
        {
            QSettings settings;
            settings.setValue(u"windowPlace"_s, 2);
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        QCOMPARE(QSettings().value(u"windowPlace"_s).toInt(), 2);
        // Tightening the modes must keep the earlier content: 1 where it was written before, and
        // 0, the default for a missing key, on a first start.
        QCOMPARE(QSettings().value(u"old"_s).toInt(), leftReadable ? 1 : 0);
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(path), mode_t(0600));
        // Skipped when a check fails; the removal at the start clears what such a run leaves
        // behind.
        QDir(folder).removeRecursively();
    }

    // The shared settings are read at every poll of an idle app: reading them changes nothing on
    // disk, not even the metadata of the file or its folder. A mode changed behind the app's back
    // is still put right.
    void readingSharedSettingsWritesNothing()
    {
        QTemporaryDir root;
        const QString container = root.filePath(u"velnor"_s);
        AppGroup::setContainerOverride(container);
        AppGroup::setServerURL(QUrl(u"https://tasks.example.com/"_s));
        const QString file = container + u"/group.com.quorvantic.velnor.ini"_s;
        const auto fileChanged = changeTime(file);
        const auto folderChanged = changeTime(container);
        // Longer than the file system's clock tick, so that a change would show.
        QTest::qSleep(30);

        for (int poll = 0; poll < 3; ++poll)
            QCOMPARE(AppGroup::serverURL(), QUrl(u"https://tasks.example.com/"_s));
        QCOMPARE(changeTime(file), fileChanged);
        // A folder's ctime moves when an entry is created, renamed or removed in it, so even a
        // short-lived lock or temporary file would show here.
        QCOMPARE(changeTime(container), folderChanged);

        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(container).constData(), 0755) == 0);
        // This read alone has to restore both modes; nothing is written through AppGroup after the
        // two chmod calls.
        QCOMPARE(AppGroup::serverURL(), QUrl(u"https://tasks.example.com/"_s));
        QCOMPARE(modeOf(file), mode_t(0600));
        QCOMPARE(modeOf(container), mode_t(0700));
    }

    void serverDataFileIsPrivate()
    {
        QTemporaryDir root;
        const QString data = root.filePath(u"server.json"_s);
        // Declared after the temporary directory, so it is destroyed first and the data file's
        // folder outlives it.
        ServerProcess server;
        QVERIFY2(server.launch({u"--data"_s, data}), qPrintable(server.errorText()));
        QVERIFY(!server.signIn(u"private@example.com"_s).isEmpty());
        // The server saves from its own process, so the file may appear some time after the
        // sign-in returns; this polls until it does or the time runs out.
        QTRY_VERIFY(QFileInfo::exists(data));
        QCOMPARE(modeOf(data), mode_t(0600));
    }
};

// Provides a QCoreApplication without a GUI, which the application names and the event processing
// while polling rely on.
QTEST_GUILESS_MAIN(PrivateFilesTest)
#include "privatefilestest.moc"
