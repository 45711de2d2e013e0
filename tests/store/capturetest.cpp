// test-labels: integration
#include "model/environment.h"
#include "model/isodates.h"
#include "store/snapshot.h"
#include "storetesting.h"
#include "testlib/coro.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;

namespace {

// Checks what a capture leaves behind in the store, in its queue and on the test server. The tests
// start a capture without awaiting it, look at the optimistic task, sometimes edit or delete it,
// then await the outcome and compare tasks, queue, online state and permission requests. Failures
// come from faults injected into one server process that the tests share, from refused connections
// or from a locked keychain. The clock is pinned to this instant, so a new task's creation time
// can be compared exactly.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);
// Compared as a whole with the outcome's message, so the typographic apostrophe counts too.
const QString offlineNotice = u"Saved offline. It will sync when you’re back online."_s;

// What the capture is given, read from a table cell: {"text", "title", "area", "remindAt" (an
// instant), "dueDate" (an instant), "repeat"}; every key but "text" may be left out.
struct Args
{
    QString text;
    std::optional<QString> title;
    std::optional<Area> area;
    std::optional<QDateTime> remindAt;
    std::optional<QDateTime> dueDate;
    std::optional<RepeatRule> repeat;

    // A key missing from the cell ends as an empty optional, which is how a row says that the
    // capture is given no such part.
    static Args from(const QByteArray& cell)
    {
        const Json json = JsonCodec::parse(cell);
        Args args;
        args.text = JsonCodec::required<QString>(json, "text");
        args.title = JsonCodec::optional<QString>(json, "title");
        args.area = JsonCodec::optional<Area>(json, "area");
        args.remindAt = parseISODate(JsonCodec::optional<QString>(json, "remindAt"));
        args.dueDate = parseISODate(JsonCodec::optional<QString>(json, "dueDate"));
        args.repeat = JsonCodec::optional<RepeatRule>(json, "repeat");
        return args;
    }

    // Returns the running capture without waiting for it. By then the store already holds the
    // optimistic task, so callers can inspect it before they wait for the outcome.
    QCoro::Task<CaptureOutcome> run(Store& store, const QString& source = u"web"_s) const
    {
        return store.captureTask(text, source, area, remindAt, dueDate, repeat, title);
    }
};

// The one task the store holds: the optimistic task right after a capture began.
QString onlyTaskId(const Store& store)
{
    // An empty string stands for no task or more than one, so a wrong count fails the caller's
    // later checks instead of reading the first key of an empty hash.
    return store.tasks().size() == 1 ? store.tasks().cbegin().key() : QString();
}

// The store's tasks as {id: title}, the capture's own id written as "local".
Json titles(const Store& store, const QString& localId)
{
    // Starts as an object rather than a null value, so a store without tasks dumps as {} and
    // matches the row that expects that.
    Json result = Json::object();
    for (const TaskItem& task : store.tasks())
        result[(task.id == localId ? u"local"_s : task.id.toString()).toStdString()]
            = task.title.toString().toStdString();
    return result;
}

// The queue as [op, id, title or null], the capture's own id written as "local".
Json queueDigest(const Store& store, const QString& localId)
{
    // Starts as an array for the same reason: an empty queue must dump as [], not null.
    Json result = Json::array();
    for (const Mutation& mutation : store.queue()) {
        // A patch without a title gives a value that is not a string, which is written as null. A
        // queued deletion thus reads ["delete", "local", null].
        const JSONValue title = mutation.patch.value(u"title"_s);
        result.push_back(
            Json::array({mutation.op.toStdString(), (mutation.id == localId ? u"local"_s : mutation.id).toStdString(),
                title.isString() ? Json(title.toString().toStdString()) : Json()}));
    }
    return result;
}

// Builds a fault that answers the capture request with a ready-made task under the given id,
// whatever the request says. Its title differs from the captured one where tests compare titles,
// so the stored copy shows where it came from.
QJsonObject captureAnswer(const QString& id, const QString& title)
{
    TaskItem task;
    task.id = id;
    task.ownerId = u"u-1"_s;
    task.title = title;
    task.source = u"web"_s;
    task.sortKey = u"s"_s;
    task.createdAt = u"2025-03-14T09:30:16.000Z"_s;
    task.updatedAt = task.createdAt;
    CaptureResult result{task, u"Added “%1”."_s.arg(title)};
    const QByteArray body = QByteArray::fromStdString(result.toJson().dump());
    return {{u"path"_s, u"api/capture"_s}, {u"body"_s, QString::fromUtf8(body)}};
}

} // namespace

