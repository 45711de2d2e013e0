// test-labels: dbus
#include "platform/desktopnotice.h"

#include "testlib/servicethread.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QMutex>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Filled by position from the braces in Notify, so the members must keep the order of that list.
// Two neighbouring strings swapped here would still compile and only mix up the values.
struct Notice
{
    QString appName;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

// A notification service of its own name, on its own thread and connection, as another program.
class FakeNotices : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Called from the test's thread while Notify may run on the service's, so it returns a copy
    // made under the lock instead of a reference.
    QList<Notice> notices()
    {
        QMutexLocker lock(&m_mutex);
        return m_notices;
    }

public Q_SLOTS:
    // The slot's name and parameter types are what D-Bus matches a call against (susssasa{sv}i),
    // so a changed type would make the call miss this slot.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        Q_UNUSED(replacesId);
        QMutexLocker lock(&m_mutex);
        m_notices.append({appName, appIcon, summary, body, actions, hints, expireTimeout});
        // The count after appending serves as the id: the first notice gets 1, so 0 is never
        // handed out.
        return uint(m_notices.size());
    }

private:
    QMutex m_mutex;
    QList<Notice> m_notices;
};

} // namespace

// The one-off desktop message of "Add a Task": what reaches the notification service, and a
// quick "no" when there is none.
class DesktopNoticeTest : public QObject
{
    Q_OBJECT

    QString m_name;
    std::unique_ptr<ServiceThread<FakeNotices>> m_notices;
    // Borrowed from m_notices, so it dangles once cleanupTestCase has reset the owner.
    FakeNotices* m_service = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: run through the test command");
        // The process id in the name keeps test runs that share a bus from claiming the same name.
        m_name = u"org.velnor.test.Notices%1"_s.arg(QCoreApplication::applicationPid());
        m_notices = std::make_unique<ServiceThread<FakeNotices>>(
            u"fake-notices"_s, m_name, u"/org/freedesktop/Notifications"_s);
        QVERIFY(m_notices->isRunning());
        m_service = &m_notices->service();
    }

    void cleanupTestCase() { m_notices.reset(); }

    void shows()
    {
        QVERIFY(DesktopNotice::show(u"Add a Task"_s, u"Added “Buy milk”."_s, QDBusConnection::sessionBus(), m_name));
        // Read without waiting: the call has to have reached the service by the time show()
        // returns.
        const QList<Notice> notices = m_service->notices();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().appName, u"Velnor"_s);
        QCOMPARE(notices.first().appIcon, u"velnor"_s);
        QCOMPARE(notices.first().summary, u"Add a Task"_s);
        QCOMPARE(notices.first().body, u"Added “Buy milk”."_s);
        QVERIFY(notices.first().actions.isEmpty());
        QCOMPARE(notices.first().hints.value(u"desktop-entry"_s).toString(), u"velnor"_s);
        QCOMPARE(notices.first().expireTimeout, -1);
    }

    void noServiceAnswersAtOnce()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!DesktopNotice::show(u"Add a Task"_s, u"text"_s, QDBusConnection::sessionBus(), m_name + u".none"_s));
        // Far below the 25 seconds a D-Bus call waits by default, so an attempt that sits out the
        // timeout fails here.
        QVERIFY(clock.elapsed() < 5000);
        // No connection was ever opened under this name, which gives a disconnected bus object:
        // the other way to have no service.
        QVERIFY(!DesktopNotice::show(u"Add a Task"_s, u"text"_s, QDBusConnection(u"no bus"_s), m_name));
    }
};

QTEST_GUILESS_MAIN(DesktopNoticeTest)
#include "desktopnoticetest.moc"
