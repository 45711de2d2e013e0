// test-labels: integration
//
// The user's data is for that user alone whatever the umask: every folder the app and the stand-in
// server keep it in is 0700, every file 0600.
#include "api/appgroup.h"
#include "store/parkedsession.h"
#include "store/snapshot.h"
#include "testlib/serverprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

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

mode_t modeOf(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

} // namespace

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

    void cleanup() { AppGroup::setContainerOverride(std::nullopt); }

    void dataIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("writer");
        // Paths inside the container, the folders first, then the file.
        QTest::addColumn<QStringList>("folders");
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
        const QString container = root.filePath(u"velnor"_s);
        AppGroup::setContainerOverride(container);

        if (writer.startsWith(u"snapshot"_s)) {
            if (writer.endsWith(u"0644"_s)) {
                QVERIFY(QDir().mkpath(container));
                QFile old(SnapshotFile::path(container));
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("{}");
                old.close();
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
            file = u"Outbox/"_s + QDir(container + u"/Outbox"_s).entryList(QDir::Files).value(0);
        } else if (writer == u"parked"_s) {
            QVERIFY(ParkedSession::park(container, someonesSnapshot()));
            const QString inner = QDir(container + u"/Parked"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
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

    void serverDataFileIsPrivate()
    {
        QTemporaryDir root;
        const QString data = root.filePath(u"server.json"_s);
        ServerProcess server;
        QVERIFY2(server.launch({u"--data"_s, data}), qPrintable(server.errorText()));
        QVERIFY(!server.signIn(u"private@example.com"_s).isEmpty());
        QTRY_VERIFY(QFileInfo::exists(data));
        QCOMPARE(modeOf(data), mode_t(0600));
    }
};

QTEST_GUILESS_MAIN(PrivateFilesTest)
#include "privatefilestest.moc"