// The pin is a member, so the clock and the Paris time zone hold for every test. The zone matters
// for deadlines: an instant late in the UTC day falls on the next day in Paris.
class CaptureTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    // Launched once in initTestCase and used by all tests, so faults left over from one would
    // reach the next; cleanup clears them.
    ServerProcess m_server;
    // Raised before each sign-in to give every account a name of its own. Tasks and comments left
    // on the server by earlier rows therefore stay out of later ones.
    int m_accounts = 0;

    // A store signed in to a new owner account of the test server, with nothing pulled yet.
    std::unique_ptr<Store> signedIn(Container& container, const Effects& effects, Account& account)
    {
        AppGroup::setServerURL(m_server.baseUrl());
        account = signIn(m_server, u"capture%1@example.com"_s.arg(++m_accounts));
        // The caller gets a null store when the sign-in fails and must check for it before going
        // on.
        if (account.token.isEmpty())
            return nullptr;
        container.setToken(account.token);
        auto store = std::make_unique<Store>(effects.options());
        // The user and the phase are set by hand instead of through a sign-in in the store, so the
        // store starts out empty and ready.
        store->setMe(account.me);
        store->setPhase(Store::Phase::Ready);
        return store;
    }

    // A store of a made-up user whose requests reach the test server only through its faults.
    std::unique_ptr<Store> offlineUser(Container& container, const Effects& effects, const Me& me)
    {
        AppGroup::setServerURL(m_server.baseUrl());
        // The offline test looks for this same text at its end: finding it still there shows that
        // a 401 did not throw the token away.
        container.setToken(u"not-a-token"_s);
        auto store = std::make_unique<Store>(effects.options());
        store->setMe(me);
        store->setPhase(Store::Phase::Ready);
        return store;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first so that standard paths point to Qt's test locations before anything else
        // runs. If the launch below fails, Qt Test runs none of the test functions.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
    }

    // Qt Test calls this after every row of a data-driven test as well, so a fault that no request
    // used up cannot change the next row.
    void cleanup()
    {
        m_server.clearFaults();
        APIClient::setTransferTimeout(20s);
    }

    // The optimistic task, the body the server receives, and the server's copy taking the place
    // of the optimistic one.
    void online_data()
    {
        QTest::addColumn<QByteArray>("args");
        // The expected request without its id, which is random and checked apart.
        QTest::addColumn<QByteArray>("body");
        // A row lists just the fields it is about; the first one spells out the defaults of a new
        // task.
        QTest::addColumn<QByteArray>("optimistic");
        QTest::addColumn<int>("permissionRequests");

        QTest::newRow("a sentence alone")
            << QByteArray(R"({"text": "Call Quenlo"})") << QByteArray(R"({"source": "web", "text": "Call Quenlo"})")
            << QByteArray(R"({"title": "Call Quenlo", "notes": "", "status": "open", "bucket": "inbox",
                   "source": "web", "sortKey": "m", "important": false, "area": null, "remindAt": null,
                   "dueDate": null, "repeat": null, "assigneeId": null, "delegationStatus": null,
                   "createdAt": "2025-03-14T09:30:15.000Z", "updatedAt": "2025-03-14T09:30:15.000Z"})")
            << 0;
        // The instant 23:30 UTC on 16 March is 00:30 on 17 March in Paris, so the deadline becomes
        // 2025-03-17. The reminder loses its .250 in the body but keeps it in the task. The title
        // is not sent, only the text, and the reminder is what causes the one permission request.
        QTest::newRow("every part: the body's reminder has no fraction, the task's has")
            << QByteArray(R"({"text": "Send the deck every week by Monday at 9", "title": "Send the deck",
                   "area": "work", "remindAt": "2025-03-15T08:00:00.250Z", "dueDate": "2025-03-16T23:30:00Z",
                   "repeat": {"freq": "weekly", "interval": 1}})")
            << QByteArray(R"({"source": "web", "text": "Send the deck every week by Monday at 9", "area": "work",
                   "remindAt": "2025-03-15T08:00:00Z", "dueDate": "2025-03-17",
                   "repeat": {"freq": "weekly", "interval": 1}})")
            << QByteArray(R"({"title": "Send the deck", "area": "work", "remindAt": "2025-03-15T08:00:00.250Z",
                   "dueDate": "2025-03-17", "repeat": {"freq": "weekly", "interval": 1}})")
            << 1;
        // Neither the empty text nor the title appears in the body, while the optimistic task
        // still shows the title.
        QTest::newRow("an empty text with a title sends no text")
            << QByteArray(R"({"text": "", "title": "Pay the rent"})") << QByteArray(R"({"source": "web"})")
            << QByteArray(R"({"title": "Pay the rent"})") << 0;
        // Here 10:00 UTC is 11:00 in Paris, so the date stays the same. With no reminder there is
        // nothing to ask permission for.
        QTest::newRow("a deadline alone asks for no permission")
            << QByteArray(R"({"text": "Taxes", "dueDate": "2025-03-20T10:00:00Z"})")
            << QByteArray(R"({"source": "web", "text": "Taxes", "dueDate": "2025-03-20"})")
            << QByteArray(R"({"dueDate": "2025-03-20", "remindAt": null})") << 0;
        QTest::newRow("a repeat alone asks for no permission")
            << QByteArray(R"({"text": "Stretch", "repeat": {"freq": "daily", "interval": 2}})")
            << QByteArray(R"({"source": "web", "text": "Stretch", "repeat": {"freq": "daily", "interval": 2}})")
            << QByteArray(R"({"repeat": {"freq": "daily", "interval": 2}, "remindAt": null})") << 0;
    }

    void online()
    {
        QFETCH(QByteArray, args);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, optimistic);
        QFETCH(int, permissionRequests);

        // The store is declared after the container and the effects, so it is destroyed before
        // them when the test ends.
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(container, effects, account);
        QVERIFY(store);
        RecordingNetwork network;
        QSignalSpy onlineSpy(store.get(), &Store::onlineChanged);

        // Kept in a variable and not awaited yet: the capture has run up to its first wait, which
        // lets the checks below see the state before any answer is handled.
        auto capturing = Args::from(args).run(*store);
        // The task stands in the store before the server has answered.
        const QString localId = onlyTaskId(*store);
        QVERIFY(QUuid::fromString(localId).version() == QUuid::Random);
        // Ids are compared as text, so their case matters, and parsing the UUID above would accept
        // capitals too.
        QCOMPARE(localId, localId.toLower());
        verifyFields(store->tasks().value(localId), optimistic);
        // Checked apart from the table because each run signs in to a new account, whose id no row
        // can know.
        QCOMPARE(store->tasks().value(localId).ownerId, account.me.id);

        const CaptureOutcome outcome = Coro::waitFor(std::move(capturing));
        QCOMPARE(outcome.localId, localId);
        // The server kept the id it was sent, so the final id and the local one are the same.
        QCOMPARE(outcome.id, localId);

        const auto sent = network.matching("POST", u"api/capture"_s);
        QCOMPARE(sent.size(), 1);
        Json sentBody = sent.first().json();
        QCOMPARE(QString::fromStdString(sentBody.at("id").get<std::string>()), localId);
        // Once checked, the random id is taken out so that the rest can be compared with the row.
        // That comparison is exact: an extra key, such as a title, would fail it. Parsing and
        // dumping both sides removes differences in spacing.
        sentBody.erase("id");
        QCOMPARE(QString::fromStdString(sentBody.dump()), QString::fromStdString(JsonCodec::parse(body).dump()));

        const TaskItem made = serverTasks(m_server, account.token).value(localId);
        // Looking up a missing key gives a default task, so this check proves that the server
        // really has the task.
        QCOMPARE(made.id, localId);
        // The message carries the title the server settled on, not the one given to the capture.
        QCOMPARE(outcome.message, u"Added “%1”."_s.arg(made.title));
        // Compares the whole hash: there is one task, and it equals the server's copy, so nothing
        // of the optimistic one remains.
        QCOMPARE(store->tasks(), (QHash<QString, TaskItem>{{localId, made}}));
        QVERIFY(store->queue().isEmpty());
        QVERIFY(store->online());
        QCOMPARE(onlineSpy.size(), 0);
        QCOMPARE(effects.reminders->permissionRequests, permissionRequests);
        // The snapshot may be written after the capture has ended, so this polls for the file
        // instead of checking once.
        QTRY_VERIFY(QFile::exists(container.snapshotPath()));
    }

    // A capture that succeeds while the store is offline leaves it offline for the next sync to decide.
    void online_whileOfflineStaysOffline()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(container, effects, account);
        QVERIFY(store);
        store->setOnline(false);

        // This call yields just the message, where captureTask yields the ids as well.
        const QString message = Coro::waitFor(store->capture(
            u"Buy stamps"_s, u"voice"_s, Area::Perso, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        QCOMPARE(message, u"Added “Buy stamps”."_s);
        QVERIFY(!store->online());
        const TaskItem task = store->tasks().cbegin().value();
        QCOMPARE(task.source, u"voice"_s);
        QCOMPARE(task.area, std::optional(Area::Perso));
    }

    // Every failure keeps the task, queues it for the next sync and shows the same notice.
    void offline_data()
    {
        // Names the way the request fails. Numbers are injected as HTTP statuses, and the words
        // are told apart in the test body.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("role");
        // An empty cell means that the user has no owner id.
        QTest::addColumn<QString>("ownerId");
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<QByteArray>("task");
        // Compared exactly with the queued mutation, so parts the capture was not given must be
        // missing from it, not null.
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<int>("permissionRequests");

        const QByteArray sentence = R"({"text": "Call Quenlo"})";
        const QByteArray sentencePatch = R"({"title": "Call Quenlo", "source": "web"})";
        QTest::newRow("server unreachable")
            << u"unreachable"_s << u"owner"_s << QString() << sentence
            << QByteArray(R"({"ownerId": "u-1", "assigneeId": null, "delegationStatus": null, "title": "Call Quenlo"})")
            << sentencePatch << 0;
        QTest::newRow("a 401 does not sign the user out")
            << u"401"_s << u"owner"_s << QString() << sentence << QByteArray(R"({"title": "Call Quenlo"})")
            << sentencePatch << 0;
        QTest::newRow("server error") << u"503"_s << u"owner"_s << QString() << sentence << QByteArray("{}")
                                      << sentencePatch << 0;
        // The answer has status 200 and is valid JSON, but holds no task, so a good status alone
        // does not make the capture succeed.
        QTest::newRow("an answer that is not a capture result")
            << u"garbled"_s << u"owner"_s << QString() << sentence << QByteArray("{}") << sentencePatch << 0;
        QTest::newRow("keyring locked") << u"locked"_s << u"owner"_s << QString() << sentence << QByteArray("{}")
                                        << sentencePatch << 0;
        QTest::newRow("an assistant captures for the account's owner")
            << u"unreachable"_s << u"assistant"_s << u"u-0"_s << sentence
            << QByteArray(R"({"ownerId": "u-0", "assigneeId": "u-1", "delegationStatus": "todo"})") << sentencePatch
            << 0;
        // With no owner to point to, the user's own id u-1 fills both fields.
        QTest::newRow("an assistant without an owner owns the task")
            << u"unreachable"_s << u"assistant"_s << QString() << sentence
            << QByteArray(R"({"ownerId": "u-1", "assigneeId": "u-1", "delegationStatus": "todo"})") << sentencePatch
            << 0;
        // The capital letter makes this a role other than owner, so the task goes to u-0 as it
        // would for an assistant.
        QTest::newRow("a role is the owner's only when it is exactly owner")
            << u"unreachable"_s << u"Owner"_s << u"u-0"_s << sentence
            << QByteArray(R"({"ownerId": "u-0", "assigneeId": "u-1"})") << sentencePatch << 0;
        // The queued reminder keeps its .250, unlike the body of a direct capture, which drops the
        // fraction. The deadline is the Paris date here as well.
        QTest::newRow("every part, with the reminder's fraction kept in the mutation")
            << u"503"_s << u"owner"_s << QString()
            << QByteArray(R"({"text": "Send the deck every week by Monday at 9", "title": "Send the deck",
                   "area": "perso", "remindAt": "2025-03-15T08:00:00.250Z", "dueDate": "2025-03-16T23:30:00Z",
                   "repeat": {"freq": "weekly", "interval": 1}})")
            << QByteArray(R"({"title": "Send the deck", "area": "perso", "remindAt": "2025-03-15T08:00:00.250Z",
                   "dueDate": "2025-03-17", "repeat": {"freq": "weekly", "interval": 1}})")
            << QByteArray(R"({"title": "Send the deck", "source": "web", "area": "perso",
                   "remindAt": "2025-03-15T08:00:00.250Z", "dueDate": "2025-03-17",
                   "repeat": {"freq": "weekly", "interval": 1}})")
            << 1;
        QTest::newRow("an empty title takes the text")
            << u"unreachable"_s << u"owner"_s << QString() << QByteArray(R"({"text": "Call Quenlo", "title": ""})")
            << QByteArray(R"({"title": "Call Quenlo"})") << sentencePatch << 0;
    }

    void offline()
    {
        QFETCH(QString, failure);
        QFETCH(QString, role);
        QFETCH(QString, ownerId);
        QFETCH(QByteArray, args);
        QFETCH(QByteArray, task);
        QFETCH(QByteArray, patch);
        QFETCH(int, permissionRequests);

        Container container;
        Effects effects;
        auto store = offlineUser(
            container, effects, userWithRole(role, ownerId.isEmpty() ? std::nullopt : std::optional(ownerId)));
        RecordingNetwork network;
        // Asked for each exchange. For the other failures it answers false, so the request goes
        // through and meets the injected fault.
        network.refuse = [&](const RecordingNetwork::Exchange&) { return failure == u"unreachable"_s; };
        // Set once the store exists, so it strikes when the capture reads the token. No request
        // leaves in this case, which is why the count further down is 0.
        if (failure == u"locked"_s)
            container.keychain->readFailure = Keychain::Status::Locked;
        if (failure == u"401"_s || failure == u"503"_s)
            QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"status"_s, failure.toInt()}}));
        if (failure == u"garbled"_s)
            QVERIFY(m_server.injectFault(
                {{u"path"_s, u"api/capture"_s}, {u"status"_s, 200}, {u"body"_s, u"{\"message\": \"ok\"}"_s}}));
        QSignalSpy onlineSpy(store.get(), &Store::onlineChanged);

        auto capturing = Args::from(args).run(*store);
        const QString localId = onlyTaskId(*store);
        // A copy taken before the answer is handled. Comparing it with the store afterwards shows
        // that the failure left every field as it was.
        const TaskItem optimistic = store->tasks().value(localId);
        const CaptureOutcome outcome = Coro::waitFor(std::move(capturing));

        QCOMPARE(outcome, (CaptureOutcome{localId, localId, offlineNotice}));
        QCOMPARE(store->tasks(), (QHash<QString, TaskItem>{{localId, optimistic}}));
        verifyFields(optimistic, task);
        // Exactly one mutation is queued, under the id the task already has, so the next sync can
        // create it on the server with the same id.
        QCOMPARE(store->queue(),
            (QList<Mutation>{
                Mutation{u"task"_s, localId, u"upsert"_s, JSONValue::objectFromJson(JsonCodec::parse(patch))}}));
        QVERIFY(!store->online());
        // The store began online, so going offline is announced once.
        QCOMPARE(onlineSpy.size(), 1);
        // The user, the phase and the token all outlast the failure, which matters most for the
        // 401.
        QVERIFY(store->me());
        QCOMPARE(store->phase(), Store::Phase::Ready);
        QCOMPARE(container.token(), std::optional(u"not-a-token"_s));
        // There is one attempt and no retry. A refused request is recorded as well, so an
        // unreachable server also counts 1.
        QCOMPARE(network.matching("POST", u"api/capture"_s).size(), failure == u"locked"_s ? 0 : 1);
        QCOMPARE(effects.reminders->permissionRequests, permissionRequests);
    }

    void offline_whileOfflineNotifiesNobody()
    {
        Container container;
        Effects effects;
        auto store = offlineUser(container, effects, userWithRole(u"owner"_s));
        // Must follow offlineUser, which sets the test server's URL. Nothing is expected to listen
        // on this local port, so the connection itself fails.
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        store->setOnline(false);
        QSignalSpy onlineSpy(store.get(), &Store::onlineChanged);

        // The reminder, one day after the pinned time, is what makes the capture ask for
        // permission.
        const QString message = Coro::waitFor(store->capture(
            u"Call Quenlo"_s, u"web"_s, std::nullopt, pinnedNow.addDays(1), std::nullopt, std::nullopt, std::nullopt));
        QCOMPARE(message, offlineNotice);
        // The store was offline already, so the failed request changes nothing that could be
        // announced.
        QCOMPARE(onlineSpy.size(), 0);
        // The permission is asked whatever the request's outcome.
        QTRY_COMPARE(effects.reminders->permissionRequests, 1);
    }

    // The queued upsert reaches the server with the next sync and the server's copy comes back.
    void offline_nextSyncSendsTheTask()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(container, effects, account);
        QVERIFY(store);
        // The fault covers only the capture's path, so the sync that follows reaches the server
        // undisturbed.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"status"_s, 502}}));

        const CaptureOutcome outcome = Coro::waitFor(store->captureTask(u"Renew the passport"_s, u"web"_s, Area::Work,
            std::nullopt, QDateTime(QDate(2025, 4, 1), QTime(10, 0), Qt::UTC), std::nullopt, std::nullopt));
        QCOMPARE(store->queue().size(), 1);
        Coro::waitFor(store->sync());

        // The successful sync, not the capture, brings the store back online.
        QVERIFY(store->online());
        QVERIFY(store->queue().isEmpty());
        const TaskItem made = serverTasks(m_server, account.token).value(outcome.id);
        QCOMPARE(made.title, u"Renew the passport"_s);
        QCOMPARE(made.area, std::optional(Area::Work));
        // Paris is on summer time by then, so 10:00 UTC is 12:00 there and the date stays 1 April.
        QCOMPARE(made.dueDate, std::optional(u"2025-04-01"_s));
        QCOMPARE(store->tasks().value(outcome.id), made);
    }

    void signedOut()
    {
        Container container;
        Effects effects;
        AppGroup::setServerURL(m_server.baseUrl());
        // Built without a user, which is the condition under test: the capture then ends with a
        // default outcome and touches nothing.
        Store store(effects.options());
        RecordingNetwork network;

        const CaptureOutcome outcome = Coro::waitFor(store.captureTask(
            u"Call Quenlo"_s, u"web"_s, Area::Work, pinnedNow.addDays(1), std::nullopt, std::nullopt, std::nullopt));
        QCOMPARE(outcome, CaptureOutcome{});
        QVERIFY(store.tasks().isEmpty());
        QVERIFY(store.queue().isEmpty());
        QVERIFY(store.online());
        // Runs the event loop for a moment so that a request sent late would show up in the
        // record.
        QTest::qWait(20);
        QVERIFY(network.exchanges.isEmpty());
        // A reminder was given, so 0 shows that having no user also keeps the permission from
        // being asked.
        QCOMPARE(effects.reminders->permissionRequests, 0);
    }

    // How the answer settles the task when the optimistic task was edited or deleted while the
    // request was out. A server that makes the task under another id replaces the optimistic task,
    // and what was queued for it goes to the server's task.
    void settle_data()
    {
        // One of same, other or failure. The first needs no fault, since the real server keeps the
        // id it is sent.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("serverIdKnown");
        QTest::addColumn<QByteArray>("tasks");
        QTest::addColumn<QByteArray>("queue");

        // The capture below has the text "Call Quenlo" and the title "Quenlo call", and the server
        // makes its title from the text. Finding "Call Quenlo" in the store therefore means that
        // the server's copy has replaced the optimistic one.
        QTest::newRow("same id") << u"same"_s << u"nothing"_s << false << QByteArray(R"({"local": "Call Quenlo"})")
                                 << QByteArray("[]");
        QTest::newRow("same id: an edit is replaced locally but still goes to the server")
            << u"same"_s << u"rename"_s << false << QByteArray(R"({"local": "Call Quenlo"})")
            << QByteArray(R"([["upsert", "local", "Renamed"]])");
        QTest::newRow("same id: a deleted task comes back")
            << u"same"_s << u"delete"_s << false << QByteArray(R"({"local": "Call Quenlo"})")
            << QByteArray(R"([["delete", "local", null]])");
        QTest::newRow("another id replaces the optimistic task")
            << u"other"_s << u"nothing"_s << false << QByteArray(R"({"srv-1": "From the server"})") << QByteArray("[]");
        QTest::newRow("another id takes what was queued for the optimistic task")
            << u"other"_s << u"rename"_s << false << QByteArray(R"({"srv-1": "From the server"})")
            << QByteArray(R"([["upsert", "srv-1", "Renamed"]])");
        QTest::newRow("another id, optimistic task deleted: the server's task is stored, its deletion queued")
            << u"other"_s << u"delete"_s << false << QByteArray(R"({"srv-1": "From the server"})")
            << QByteArray(R"([["delete", "srv-1", null]])");
        // The title stays "Known already": with the optimistic task gone, the answer does not
        // overwrite a task the store has. The next row keeps the optimistic task, and there the
        // answer does overwrite it.
        QTest::newRow("another id already known, optimistic task deleted: nothing is stored")
            << u"other"_s << u"delete"_s << true << QByteArray(R"({"srv-1": "Known already"})")
            << QByteArray(R"([["delete", "srv-1", null]])");
        QTest::newRow("another id already known, optimistic task present: the server's copy is stored")
            << u"other"_s << u"nothing"_s << true << QByteArray(R"({"srv-1": "From the server"})") << QByteArray("[]");
        QTest::newRow("failure") << u"failure"_s << u"nothing"_s << false << QByteArray(R"({"local": "Quenlo call"})")
                                 << QByteArray(R"([["upsert", "local", "Quenlo call"]])");
        // The first upsert comes from the edit and the second from the failed capture, which reads
        // the task's title as it is by then. Using the original title would undo the edit on the
        // server.
        QTest::newRow("failure: the upsert keeps an edit made meanwhile")
            << u"failure"_s << u"rename"_s << false << QByteArray(R"({"local": "Renamed"})")
            << QByteArray(R"([["upsert", "local", "Renamed"], ["upsert", "local", "Renamed"]])");
        // An upsert queued after the deletion would bring the task back at the next sync.
        QTest::newRow("failure: a task deleted meanwhile is not queued again")
            << u"failure"_s << u"delete"_s << false << QByteArray("{}") << QByteArray(R"([["delete", "local", null]])");
    }

    void settle()
    {
        QFETCH(QString, answer);
        QFETCH(QString, meanwhile);
        QFETCH(bool, serverIdKnown);
        QFETCH(QByteArray, tasks);
        QFETCH(QByteArray, queue);

        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(container, effects, account);
        QVERIFY(store);
        if (serverIdKnown) {
            TaskItem known;
            known.id = u"srv-1"_s;
            known.ownerId = account.me.id;
            known.title = u"Known already"_s;
            store->setTasks({{known.id, known}});
        }
        if (answer == u"other"_s)
            QVERIFY(m_server.injectFault(captureAnswer(u"srv-1"_s, u"From the server"_s)));
        if (answer == u"failure"_s)
            QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"status"_s, 500}}));

        // The known task may already be in the store, so the new one is found by comparing the ids
        // before and after the start, not by being the only one.
        const QSet<QString> before(store->tasks().keyBegin(), store->tasks().keyEnd());
        auto capturing = store->captureTask(
            u"Call Quenlo"_s, u"web"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, u"Quenlo call"_s);
        QString localId;
        for (const QString& id : store->tasks().keys()) {
            if (!before.contains(id))
                localId = id;
        }
        QVERIFY(!localId.isEmpty());
        // No event loop has run since the capture started, so the answer cannot have been handled
        // yet and the edit surely falls in between.
        if (meanwhile == u"rename"_s)
            store->update(localId, {{u"title"_s, u"Renamed"_s}});
        if (meanwhile == u"delete"_s)
            store->deleteTask(localId);

        const CaptureOutcome outcome = Coro::waitFor(std::move(capturing));
        QCOMPARE(outcome.localId, localId);
        QCOMPARE(outcome.id, answer == u"other"_s ? u"srv-1"_s : localId);
        // What was dropped from the queue is dropped at once when no push is out.
        QCOMPARE(QString::fromStdString(titles(*store, localId).dump()),
            QString::fromStdString(JsonCodec::parse(tasks).dump()));
        // The digest is an array, so the order of the mutations is compared along with their
        // content.
        QCOMPARE(QString::fromStdString(queueDigest(*store, localId).dump()),
            QString::fromStdString(JsonCodec::parse(queue).dump()));
    }

    // The push that is out removes its batch from the front when the server answers: re-addressing
    // the queue meanwhile must not change what it removes.
    void settle_anotherIdWhileAPushIsOut()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(container, effects, account);
        QVERIFY(store);
        QVERIFY(m_server.injectFault(captureAnswer(u"srv-2"_s, u"From the server"_s)));
        // The push is held for 600 ms while the capture is answered without delay, so the answer
        // arrives with the push still out. Naming the method leaves other requests to this path
        // alone.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"delayMs"_s, 600}}));

        auto capturing = store->captureTask(
            u"Call Quenlo"_s, u"web"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        const QString localId = onlyTaskId(*store);
        // Puts a mutation under the local id in the queue, so the sync has something to push and
        // the answer has something to re-address.
        store->update(localId, {{u"notes"_s, u"before the push"_s}});
        auto syncing = store->sync();
        const CaptureOutcome outcome = Coro::waitFor(std::move(capturing));
        QCOMPARE(outcome.id, u"srv-2"_s);
        // Proves that the two really overlapped; without this the test could pass without reaching
        // the case it is for.
        QVERIFY(store->isSyncing());
        // Joins the queue behind the batch that is out. Removing the wrong entries when the push
        // ends would lose this one, and the server would never get the task.
        const QString later = store->addTask(u"Added while the push is out"_s);

        Coro::waitFor(std::move(syncing));
        QTRY_VERIFY(!store->isSyncing());
        // The push went on with the task added meanwhile; nothing was lost from the queue.
        QVERIFY(store->queue().isEmpty());
        QVERIFY(serverTasks(m_server, account.token).contains(later));
    }

    // A server that makes the task under another id: the edits made before and after the answer
    // (views may still hold the first id) and a comment all reach the server's task.
    void settle_anotherIdKeepsEveryEdit()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(container, effects, account);
        QVERIFY(store);
        // The server ignores the id the capture carries and makes one of its own.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"dropKeys"_s, QJsonArray{u"id"_s}}}));

        auto capturing = store->captureTask(
            u"Call Quenlo"_s, u"web"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        const QString localId = onlyTaskId(*store);
        // Queued under the local id, so it has to move to the server's id when the answer comes.
        store->update(localId, {{u"notes"_s, u"while the request was out"_s}});
        const CaptureOutcome outcome = Coro::waitFor(std::move(capturing));
        QVERIFY(outcome.id != localId);
        QVERIFY(!store->tasks().contains(localId));
        // Edits again under the old id, now that the task stands under another one: the store must
        // still lead both the edit and the comment to the server's task.
        store->update(localId, {{u"title"_s, u"Call Quenlo back"_s}});
        store->addComment(localId, u"About the invoice"_s);
        QCOMPARE(store->tasks().value(outcome.id).title, u"Call Quenlo back"_s);
        // Waits until the saved queue equals the one in memory, so what the loop below finds holds
        // for the snapshot too. The load may give nothing at first.
        QVERIFY(QTest::qWaitFor([&] {
            const auto saved = SnapshotFile::load(container.dir.path());
            return saved && saved->queue == store->queue();
        }));
        // A comment refers to its task through taskId in the patch, so the old id must be gone
        // from there as well as from the mutation's own id.
        for (const Mutation& mutation : store->queue())
            QVERIFY(mutation.id != localId && mutation.patch.value(u"taskId"_s) != JSONValue(localId));

        Coro::waitFor(store->sync());
        QVERIFY(store->queue().isEmpty());
        const auto onServer = serverTasks(m_server, account.token);
        // No second task was made under the old id, and the edits from before and after the answer
        // are both on the one that exists.
        QVERIFY(!onServer.contains(localId));
        QCOMPARE(onServer.value(outcome.id).title, u"Call Quenlo back"_s);
        QCOMPARE(onServer.value(outcome.id).notes, u"while the request was out"_s);
        const auto comments = serverView(m_server, account.token).comments;
        QCOMPARE(comments.size(), 1);
        QCOMPARE(comments.first().taskId, outcome.id);
    }

    // The entry for views starts the capture at once and reports its end.
    void startCapture()
    {
        Container container;
        Effects effects;
        Account account;
        auto store = signedIn(container, effects, account);
        QVERIFY(store);
        RecordingNetwork network;
        QSignalSpy finished(store.get(), &Store::captureFinished);

        // Takes variants, where an invalid one means that the part is left out: the body below has
        // no dueDate and no title. The id comes back at once, before the request is answered.
        const QString id = store->startCapture(u"Water the plants"_s, u"web"_s, u"perso"_s,
            QVariant(QDateTime(QDate(2025, 3, 15), QTime(8, 0), Qt::UTC)), QVariant(),
            QVariantMap{{u"freq"_s, u"daily"_s}, {u"interval"_s, 1}}, QVariant());
        QVERIFY(store->tasks().contains(id));
        QCOMPARE(store->tasks().value(id).title, u"Water the plants"_s);
        QTRY_COMPARE(finished.size(), 1);
        // The signal carries the local id, the final id and the message; the ids are equal because
        // the server kept the one it was sent.
        QCOMPARE(finished.first(), (QVariantList{id, id, u"Added “Water the plants”."_s}));
        const Json body = network.matching("POST", u"api/capture"_s).first().json();
        QCOMPARE(QString::fromStdString(body.dump()),
            QString::fromStdString(
                Json({{"source", "web"}, {"id", id.toStdString()}, {"text", "Water the plants"}, {"area", "perso"},
                         {"remindAt", "2025-03-15T08:00:00Z"}, {"repeat", {{"freq", "daily"}, {"interval", 1}}}})
                    .dump()));

        // Without a user the call returns an empty id. The wait gives a stray signal time to
        // arrive, and the count must still be 1.
        store->setMe(std::nullopt);
        QCOMPARE(store->startCapture(u"Nobody"_s, u"web"_s, {}, {}, {}, {}, {}), QString());
        QTest::qWait(20);
        QCOMPARE(finished.size(), 1);
    }
};

// Runs the tests with an event loop but no display. The moc file is included below because the
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(CaptureTest)
#include "capturetest.moc"
