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
// The fake object is registered under this path, and the signals name both the path and the
// interface, so the two constants must match what DesktopAppearance listens for.
const auto portalPath = u"/org/freedesktop/portal/desktop"_s;
const auto settingsInterface = u"org.freedesktop.portal.Settings"_s;
} // namespace

// A settings portal answering like xdg-desktop-portal 1.16: Read wraps the value in two variants.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // What Read answers for the colour scheme. Tests set it before start(); emitChange sends its
    // own value and leaves this one alone.
    uint colorScheme = 0;

public Q_SLOTS:
    // The slot's name is exported as the D-Bus method name, which is why it starts with a capital.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group == u"org.freedesktop.appearance" && key == u"color-scheme")
            return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
        // Other settings still get an answer in the same double wrapping, but with a string
        // inside.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }
};

// Runs DesktopAppearance against the fake portal over a real session bus. The app side uses the
// default session connection; the portal side has its own connection and thread. start() reads the
// current value, and later signals change it. The result is read from Theme::instance(), which the
// tests share, so init() resets it before each one.
class PortalAppearanceTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    QThread m_thread;
    // Has no parent, since an object with a parent cannot be moved to another thread. It is
    // therefore deleted by hand in cleanupTestCase.
    FakePortal* m_portal = nullptr;
    QString m_service;
    // Optional because a QDBusConnection cannot be made without a connection to name. It stays
    // empty when there is no session bus and the tests are skipped.
    std::optional<QDBusConnection> m_serviceBus;

    // Sends a change signal from the portal's connection. The value has one variant layer here,
    // where Read returns two.
    void emitChange(const QString& group, const QString& key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, u"SettingChanged"_s);
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        // Success means that the message was queued, not that it arrived, so callers have to wait
        // for the effect. A failure here leaves this helper only; the calling test goes on.
        QVERIFY(m_serviceBus->send(signal));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
        // A value inherited from the developer's shell would pin the appearance and hide what the
        // portal says.
        qunsetenv("VELNOR_APPEARANCE");
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // The portal answers on a connection and a thread of its own, as a separate process would.
        m_serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-portal"_s);
        QVERIFY(m_serviceBus->isConnected());
        // The process id keeps test runs on the same bus apart: process 4242 would own
        // org.velnor.test.Portal4242.
        m_service = u"org.velnor.test.Portal%1"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(m_serviceBus->registerService(m_service));
        m_portal = new FakePortal;
        // Calls to the portal are handled in the thread it lives in, so a Read can be answered
        // even while the test thread is blocked waiting for it.
        m_portal->moveToThread(&m_thread);
        m_thread.start();
        // Done once the thread is running, so that calls arriving from now on find an event loop.
        QVERIFY(m_serviceBus->registerObject(portalPath, m_portal, QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        // The order matters: first no new calls can reach the portal, then its thread stops, and
        // only then is the object deleted. The check covers a run that was skipped before the
        // connection was made.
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
        // Repeated before each test, because a failed check returns early and could leave the
        // variable set.
        qunsetenv("VELNOR_APPEARANCE");
    }

    // The portal is started on demand: when the app starts before it, the switches it sends
    // once it runs are followed all the same, and so are those of a portal that took its place.
    // First of all: as in the app, nothing has used the bus connection's name watching before.
    void followsAPortalThatStartsLaterOrIsReplaced()
    {
        // A name that nobody owns yet, unlike m_service, which is registered for the whole run.
        const QString late = m_service + u"Late"_s;
        DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), late);
        desktop.start();
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Light);

        // The same connection takes the second name, so emitChange counts as coming from this
        // portal too.
        QVERIFY(m_serviceBus->registerService(late));
        emitChange(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 1);
        // Polls while running the event loop, because the signal arrives some time after it is
        // sent.
        QTRY_COMPARE_WITH_TIMEOUT(Theme::instance()->appearance(), Theme::Appearance::Dark, 2000);
        emitChange(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 0);
        QTRY_COMPARE_WITH_TIMEOUT(Theme::instance()->appearance(), Theme::Appearance::Light, 2000);

        // Another portal process takes the name over.
        QVERIFY(m_serviceBus->unregisterService(late));
        // A connection of its own has a different unique name on the bus, so the signal is
        // accepted only if the change of owner was noticed.
        auto successor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"successor-portal"_s);
        QVERIFY(successor.isConnected());
        QVERIFY(successor.registerService(late));
        // Built by hand, because emitChange would send it from the first portal's connection.
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, u"SettingChanged"_s);
        signal << u"org.freedesktop.appearance"_s << u"color-scheme"_s << QVariant::fromValue(QDBusVariant(1u));
        QVERIFY(successor.send(signal));
        QTRY_COMPARE_WITH_TIMEOUT(Theme::instance()->appearance(), Theme::Appearance::Dark, 2000);
        successor.unregisterService(late);
        QDBusConnection::disconnectFromBus(u"successor-portal"_s);
    }

    void readsTheDoubleWrappedPreference()
    {
        m_portal->colorScheme = 1;
        DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), m_service);
        desktop.start();
        // Compared at once, without waiting: the first read has to be complete when start()
        // returns.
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
        // That nothing happens cannot be polled for, so the signal gets a fixed time to arrive.
        // Its value 0 would switch to Light if the key were ignored.
        QTest::qWait(100);
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Dark);
        // 2 differs from the starting value 0, yet it has to give Light as well.
        emitChange(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 2);
        QTRY_COMPARE(Theme::instance()->appearance(), Theme::Appearance::Light);
    }

    // The desktop switches back and forth, the first time at once after the start: every
    // switch is followed, run after run.
    void followsEverySwitchFromTheStart()
    {
        // Each run makes a new DesktopAppearance and starts from Light, so a switch lost just
        // after start() has five chances to show.
        for (int run = 0; run < 5; ++run) {
            m_portal->colorScheme = 0;
            Theme::instance()->setAppearance(Theme::Appearance::Light);
            DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), m_service);
            desktop.start();
            // The expected result alternates between Dark and Light at every step. Two equal
            // results in a row would pass even if the second signal were lost.
            for (const uint scheme : {1u, 0u, 1u, 2u, 1u, 0u}) {
                emitChange(u"org.freedesktop.appearance"_s, u"color-scheme"_s, scheme);
                const auto expected = scheme == 1 ? Theme::Appearance::Dark : Theme::Appearance::Light;
                QTRY_COMPARE_WITH_TIMEOUT(Theme::instance()->appearance(), expected, 2000);
            }
        }
    }

    // Only the portal's settings count: a program that does not own the portal's name cannot
    // switch the app.
    void ignoresTheSameSignalFromAnotherSender()
    {
        m_portal->colorScheme = 0;
        DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), m_service);
        desktop.start();
        // Connected to the same bus but without the portal's name. The signal itself has the same
        // path, interface and content as a real one.
        auto stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"stranger"_s);
        QVERIFY(stranger.isConnected());
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, u"SettingChanged"_s);
        signal << u"org.freedesktop.appearance"_s << u"color-scheme"_s << QVariant::fromValue(QDBusVariant(1u));
        QVERIFY(stranger.send(signal));
        QTest::qWait(200);
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Light);
        QDBusConnection::disconnectFromBus(u"stranger"_s);
    }

    void withoutAPortalTheAppearanceStaysLight()
    {
        DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), u"org.velnor.test.NoSuchPortal"_s);
        QElapsedTimer clock;
        // Started after the constructor, so that start() alone is measured.
        clock.start();
        desktop.start();
        QVERIFY2(clock.elapsed() < 2000, "a missing portal must not hold the start-up");
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Light);
    }

    void theEnvironmentOverrideWins()
    {
        // The portal says Light, so a Dark result can only come from the override.
        m_portal->colorScheme = 0;
        // Set before the object is made, so that it is in place whenever the variable is read.
        qputenv("VELNOR_APPEARANCE", "dark");
        DesktopAppearance desktop(Theme::instance(), QDBusConnection::sessionBus(), m_service);
        desktop.start();
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Dark);
        // Pinned: the desktop's switches are not followed.
        emitChange(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 2);
        // Gives the signal time to arrive; without the wait, the check would pass before it could
        // have any effect.
        QTest::qWait(100);
        QCOMPARE(Theme::instance()->appearance(), Theme::Appearance::Dark);
        qunsetenv("VELNOR_APPEARANCE");
    }
};

QTEST_MAIN(PortalAppearanceTest)
#include "portalappearancetest.moc"
