// test-labels: integration
#include "app/velnorapp.h"

#include "model/environment.h"
#include "navigation/router.h"
#include "platform/notificationcenter.h"
#include "platform/notificationresponder.h"
#include "store/reminderscheduler.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// Records the store's phase at the moment push registration is asked for.
class PhaseRecordingPush : public PushRegistrar
{
public:
    // The store is borrowed and has to outlive this object, which reads its phase at each
    // registration.
    explicit PhaseRecordingPush(Store* store)
        : m_store(store)
    { }
    QList<Store::Phase> phases;
    // Nothing is awaited in the body, so the phase recorded is the one that holds when the
    // registration runs.
    QCoro::Task<> registerForPushIfAuthorized() override
    {
        phases.append(m_store->phase());
        co_return;
    }

private:
    Store* m_store;
};

// Tells an absent key, given as nullopt, from one stored with an empty text; the tests need this
// to see that an action was removed and not just blanked.
std::optional<QString> storedPendingAction()
{
    const QVariant value = AppGroup::sharedSettings()->value(u"pendingAction"_s);
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

class VelnorAppTest : public QObject
{
    Q_OBJECT

private:
    // Fixed for all the tests. Paris is one hour ahead of UTC on this date, so 09:30 UTC is 10:30
    // local time.
    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    ServerProcess m_server;
    int m_accounts = 0;
    std::unique_ptr<Container> m_container;
    Effects m_effects;

    // A store signed in to a new account of the test server, after its first sync.
    std::unique_ptr<Store> signedInStore()
    {
        // The counter goes up before each use, so the first account is number 1 and no two calls
        // share one: tasks and sync state on the server do not pass from test to test.
        const Account account = signIn(m_server, u"app%1@example.com"_s.arg(++m_accounts));
        // An empty token means the sign-in failed; the null store then fails the caller's QVERIFY.
        if (account.token.isEmpty())
            return nullptr;
        auto store = std::make_unique<Store>(m_effects.options());
        // Blocks until the sign-in is through, so a network recorder made afterwards does not see
        // its requests.
        Coro::waitFor(store->didSignIn(account.token, account.me));
        return store;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A failure here makes Qt Test skip the test functions, none of which has to check the
        // server again.
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    void init()
    {
        // Each test gets a container of its own, and the server's address is set after it is made.
        m_container = std::make_unique<Container>();
        AppGroup::setServerURL(m_server.baseUrl());
    }

    void cleanup() { m_container.reset(); }

    // Before any window: the responder is installed and the reminder category registered.
    void initRegistersReminderCategory()
    {
        // No bus connection goes by this name, so the centre works without the desktop's
        // notification service and keeps its file in the test's directory.
        NotificationCenter center(m_container->dir.filePath(u"Notifications.json"_s), QDBusConnection(u"none"_s));
        ReminderScheduler reminders(&center);
        Store store(m_effects.options());
        Router router(nullptr);
        // The services hold plain pointers to the objects above. The app is declared after them
        // and is therefore destroyed first, while they still exist.
        VelnorApp::Services services;
        services.store = &store;
        services.router = &router;
        services.notifications = &center;
        services.reminders = &reminders;
        services.responder = std::make_shared<NotificationResponder>();
        VelnorApp app(std::move(services));

        // `startUp` has not been called: constructing the app must be enough to register the
        // category.
        const QList<NotificationCenter::Category> categories = center.notificationCategories();
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories.first().identifier, u"TASK_REMINDER"_s);
        QStringList actions;
        for (const auto& action : categories.first().actions)
            actions.append(action.identifier);
        // The order of the actions is compared too, not only their presence.
        QCOMPARE(actions, (QStringList{u"DONE"_s, u"SNOOZE_15"_s, u"SNOOZE_HOUR"_s, u"SNOOZE_TOMORROW"_s}));
    }

    // The start-up task starts the store, then asks for push registration once it has started.
    void startUpRegistersPushAfterStart()
    {
        Store store(m_effects.options());
        Router router(nullptr);
        // Kept as a shared pointer here as well, so the recorded phases can still be read once the
        // services have been moved into the app.
        auto push = std::make_shared<PhaseRecordingPush>(&store);
        VelnorApp::Services services;
        services.store = &store;
        services.router = &router;
        services.push = push;
        VelnorApp app(std::move(services));

        Coro::waitFor(app.startUp());
        QCOMPARE(store.phase(), Store::Phase::SignedOut);
        // Still empty when `startUp` has finished: the registration comes in a later turn of the
        // event loop, which the next line waits for. The phase it records is the one the start
        // ended in.
        QVERIFY(push->phases.isEmpty());
        QTRY_COMPARE(push->phases, QList<Store::Phase>{Store::Phase::SignedOut});
    }

    void becomingActive_data()
    {
        // An empty `pending` stores no action at all, and an empty `pendingAfter` means that the
        // key must be gone. The last column tells whether a sync and a reload of the accounts are
        // expected.
        QTest::addColumn<Qt::ApplicationState>("state");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<QString>("pendingAfter");
        QTest::addColumn<bool>("refresh");

        const auto active = Qt::ApplicationActive;
        QTest::newRow("active, voice, signed out")
            << active << u"voice"_s << false << true << false << QString() << false;
        QTest::newRow("active, newTask, signed out")
            << active << u"newTask"_s << false << false << true << QString() << false;
        QTest::newRow("active, nothing pending, signed in")
            << active << QString() << true << false << false << QString() << true;
        QTest::newRow("active, voice, signed in") << active << u"voice"_s << true << true << false << QString() << true;
        // The value is matched with its case, so "Voice" is not "voice": it triggers nothing and
        // stays stored.
        QTest::newRow("active, unknown value stays")
            << active << u"Voice"_s << false << false << false << u"Voice"_s << false;
        // Only the active state uses up the action; in the other states it waits, even with a user
        // signed in.
        QTest::newRow("inactive keeps the action")
            << Qt::ApplicationInactive << u"voice"_s << true << false << false << u"voice"_s << false;
        QTest::newRow("hidden") << Qt::ApplicationHidden << u"newTask"_s << true << false << false << u"newTask"_s
                                << false;
        QTest::newRow("suspended") << Qt::ApplicationSuspended << QString() << true << false << false << QString()
                                   << false;
    }

    void becomingActive()
    {
        QFETCH(Qt::ApplicationState, state);
        QFETCH(QString, pending);
        QFETCH(bool, signedIn);
        QFETCH(bool, voice);
        QFETCH(bool, focus);
        QFETCH(QString, pendingAfter);
        QFETCH(bool, refresh);

        std::unique_ptr<Store> store = signedIn ? signedInStore() : std::make_unique<Store>(m_effects.options());
        QVERIFY(store);
        if (!signedIn)
            store->setPhase(Store::Phase::SignedOut);
        if (!pending.isEmpty())
            AppGroup::sharedSettings()->setValue(u"pendingAction"_s, pending);
        // The opposite of what the new state gives, so the write shows.
        store->setInForeground(state != Qt::ApplicationActive);

        Router router(nullptr);
        VelnorApp::Services services;
        services.store = store.get();
        services.router = &router;
        VelnorApp app(std::move(services));

        // Made after the sign-in and its first sync and just before the change of state, so what
        // it records comes from that change.
        RecordingNetwork network;
        // The accounts are reloaded only once the sync has ended.
        qsizetype connectionsWhenSyncEnded = -1;
        // Counts the accounts' requests at the moment the sync is over. With the right order that
        // is 0; a reload sent during the sync would make it 1.
        connect(store.get(), &Store::syncTaskChanged, this, [&] {
            if (!store->isSyncing())
                connectionsWhenSyncEnded = network.matching("GET", u"api/connections"_s).size();
        });

        app.applicationStateChanged(state);

        // These are read without waiting, so the foreground flag and the pending action have to be
        // dealt with inside the call itself.
        QCOMPARE(store->inForeground(), state == Qt::ApplicationActive);
        QCOMPARE(router.showVoice(), voice);
        QCOMPARE(router.focusNewTask(), focus);
        QVERIFY(!router.pasteIntoNewTask());
        QCOMPARE(storedPendingAction(), pendingAfter.isEmpty() ? std::nullopt : std::optional(pendingAfter));

        if (refresh) {
            // The emptiness test comes first, since `first()` must not be called on an empty list.
            // Waiting for the reply to finish also keeps the request from being cut off by the end
            // of the test.
            QTRY_VERIFY(!network.matching("GET", u"api/connections"_s).isEmpty()
                && network.matching("GET", u"api/connections"_s).first().finished);
            QVERIFY(!network.pulls().isEmpty());
            QCOMPARE(connectionsWhenSyncEnded, 0);
            // Exact equality is possible only because the clock is pinned.
            QCOMPARE(store->lastSyncedAt(), std::optional(Environment::now()));
        } else {
            // Gives an unwanted request 100 ms to show up before the count is taken.
            QTest::qWait(100);
            QCOMPARE(network.exchanges.size(), 0);
        }
    }

    // A task added from outside the window ("velnor --add-task") is pulled at once when a user is
    // signed in; signed out there is nothing to pull.
    void syncNow_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }

    void syncNow()
    {
        QFETCH(bool, signedIn);
        std::unique_ptr<Store> store = signedIn ? signedInStore() : std::make_unique<Store>(m_effects.options());
        QVERIFY(store);
        if (!signedIn)
            store->setPhase(Store::Phase::SignedOut);
        // Only the store is set here: `syncNow` has to work without a router or the other
        // services.
        VelnorApp::Services services;
        services.store = store.get();
        VelnorApp app(std::move(services));
        RecordingNetwork network;

        app.syncNow();
        if (signedIn) {
            QTRY_VERIFY(!network.pulls().isEmpty());
            // Lets the sync run out before the store is destroyed at the end of the test.
            QTRY_VERIFY(!store->isSyncing());
        } else {
            QTest::qWait(100);
            QCOMPARE(network.exchanges.size(), 0);
        }
    }
};

QTEST_MAIN(VelnorAppTest)
#include "velnorapptest.moc"
