// test-labels: integration
//
// What a sign-out keeps of the user's work, whatever its cause (the user asked, offline or not, or
// the server ended the session): the waiting captures, each for the user it was made for, and the
// unsent queue, which comes back when the same user signs in again and never reaches anyone else.
#include "model/environment.h"
#include "store/parkedsession.h"
#include "store/testpoints.h"
#include "storetesting.h"
#include "testlib/coro.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);

AppGroup::PendingCapture capture(const QString& text, const std::optional<QString>& userId)
{
    AppGroup::PendingCapture result;
    result.text = text;
    result.source = u"shortcut"_s;
    result.userId = userId;
    return result;
}

// Sorted because a QHash has no fixed order. Equal titles are all kept, so a task sent to the
// server twice shows up in a comparison.
QStringList titles(const QHash<QString, TaskItem>& tasks)
{
    QStringList result;
    for (const TaskItem& task : tasks)
        result.append(task.title);
    result.sort();
    return result;
}

} // namespace

// One server process serves the whole class. Each test signs in accounts of its own and uses its
// own Container, so tasks an earlier test left on the server don't matter. Injected faults are
// shared, which is why cleanup() clears them.
class SignOutTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    ServerProcess m_server;
    int m_accounts = 0;

    Account newAccount() { return signIn(m_server, u"signout%1@example.com"_s.arg(++m_accounts)); }
    // The same user again, with a new token, as after signing in once more.
    Account again(const Account& account) { return signIn(m_server, account.me.email); }

    // The server refuses the token at the next push.
    void refuseSession(Store& store)
    {
        // The fault matches only the push, so the store needs something unsent; both callers add a
        // task first. The refusal is injected, and the token itself still works for direct
        // requests to the server.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"status"_s, 401}}));
        Coro::waitFor(store.sync());
        QCOMPARE(store.phase(), Store::Phase::SignedOut);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps the standard locations apart from the real data of the user who runs the tests, so
        // it has to come before any of those paths is looked up.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    void cleanup() { m_server.clearFaults(); }

    void queueAfterSignOut_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the user signs out with edits unsent") << u"user"_s << true;
        QTest::newRow("push refused with 401") << u"push"_s << true;
        QTest::newRow("pull refused with 401") << u"pull"_s << true;
        QTest::newRow("start-up user fetch refused with 401") << u"start-up"_s << true;
    }

    void queueAfterSignOut()
    {
        QFETCH(QString, cause);
        QFETCH(bool, kept);
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        Effects effects;
        auto store = std::make_unique<Store>(effects.options());
        QVERIFY(Coro::waitFor(store->didSignIn(account.token, account.me)));
        const QString first = store->addTask(u"Call the bank"_s);
        store->addTask(u"Pay rent"_s);
        store->update(first, {{u"title"_s, u"Call the bank at 9"_s}});
        // Three entries, since the rename is queued beside the creation and not folded into it.
        // The new title must reach the server later, so the rename has to survive the sign-out as
        // well.
        const QList<Mutation> queued = store->queue();
        QCOMPARE(queued.size(), 3);

        if (cause == u"user"_s) {
            store->signOut();
        } else if (cause == u"start-up"_s) {
            // The first store is destroyed so that the second can know the queue only from what
            // was saved, as after a restart of the app.
            store.reset();
            QVERIFY(m_server.injectFault({{u"path"_s, u"api/me"_s}, {u"status"_s, 401}}));
            store = std::make_unique<Store>(effects.options());
            Coro::waitFor(store->start());
        } else {
            const bool pull = cause == u"pull"_s;
            QVERIFY(m_server.injectFault({{u"path"_s, u"api/sync"_s}, {u"method"_s, pull ? u"GET"_s : u"POST"_s},
                {u"status"_s, 401}, {u"delayMs"_s, pull ? 300 : 0}}));
            // The push goes through before a refused pull; what waits then is an edit made during the pull.
            RecordingNetwork watch;
            // Used only to watch: returning false lets each exchange go ahead. The edit is posted
            // to the event loop instead of being made inside the network callback, and the 300 ms
            // delay on the response leaves time to queue it before the 401 arrives.
            watch.refuse = [&](const RecordingNetwork::Exchange& exchange) {
                if (pull && exchange.method == "GET")
                    QTimer::singleShot(0, store.get(), [&] { store->addTask(u"Water the plants"_s); });
                return false;
            };
            Coro::waitFor(store->sync());
        }
        m_server.clearFaults();
        QCOMPARE(store->phase(), Store::Phase::SignedOut);
        QVERIFY(store->queue().isEmpty() && store->tasks().isEmpty());
        // The phase has already changed by now, but the token may be removed a little later, so
        // this check waits for it.
        QTRY_VERIFY(!container.token());

        RecordingNetwork network;
        const Account back = again(account);
        // The kept queue comes back before the sync sends it.
        qsizetype restored = 0;
        // The sync during didSignIn() empties the queue again, so its size afterwards says
        // nothing. The largest size seen on the way shows that the kept edits came back.
        connect(store.get(), &Store::queueChanged, this, [&] { restored = std::max(restored, store->queue().size()); });
        QVERIFY(Coro::waitFor(store->didSignIn(back.token, back.me)));
        if (kept)
            QVERIFY(restored > 0);

        QVERIFY(store->queue().isEmpty());
        const QStringList onServer = titles(serverTasks(m_server, back.token));
        if (!kept) {
            QVERIFY(network.pushedMutations().isEmpty());
            return;
        }
        QVERIFY(!network.pushedMutations().isEmpty());
        QVERIFY(onServer.contains(u"Call the bank at 9"_s));
        // In the "pull" case the push had already delivered "Pay rent" before the refusal, so only
        // the task added during the pull proves that the queue was kept.
        QVERIFY(onServer.contains(cause == u"pull"_s ? u"Water the plants"_s : u"Pay rent"_s));
        QCOMPARE(titles(store->tasks().toHash()), onServer);

        // Given back once: a later sign-in of the same user starts from the server alone.
        store->signOut();
        // Drops the pushes recorded for the first return, so that the next check sees this sign-in
        // alone.
        network.exchanges.clear();
        QVERIFY(Coro::waitFor(store->didSignIn(back.token, back.me)));
        QVERIFY(network.pushedMutations().isEmpty());
        QVERIFY(!QDir(container.dir.filePath(u"Parked"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }

    void anotherUserNeverSeesTheKeptQueue()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account ada = newAccount();
        const Account bob = newAccount();
        Effects effects;
        Store store(effects.options());
        QVERIFY(Coro::waitFor(store.didSignIn(ada.token, ada.me)));
        store.addTask(u"Ada's offline edit"_s);
        refuseSession(store);

        RecordingNetwork network;
        QVERIFY(Coro::waitFor(store.didSignIn(bob.token, bob.me)));
        QVERIFY(store.tasks().isEmpty());
        QVERIFY(store.queue().isEmpty());
        QVERIFY(network.pushedMutations().isEmpty());
        QVERIFY(serverTasks(m_server, bob.token).isEmpty());
        // Ada's edit has not reached her own account either: it waits on this machine until she
        // signs in again, and Bob's sign-in must not send it for her.
        QVERIFY(serverTasks(m_server, ada.token).isEmpty());

        store.signOut();
        const Account adaAgain = again(ada);
        QVERIFY(Coro::waitFor(store.didSignIn(adaAgain.token, adaAgain.me)));
        QCOMPARE(titles(serverTasks(m_server, adaAgain.token)), QStringList{u"Ada's offline edit"_s});
    }

    // The keyring can hold another account's token than the snapshot's (a sign-in from another
    // tool, or a crash between the two writes): the snapshot's unsent edits wait for their owner.
    void startUnderAnotherAccountKeepsTheQueueForItsOwner()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account ada = newAccount();
        const Account bob = newAccount();
        Effects effects;
        {
            Store store(effects.options());
            QVERIFY(Coro::waitFor(store.didSignIn(ada.token, ada.me)));
            // A 503 fails the push without ending the session, so the edit stays queued. The fault
            // is set before the edit is added, so that no push can deliver it first.
            QVERIFY(m_server.injectFault({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"status"_s, 503}}));
            store.addTask(u"Ada's unsent edit"_s);
            Coro::waitFor(store.sync());
            QCOMPARE(store.queue().size(), 1);
        }
        m_server.clearFaults();
        QVERIFY(QFile::exists(container.snapshotPath()));
        // From here the saved snapshot is Ada's and the token is Bob's. The token decides who is
        // signed in, and the snapshot's queue has to be set aside, not sent with it.
        container.setToken(bob.token);

        RecordingNetwork network;
        Store store(effects.options());
        Coro::waitFor(store.start());
        QCOMPARE(store.me()->id, bob.me.id);
        QVERIFY(store.queue().isEmpty());
        QVERIFY(network.pushedMutations().isEmpty());
        QVERIFY(serverTasks(m_server, bob.token).isEmpty());

        store.signOut();
        const Account adaAgain = again(ada);
        QVERIFY(Coro::waitFor(store.didSignIn(adaAgain.token, adaAgain.me)));
        QCOMPARE(titles(serverTasks(m_server, adaAgain.token)), QStringList{u"Ada's unsent edit"_s});
    }

    // A slow disk never holds the window: the sign-out is done before its parked copy is written,
    // and the sign-in that takes the copy back reads it off the main thread.
    void slowDiskHoldsNoWindow()
    {
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = newAccount();
        Effects effects;
        Store store(effects.options());
        QVERIFY(Coro::waitFor(store.didSignIn(account.token, account.me)));
        store.addTask(u"Call the bank"_s);
        store.addTask(u"Pay rent"_s);
        // Waits for the pending save, so that the snapshot is on disk and the stall armed next
        // falls on the writes of the sign-out, not on an earlier one.
        QVERIFY(Coro::waitFor(store.persisted()));
        TestPoints::armStall(u"snapshot-fsync"_s, std::chrono::milliseconds(500));
        auto parked = [&] { return ParkedSession::find(container.dir.path(), account.me.id); };

        store.signOut();
        QCOMPARE(store.phase(), Store::Phase::SignedOut);
        QVERIFY(!parked());
        // While the parked copy is unwritten, the snapshot is the only copy of the two edits on
        // disk. Removing it sooner would lose them if the app crashed in between.
        QVERIFY(QFile::exists(container.snapshotPath()));
        QTRY_VERIFY(parked() && parked()->queue.size() == 2);
        QTRY_VERIFY(!QFile::exists(container.snapshotPath()));

        TestPoints::armStall(u"snapshot-load"_s, std::chrono::milliseconds(500));
        const Account back = again(account);
        // Not awaited yet: the call has to return while the sign-in is still under way, with the
        // phase unchanged. The stall stays armed until the sign-in is done.
        auto signingIn = store.didSignIn(back.token, back.me);
        QCOMPARE(store.phase(), Store::Phase::SignedOut);
        QVERIFY(Coro::waitFor(std::move(signingIn)));
        TestPoints::disarm();
        QCOMPARE(store.phase(), Store::Phase::Ready);
        QCOMPARE(titles(serverTasks(m_server, back.token)), (QStringList{u"Call the bank"_s, u"Pay rent"_s}));
    }

    // Captures wait for the user they were made for; one made for nobody goes to whoever signs in next.
    void capturesOutliveTheSignOut_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("the user signs out") << u"user"_s;
        QTest::newRow("session refused") << u"refused"_s;
    }

    void capturesOutliveTheSignOut()
    {
        QFETCH(QString, cause);
        Container container;
        AppGroup::setServerURL(m_server.baseUrl());
        const Account ada = newAccount();
        const Account bob = newAccount();
        Effects effects;
        Store store(effects.options());
        QVERIFY(Coro::waitFor(store.didSignIn(ada.token, ada.me)));
        // Gives refuseSession() something to push. It also returns later as Ada's own task, which
        // is why the check on her tasks uses contains() and not an exact list.
        store.addTask(u"Queued"_s);
        AppGroup::enqueue(capture(u"Ada's capture"_s, ada.me.id));
        if (cause == u"user"_s) {
            store.signOut();
        } else {
            refuseSession(store);
        }
        AppGroup::enqueue(capture(u"Nobody's capture"_s, std::nullopt));
        // Each waiting capture is a file of its own in the outbox: Ada's and nobody's.
        QCOMPARE(QDir(container.outboxPath()).entryList(QDir::Files).size(), 2);

        QVERIFY(Coro::waitFor(store.didSignIn(bob.token, bob.me)));
        QCOMPARE(titles(serverTasks(m_server, bob.token)), QStringList{u"Nobody's capture"_s});
        // The file left is Ada's capture. Bob's sign-in takes the one made for nobody and must
        // leave hers in place, neither sent nor deleted.
        QCOMPARE(QDir(container.outboxPath()).entryList(QDir::Files).size(), 1);

        store.signOut();
        const Account adaAgain = again(ada);
        QVERIFY(Coro::waitFor(store.didSignIn(adaAgain.token, adaAgain.me)));
        QVERIFY(titles(serverTasks(m_server, adaAgain.token)).contains(u"Ada's capture"_s));
        QVERIFY(QDir(container.outboxPath()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(SignOutTest)
#include "signouttest.moc"
