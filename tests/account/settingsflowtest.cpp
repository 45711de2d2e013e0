// test-labels: integration
#include "account/connectionscontroller.h"
#include "account/invitecontroller.h"
#include "account/settingscontroller.h"
#include "model/environment.h"
#include "onboardingfakes.h"
#include "platform/urlopener.h"
#include "store/storetesting.h"
#include "testlib/coro.h"
#include "testlib/fakenotificationservice.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;
using namespace OnboardingFakes;

// QTest::addColumn and QFETCH carry their values in a QVariant, so an enum used as a column type
// has to be a known metatype. The macro must stand outside any namespace, which is why the second
// type is written with its full name.
Q_DECLARE_METATYPE(InviteController::Outcome)
Q_DECLARE_METATYPE(OnboardingFakes::FakeCenter::Answer)

namespace {
// The moment for both this process (m_pin) and the server (setClock in initTestCase). It is 10:30
// in Paris, as summer time has not begun on 14 March.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);
} // namespace

// The settings sheet against a velnor-server of the test's own, as an owner: inviting an
// assistant, connecting, fetching from and disconnecting an account, the test notification, the
// permission request, and the reads of an opening sheet whose answers come after it closed.
class SettingsFlowTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    // Launched once and shared by the test functions, so what one of them leaves on the server may
    // still be there for the next. Tests that need an account take a new one from newOwner().
    ServerProcess m_server;
    int m_accounts = 0;
    // What the launcher was asked to open, in order. init() empties it, so a test or data row
    // counts its own pages alone.
    QList<QUrl> m_opened;

    // A signed-in owner of the test server, with the store the sheet works on.
    struct Owner
    {
        // The order of these members matters: store is built from effects.options(), so effects
        // must come first, and destruction runs backwards, taking the store down before the
        // effects and the container.
        Container container;
        Effects effects;
        Store store{effects.options()};
        Account account;

        // The server address, the token and the user are all in place before the phase becomes
        // Ready, so whatever reacts to that phase finds a complete sign-in.
        explicit Owner(ServerProcess& server, const QString& email)
        {
            AppGroup::setServerURL(server.baseUrl());
            account = signIn(server, email);
            container.setToken(account.token);
            store.setMe(account.me);
            store.setPhase(Store::Phase::Ready);
        }
    };

    std::unique_ptr<Owner> newOwner()
    {
        // The increment comes first, so the first owner is owner1 and m_accounts keeps naming the
        // current one afterwards. The pointer gives the store a fixed address, which the
        // controllers hold; tests declare the owner before them so that it outlives them.
        return std::make_unique<Owner>(m_server, u"owner%1@example.com"_s.arg(++m_accounts));
    }

    // Callers wrap this in QVERIFY: if the server did not take the fault, the ordinary answer
    // would come and the test would check the wrong case. The disconnect and sign-out tests also
    // count on a fault being used up by one request, as their second try succeeds without
    // clearFaults().
    bool arm(const QJsonObject& fault) { return m_server.injectFault(fault); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
        // Without the same clock on both sides, a time stamped by the server would not read as
        // "Synced now" here.
        QVERIFY(m_server.setClock(pinnedNow));
        // Nothing reaches a real browser: the URL is noted, and true reports it as opened.
        UrlOpener::shared()->setLauncher([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }

    // The opener is shared by the process and its launcher captures this, so it must let go of the
    // lambda before the test object is destroyed.
    void cleanupTestCase() { UrlOpener::shared()->setLauncher(nullptr); }

    void init()
    {
        // init() runs before each data row as well. A fault no request used up, like the 502 armed
        // for api/devices/test, would otherwise wait for a later test.
        QVERIFY(m_server.clearFaults());
        m_opened.clear();
    }

    void invite_assistantIsInTheStoreBeforeTheOutcome()
    {
        auto owner = newOwner();
        QVERIFY(owner->account.me.role == u"owner"_s);
        RecordingNetwork network;
        InviteController invite;
        invite.setStore(&owner->store);
        QSignalSpy assistantsChanged(&invite, &InviteController::assistantsChanged);
        // The blanks around both values are the point: the request must carry "Lou" and the bare
        // address, while the field and the result text keep what was typed.
        invite.setName(u" Lou\t"_s);
        invite.setEmail(u"  lou%1@example.com "_s.arg(m_accounts));
        // -1 means that resultChanged never came, 0 that it came before the new assistant was in
        // the store. The slot reads the store during the signal, so the 1 expected below proves
        // the order and not just the final state.
        qsizetype assistantsAtOutcome = -1;
        connect(&invite, &InviteController::resultChanged, this,
            [&] { assistantsAtOutcome = owner->store.assistants().size(); });

        invite.invite();
        // No event loop has run since invite(), so busy must be set within the call itself; that
        // is what bars a second press right after the first.
        QVERIFY(invite.busy());
        QVERIFY(!invite.canInvite());
        // The wait covers the invitation and the sync after it, hence more than the five seconds
        // QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(!invite.busy(), 15000);

        const auto sent = network.matching("POST", u"api/team"_s);
        QCOMPARE(sent.size(), 1);
        // Comparing the whole dump also catches a field too many, which looking up name and email
        // one by one would miss.
        QCOMPARE(sent[0].json().dump(),
            Json({{"name", "Lou"}, {"email", u"lou%1@example.com"_s.arg(m_accounts).toStdString()}}).dump());
        // The stand-in server sends no e-mail; the text keeps the name as typed.
        QCOMPARE(invite.result(),
            u" Lou\t is added and shows up as a list. The email couldn’t be sent yet: verify a sending domain in Resend."_s);
        QCOMPARE(assistantsAtOutcome, 1);
        const QList<Member> assistants = owner->store.assistants();
        QCOMPARE(assistants.size(), 1);
        QCOMPARE(assistants[0].name, u"Lou"_s);
        QCOMPARE(invite.assistants().size(), 1);
        QVERIFY(!assistantsChanged.isEmpty());
        // A success empties the address but not the name. With no "@" left the button is off
        // again, although the form is no longer busy and still has a name.
        QCOMPARE(invite.email(), QString());
        QCOMPARE(invite.name(), u" Lou\t"_s);
        QVERIFY(!invite.canInvite());
    }

    void invite_outcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<InviteController::Outcome>("outcome");
        using O = InviteController::Outcome;
        QTest::newRow("emailed") << 200 << QByteArray(R"({"emailed":true})") << O::Emailed;
        // An explicit false is what makes the outcome NotEmailed; a missing flag is read as true,
        // so an empty object ends like the row above.
        QTest::newRow("no flag counts as emailed") << 200 << QByteArray("{}") << O::Emailed;
        QTest::newRow("not emailed") << 200 << QByteArray(R"({"emailed":false})") << O::NotEmailed;
        QTest::newRow("refused") << 409 << QByteArray(R"({"error":"taken"})") << O::Failed;
        QTest::newRow("expired sign-in") << 401 << QByteArray("{}") << O::Failed;
        // Status 200 is not enough for a success: a body that is not JSON, such as the login page
        // of a public network, counts as a failure.
        QTest::newRow("not the reply") << 200 << QByteArray("<html>portal</html>") << O::Failed;
    }

    void invite_outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(InviteController::Outcome, outcome);
        auto owner = newOwner();
        QVERIFY(arm({{u"path"_s, u"api/team"_s}, {u"status"_s, status}, {u"body"_s, QString::fromUtf8(body)}}));
        RecordingNetwork network;
        InviteController invite;
        invite.setStore(&owner->store);
        invite.setEmail(u"zelvie@example.com"_s);

        // Waiting for the coroutine itself means that the request and any sync after it are over
        // on return, so the checks below need no QTRY.
        Coro::waitFor(invite.sendInvitation());

        // No name was set, so the form still has its initial "Zelvie". The wording for each
        // outcome is fixed in the rules test; here it matters which outcome was chosen.
        QCOMPARE(invite.result(), InviteController::resultText(outcome, u"Zelvie"_s));
        QVERIFY(!invite.busy());
        QCOMPARE(invite.name(), u"Zelvie"_s);
        // Only a success empties the address and syncs; a failure leaves everything for a retry.
        const bool failed = outcome == InviteController::Outcome::Failed;
        QCOMPARE(invite.email(), failed ? u"zelvie@example.com"_s : QString());
        // One comparison covers both directions: a failure must make no pull, and a success must
        // make at least one.
        QCOMPARE(network.pulls().isEmpty(), failed);
    }

    void connections_connectFetchDisconnect()
    {
        auto owner = newOwner();
        SettingsController settings;
        settings.setStore(&owner->store);
        ConnectionsController connections;
        connections.setStore(&owner->store);
        QVERIFY(!connections.showFetch());

        // Connecting opens the server's page; the account shows once the sheet reloads.
        connections.connectProvider(u"gmail"_s);
        // connectProvider() returns before the server has answered, so the page turns up later.
        // Exactly one may open for one press.
        QTRY_COMPARE(m_opened.size(), 1);
        const QUrl page = m_opened[0];
        QVERIFY2(
            page.toString().startsWith(m_server.baseUrl().toString() + u"connect/"_s), qPrintable(page.toString()));
        QCOMPARE(connections.connectError(), QString());
        // This request plays the browser's part in the connection. mid(1) drops the leading slash
        // of the path, as request() is given paths relative to the base address, like "connect/x"
        // for "/connect/x".
        QCOMPARE(m_server.request("GET", page.path().mid(1)).status, 200);
        // appeared() starts the reads of an opening sheet, the connections among them, and does
        // not wait for them. The page was visited outside the app, so nothing has told the store
        // about the new account before this.
        settings.appeared();
        QTRY_COMPARE(owner->store.connections().size(), 1);
        // A copy and not a reference, because the reloads below replace the store's list while
        // gmail.id is still needed for both disconnects.
        const Connection gmail = owner->store.connections().constFirst();
        QCOMPARE(gmail.provider, Origin::Provider::Gmail);
        QCOMPARE(gmail.account, owner->account.me.email);
        QVERIFY(connections.showMailPicker());
        QVERIFY(connections.showFetch());
        QCOMPARE(connections.rows().size(), 1);

        // Fetching now brings the starred e-mail in as a task.
        connections.fetchStarredNow();
        // A task with an origin came from a connected account, so one of them is enough proof. The
        // longer limit leaves time for the server's fetch and for the sync that brings the task
        // here.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(owner->store.tasks().cbegin(), owner->store.tasks().cend(),
                                     [](const TaskItem& task) { return task.origin.has_value(); }),
            15000);
        // The time of the fetch reaches the row through a reload of the connections. Both clocks
        // stand at the same pinned instant, so its age is zero and the text is "Synced now" on
        // however slow a machine.
        Coro::waitFor(owner->store.loadConnections());
        QCOMPARE(connections.rows().constFirst().toMap().value(u"synced"_s).toString(), u"Synced now"_s);

        // A failed disconnect still reloads, and the account stays; a good one removes it.
        RecordingNetwork network;
        // The method limits the fault to the DELETE. Without it the reload, a GET on the same
        // path, could receive the 500 instead.
        QVERIFY(arm({{u"path"_s, u"api/connections"_s}, {u"method"_s, u"DELETE"_s}, {u"status"_s, 500}}));
        Coro::waitFor(connections.removeConnection(gmail.id));
        // This request shows that the list was really read again. Without it, the unchanged size
        // below would also fit a disconnect that simply gave up.
        QCOMPARE(network.matching("GET", u"api/connections"_s).size(), 1);
        QCOMPARE(owner->store.connections().size(), 1);
        // The same removal as a press starts it, not waited for, hence the QTRY. The 500 has been
        // used up by now.
        connections.disconnectAccount(gmail.id);
        QTRY_VERIFY(owner->store.connections().isEmpty());
        QVERIFY(!connections.showMailPicker());
        QVERIFY(!connections.showFetch());
    }

    void connect_answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("opens");
        QTest::newRow("not set up") << 503 << u"{}"_s << u"This connection isn’t set up on the server yet."_s << false;
        QTest::newRow("server error") << 500 << u"{}"_s << u"Server error (500)."_s << false;
        QTest::newRow("expired sign-in") << 401 << u"{}"_s << u"Your session expired. Sign in again."_s << false;
        QTest::newRow("https page") << 200 << uR"({"url":"https://accounts.example.com/o/consent?x=1"})"_s << QString()
                                    << true;
        // A 200 reply whose address may not be opened is reported as server error 0, in this row
        // and the three after it, and nothing is opened.
        QTest::newRow("not a URL") << 200 << uR"({"url":"http://[bad"})"_s << u"Server error (0)."_s << false;
        // Written with escapes because the text holds a closing parenthesis followed by a quote,
        // which would end a raw string too early.
        QTest::newRow("script") << 200 << u"{\"url\":\"javascript:alert(1)\"}"_s << u"Server error (0)."_s << false;
        QTest::newRow("local file") << 200 << uR"({"url":"file:///etc/passwd"})"_s << u"Server error (0)."_s << false;
        QTest::newRow("plain http elsewhere")
            << 200 << uR"({"url":"http://example.com/connect/x"})"_s << u"Server error (0)."_s << false;
    }

    void connect_answers()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, error);
        QFETCH(bool, opens);
        auto owner = newOwner();
        ConnectionsController connections;
        connections.setStore(&owner->store);
        QVERIFY(arm({{u"path"_s, u"api/connections/start"_s}, {u"status"_s, status}, {u"body"_s, body}}));

        Coro::waitFor(connections.startConnection(Origin::Provider::Slack));

        QCOMPARE(connections.connectError(), error);
        QCOMPARE(connections.footer(), ConnectionsController::footer(error));
        // startConnection() has finished, so a count of 0 is final here and not merely early.
        QCOMPARE(m_opened.size(), opens ? 1 : 0);

        // The next press clears the error at once, before its answer.
        QVERIFY(arm({{u"path"_s, u"api/connections/start"_s}, {u"status"_s, 503}, {u"delayMs"_s, 200}}));
        // The check after this line runs before any event loop, so the old error must go within
        // the call. The delayed 503 then brings an error back, which proves that the new answer is
        // shown even in the row that began with none.
        connections.connectProvider(u"slack"_s);
        QCOMPARE(connections.connectError(), QString());
        QTRY_COMPARE(connections.connectError(), u"This connection isn’t set up on the server yet."_s);
    }

    // "Sync now" shows that it runs and, when the server cannot be reached, that it failed. The
    // failure holds until a later sync succeeds, whoever started it (the poll, say), and the
    // syncs nobody asked for here never show "Syncing…".
    void syncNow_footerFollowsTheLastSync()
    {
        auto owner = newOwner();
        SettingsController settings;
        settings.setStore(&owner->store);
        QCOMPARE(settings.syncFooter(), QString());
        // The 503 makes the store go offline; the delay leaves the sync running long enough for
        // its "Syncing…" state to be seen.
        QVERIFY(arm({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"status"_s, 503}, {u"delayMs"_s, 300}}));
        QSignalSpy footer(&settings, &SettingsController::syncFooterChanged);

        settings.syncNow();
        QVERIFY(settings.syncing());
        QCOMPARE(settings.syncFooter(), u"Syncing…"_s);
        QTRY_VERIFY(!settings.syncing());
        QVERIFY(!owner->store.online());
        // The full text is kept because the later check asks for exactly the same footer while
        // another sync runs; just its beginning is fixed here.
        const QString failed = settings.syncFooter();
        QVERIFY(failed.startsWith(u"Couldn’t reach the server."_s));
        // One change into "Syncing…" and one into the failure. More are allowed, as a repeated
        // signal does no harm.
        QVERIFY(footer.count() >= 2);

        // The poll's sync, while the server answers slowly: the failure stays while it runs and
        // goes with its success, the sheet still open.
        QVERIFY(m_server.clearFaults());
        // No status is given, so the server's ordinary answer comes, only later.
        QVERIFY(arm({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"delayMs"_s, 300}}));
        footer.clear();
        // Started on the store and not through the controller, as the poll would do it. The store
        // is syncing as soon as the call returns, yet the footer must not move.
        auto polling = owner->store.sync();
        QVERIFY(owner->store.isSyncing());
        QCOMPARE(settings.syncFooter(), failed);
        Coro::waitFor(std::move(polling));
        QVERIFY(owner->store.online());
        QCOMPARE(settings.syncStatusText(), u"Online"_s);
        QCOMPARE(settings.syncFooter(), QString());
        QVERIFY(!footer.isEmpty());

        // "Syncing…" lasts as long as the sync asked for, and no later sync brings it back.
        QVERIFY(m_server.clearFaults());
        // The footer is read right after the call, before an answer can be handled, so this sync
        // needs no delay to be caught running.
        settings.syncNow();
        QCOMPARE(settings.syncFooter(), u"Syncing…"_s);
        QTRY_VERIFY(!settings.syncing());
        QCOMPARE(settings.syncFooter(), QString());
        QVERIFY(arm({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"delayMs"_s, 300}}));
        // The same foreign sync as before, now with no earlier failure: the footer must stay empty
        // both while it runs and after it.
        auto again = owner->store.sync();
        QVERIFY(owner->store.isSyncing());
        QCOMPARE(settings.syncFooter(), QString());
        Coro::waitFor(std::move(again));
        QCOMPARE(settings.syncFooter(), QString());
    }

    // The sign-out row says how many changes wait, following the queue.
    void signOut_footerCountsTheWaitingChanges()
    {
        auto owner = newOwner();
        SettingsController settings;
        settings.setStore(&owner->store);
        QSignalSpy changed(&settings, &SettingsController::queueChanged);
        QCOMPARE(settings.signOutFooter(), QString());
        // The change is queued within the call, and no event loop runs before the explicit sync
        // below, so the counts cannot be lowered by a sync in between.
        owner->store.addTask(u"One"_s);
        QCOMPARE(settings.signOutFooter(),
            u"1 change hasn’t reached the server yet. It’s kept for your next sign-in on this computer."_s);
        owner->store.addTask(u"Two"_s);
        owner->store.addTask(u"Three"_s);
        QVERIFY(settings.signOutFooter().startsWith(u"3 changes haven’t reached the server yet."_s));
        // One signal for each of the three tasks, which is how the row keeps up with the queue.
        QCOMPARE(changed.count(), 3);
        // While the disk does not take them, a sign-out could not keep them on it: no promise.
        owner->store.setSaveProblem(Store::SaveProblem::DiskFull);
        // The sign-out text depends on the save problem as well as on the queue, so a new problem
        // is announced by the same signal although the number of changes stays at 3.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(settings.signOutFooter(),
            u"3 changes haven’t reached the server yet and can’t be saved on this computer for now. Velnor keeps "
            u"them while it’s open, and saves them for your next sign-in as soon as it can."_s);
        owner->store.setSaveProblem(Store::SaveProblem::None);
        QVERIFY(settings.signOutFooter().endsWith(u"They’re kept for your next sign-in on this computer."_s));
        Coro::waitFor(owner->store.sync());
        QCOMPARE(settings.signOutFooter(), QString());
    }

    // Linux has no push token, so a test push could never arrive: the test notification is shown
    // through the desktop's notification service, and what happened replaces the footer.
    void testNotification_resultReplacesTheFooter_data()
    {
        QTest::addColumn<bool>("center");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("footer");
        const QString failed = u"Couldn’t show a notification: no notification service is running."_s;
        QTest::newRow("shown") << true << true << u"Test notification sent."_s;
        // This row has a centre but nobody on the bus to answer it; in the next one the controller
        // has no centre at all. The user reads the same sentence for both.
        QTest::newRow("no notification service") << true << false << failed;
        QTest::newRow("no notification centre") << false << false << failed;
    }

    void testNotification_resultReplacesTheFooter()
    {
        QFETCH(bool, center);
        QFETCH(bool, service);
        QFETCH(QString, footer);
        auto owner = newOwner();
        auto log = std::make_shared<Log>();
        auto push = std::make_shared<FakePush>(log);
        std::unique_ptr<FakeNotificationDesktop> desktop;
        // The fake service must be running before the button is pressed, and the pointer keeps it
        // alive until its calls are read at the end.
        if (service) {
            desktop = std::make_unique<FakeNotificationDesktop>();
            QVERIFY(desktop->isRunning());
        }
        // Declared before the centre so that the directory is removed after it. The centre's file
        // thus stays out of the user's own data.
        QTemporaryDir dir;
        NotificationCenter notifications(dir.filePath(u"Notifications.json"_s));
        SettingsController settings;
        settings.setStore(&owner->store);
        settings.setNotificationAccess({center ? &notifications : nullptr, push});
        QSignalSpy results(&settings, &SettingsController::testResultChanged);
        // Read before the press, to compare with while the answer is still out.
        const QString usual = settings.notificationsFooter();
        // The server's test push is not what answers.
        QVERIFY(arm({{u"path"_s, u"api/devices/test"_s}, {u"status"_s, 502}}));

        settings.startTestNotification();
        // With a centre the answer comes later even when no service runs, so testing() must hold
        // at this point. Without one the failure may be known at once, so nothing is claimed about
        // the time between.
        if (center) {
            // The service answers later: a second press meanwhile starts nothing.
            QVERIFY(settings.testing());
            settings.startTestNotification();
            QCOMPARE(settings.notificationsFooter(), usual);
        }
        QTRY_VERIFY(!settings.testing());
        QCOMPARE(settings.notificationsFooter(), footer);
        // One result for two presses, and the log below holds a single "push": the second press
        // neither showed a notification nor registered again.
        QCOMPARE(results.size(), 1);
        // The registration was started again, without being waited for.
        QTRY_COMPARE(log->entries, QStringList{u"push"_s});
        if (desktop) {
            const QList<NotifyCall> calls = desktop->service().calls();
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls.constFirst().summary, u"Velnor"_s);
            QCOMPARE(calls.constFirst().body, u"This is a test notification."_s);
        }
    }

    void allowNotifications_asksThenReadsTheStatus_data()
    {
        QTest::addColumn<FakeCenter::Answer>("answer");
        QTest::addColumn<NotificationAccess::Status>("after");
        QTest::addColumn<bool>("registers");
        QTest::newRow("granted") << FakeCenter::Answer::Grant << NotificationAccess::Status::Authorized << true;
        QTest::newRow("refused") << FakeCenter::Answer::Refuse << NotificationAccess::Status::Denied << false;
        // A request that fails leaves the status undecided, so it must not lead to a registration
        // either.
        QTest::newRow("failed") << FakeCenter::Answer::Fail << NotificationAccess::Status::NotDetermined << false;
    }

    void allowNotifications_asksThenReadsTheStatus()
    {
        QFETCH(FakeCenter::Answer, answer);
        QFETCH(NotificationAccess::Status, after);
        QFETCH(bool, registers);
        QTemporaryDir dir;
        auto log = std::make_shared<Log>();
        FakeCenter center(dir.filePath(u"n.json"_s), log);
        auto push = std::make_shared<FakePush>(log);
        SettingsController settings;
        settings.setNotificationAccess({&center, push});
        // Set before appeared(), which reads it. The Allow row is the starting point, as it is the
        // one that offers the request.
        center.status = NotificationAccess::Status::NotDetermined;
        settings.appeared();
        QTRY_COMPARE(settings.notificationRow(), SettingsController::NotificationRow::Allow);

        // Both are set before the request, because the controller reads the status again once the
        // answer is in. The row must follow that second reading.
        center.answer = answer;
        center.status = after;
        Coro::waitFor(settings.requestNotifications());

        // A list with one element: the permission was asked for once, with the three flags joined
        // into a single number.
        QCOMPARE(center.options,
            QList<int>{NotificationCenter::Badge | NotificationCenter::Sound | NotificationCenter::Alert});
        QCOMPARE(settings.notificationStatus(), after);
        // The registration is not part of what was waited for. In the rows where none may happen
        // there is no event to wait for, so a short pause gives a wrong one time to appear.
        QTest::qWait(20);
        QCOMPARE(log->entries.contains(u"push"_s), registers);
    }

    void openingReads_lateAnswersChangeNothing()
    {
        auto owner = newOwner();
        // The server knows nothing of this connection, and the new owner has none there. Applying
        // the server's answer would therefore empty the list, which makes a late write visible.
        Connection slack;
        slack.id = u"c-kept"_s;
        slack.provider = Origin::Provider::Slack;
        slack.account = u"Kept"_s;
        const QList<Connection> kept{slack};
        QTemporaryDir dir;
        FakeCenter center(dir.filePath(u"n.json"_s), std::make_shared<Log>());
        center.status = NotificationAccess::Status::Authorized;
        // A closed gate holds the status read back until open() is called, so the test decides
        // when that answer comes.
        center.statusGate.closed = true;

        // The sheet closes while both reads are under way.
        RecordingNetwork network;
        owner->store.setConnections(kept);
        QVERIFY(arm({{u"path"_s, u"api/connections"_s}, {u"method"_s, u"GET"_s}, {u"delayMs"_s, 300}}));
        auto settings = std::make_unique<SettingsController>();
        settings->setStore(&owner->store);
        settings->setNotificationAccess({&center, nullptr});
        settings->appeared();
        // The controller goes while both reads are waiting; when they resume, it no longer exists
        // and they must not touch it or write to the store.
        settings.reset();
        center.statusGate.open();
        // Without waiting for the request to finish, the comparison below would pass simply
        // because no answer had come yet.
        QTRY_VERIFY(!network.matching("GET", u"api/connections"_s).isEmpty()
            && network.matching("GET", u"api/connections"_s).constFirst().finished);
        // Gives the code that follows the finished request a moment to run, in case it would still
        // write.
        QTest::qWait(50);
        QCOMPARE(owner->store.connections(), kept);

        // An open sheet takes both answers.
        SettingsController open;
        open.setStore(&owner->store);
        open.setNotificationAccess({&center, nullptr});
        // The counterpart to the closed sheet: the same store and centre now take the answers, so
        // the unchanged list above was not due to reads that never write.
        open.appeared();
        QTRY_VERIFY(owner->store.connections().isEmpty());
        QTRY_COMPARE(open.notificationRow(), SettingsController::NotificationRow::On);
    }

    void syncAndSignOut()
    {
        auto owner = newOwner();
        SettingsController settings;
        settings.setStore(&owner->store);
        QCOMPARE(settings.syncStatusText(), u"Online"_s);

        // Used up by the first sync; the second syncNow() gets an ordinary answer and brings the
        // status back to "Online".
        QVERIFY(arm({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"status"_s, 500}}));
        settings.syncNow();
        QTRY_COMPARE(settings.syncStatusText(), u"Offline"_s);
        settings.syncNow();
        QTRY_COMPARE(settings.syncStatusText(), u"Online"_s);
        QVERIFY(owner->store.lastSyncedAt());

        QSignalSpy dismissed(&settings, &SettingsController::dismissRequested);
        settings.signOut();
        // The phase, the user and the request to close the sheet change within signOut() itself.
        // The token leaves the container later, hence the QTRY at the end.
        QCOMPARE(owner->store.phase(), Store::Phase::SignedOut);
        QVERIFY(!owner->store.me());
        QCOMPARE(dismissed.size(), 1);
        QTRY_VERIFY(!owner->container.token());
    }
};

// Runs the tests with a QCoreApplication, whose event loop serves the network and the waits
// without any display. The moc file is included because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(SettingsFlowTest)
#include "settingsflowtest.moc"
