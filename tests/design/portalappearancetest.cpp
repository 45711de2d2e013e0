// test-labels: dbus
#include "design/desktopappearance.h"
#include "model/environment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
const auto portalPath = u"/org/freedesktop/portal/desktop"_s;
const auto settingsInterface = u"org.freedesktop.portal.Settings"_s;
} // namespace

// A settings portal answering like xdg-desktop-portal 1.16: Read wraps the value in two variants.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint colorScheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group == u"org.freedesktop.appearance" && key == u"color-scheme")
            return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }
};

class PortalAppearanceTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    QThread m_thread;
    FakePortal* m_portal = nullptr;
    QString m_service;
    std::optional<QDBusConnection> m_serviceBus;

    void emitChange(const QString& group, const QString& key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, u"SettingChanged"_s);
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(m_serviceBus->send(signal));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
        qunsetenv("VELNOR_APPEARANCE");
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // The portal answers on a connection and a thread of its own, as a separate process would.
        m_serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-portal"_s);
        QVERIFY(m_serviceBus->isConnected());
        m_service = u"org.velnor.test.Portal%1"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(m_serviceBus->registerService(m_service));
        m_portal = new FakePortal;
        m_portal->moveToThread(&m_thread);
        m_thread.start();
        QVERIFY(m_serviceBus->registerObject(portalPath, m_portal, QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        if (m_serviceBus) {
            m_serviceBus->unregisterObject(portalPath);
            QDBusConnection::disconnectFromBus(u"fake-portal"_s);
        }
        m_thread.quit();
        m_thread.wait();
        delete m_portal;
    }

    void init()
    {
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        qunsetenv("VELNOR_APPEARANCE");
    }

    void readsTheDoubleWrappedPreference()
    {
        m_portal->colorScheme = 1;
        DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), m_service);
        desktop.start();
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Dark);
    }

    void followsLaterSwitches()
    {
        m_portal->colorScheme = 0;
        DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), m_service);
        desktop.start();
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Light);

        emitChange(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 1);
        QTRY_COMPARE(Theme::instance()->appearance(), Theme::Appearance::Dark);
        // Another setting of the same group changes nothing.
        emitChange(u"org.freedesktop.appearance"_s, u"accent-color"_s, 0);
        QTest::qWait(100);
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Dark);
        emitChange(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 2);
        QTRY_COMPARE(Theme::instance()->appearance(), Theme::Appearance::Light);
    }

    void withoutAPortalTheAppearanceStaysLight()
    {
        DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), u"org.velnor.test.NoSuchPortal"_s);
        QElapsedTimer clock;
        clock.start();
        desktop.start();
        QVERIFY2(clock.elapsed() < 2000, "a missing portal must not hold the start-up");
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Light);
    }

    void theEnvironmentOverrideWins()
    {
        m_portal->colorScheme = 0;
        qputenv("VELNOR_APPEARANCE", "dark");
        DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), m_service);
        desktop.start();
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Dark);
        // Pinned: the desktop's switches are not followed.
        emitChange(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 2);
        QTest::qWait(100);
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Dark);
        qunsetenv("VELNOR_APPEARANCE");
    }
};

QTEST_MAIN(PortalAppearanceTest)
#include "portalappearancetest.moc"
