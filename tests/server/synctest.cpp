// test-labels: integration
#include "model/environment.h"
#include "model/syncpage.h"
#include "model/taskitem.h"
#include "testlib/serverprocess.h"

#include <QSet>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Json converts to too many types for QCOMPARE to pick an overload.
#define COMPARE_JSON(actual, expected)                                                                                 \
    QVERIFY2((actual) == (expected), (Json(actual).dump() + " != " + Json(expected).dump()).c_str())

namespace {
// Drives a running server over HTTP and checks its sync endpoint: mutations go in with POST
// api/sync, changes come back with GET api/sync?since=cursor. Before each test or data row,
// launch() starts the server, sets its clock to 08:00 UTC on 10 March 2025 and signs in the owner,
// whose token and profile the tests share. A typical test pushes mutations, may move the clock on,
// then pulls as one or more users and compares the page. Cursors are taken before the change under
// test, so that the next pull holds that change alone. Timestamps can be compared exactly because
// the server's clock is set by hand.
const QDateTime start(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC);

// Builds one entry of the "mutations" list. The patch is present even for a delete, where it
// defaults to {}, because the server answers 400 to a mutation without one (see the "mutation
// without patch" row).
Json mutation(const char* entity, const QString& id, const char* op, const Json& patch = Json::object())
{
    return Json{{"entity", entity}, {"id", id.toStdString()}, {"op", op}, {"patch", patch}};
}

Json taskUpsert(const QString& id, const Json& patch)
{
    return mutation("task", id, "upsert", patch);
}

/// The tasks of a page by id.
QHash<QString, Json> tasksById(const Json& page)
{
    QHash<QString, Json> tasks;
    for (const Json& task : page["tasks"])
        tasks.insert(JsonCodec::toQString(task["id"].get<std::string>()), task);
    return tasks;
}
} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills a table, and the slot of
// the same name without the suffix runs once per row, reading the columns with QFETCH. Helpers
// stay outside the slots section, or they would be run as tests themselves.
class SyncTest : public QObject
{
    Q_OBJECT

private:
    // Sends the whole list in one request and hands back the raw reply, so that a test can check
    // the status as well as "saved", the ids the server accepted. Entries take effect in list
    // order, so a task must come before the comments on it.
    ServerProcess::Reply push(const QString& token, const Json& mutations)
    {
        return m_server.request("POST", u"api/sync"_s, Json{{"mutations", mutations}}, token);
    }

    /// One page, checked against the record the client reads it with.
    Json pull(const QString& token, qint64 since)
    {
        // The cursor goes in the query string and the body stays empty. A since of 0 asks for
        // everything the user may see, from the beginning.
        const auto reply = m_server.request("GET", u"api/sync?since=%1"_s.arg(since), QByteArray(), token);
        if (reply.status != 200)
            return Json();
        const Json page = reply.document();
        // The decoded record is thrown away; only the exception matters. A page the client could
        // not read thus fails the test that asked for it, even if that test looks at other fields.
        try {
            SyncPage::fromJson(page);
        } catch (const DecodeError& error) {
            // QVERIFY cannot be used here, since it leaves the function with a plain return and
            // this one returns a value. The warning keeps the reason in the log while the caller
            // gets a null Json.
            qWarning("page does not read: %s", error.what());
            return Json();
        }
        return page;
    }

    // Reads the first page from cursor 0, so it suits tests with few tasks. What it finds is the
    // task as this user sees it, which can differ between users. An id that is not in the page
    // gives a null Json.
    Json taskOnServer(const QString& token, const QString& id) { return tasksById(pull(token, 0)).value(id); }

    // Must return void, because QVERIFY leaves it with a plain return. The order matters: the
    // clock can be set only once the server runs, and it has to be set before the sign-in and the
    // pushes so that their timestamps start from a known moment.
    void launch(const QStringList& arguments = {})
    {
        QVERIFY2(m_server.launch(arguments), qPrintable(m_server.errorText()));
        QVERIFY(m_server.setClock(start));
        // Fills both shared fields, the token for requests and m_owner for the id. They are
        // replaced on each launch, so a test must not keep an earlier token across a second
        // launch().
        m_ownerToken = m_server.signIn(u"olga@example.com"_s, &m_owner);
        QVERIFY(!m_ownerToken.isEmpty());
    }

    /// Invites an assistant into the owner's account and signs them in.
    QString addAssistant(const char* name, const char* email, QJsonObject* me = nullptr)
    {
        // The invitation has to come before the sign-in. An address nobody invited gets an account
        // of its own, which is how the tests create strangers such as Sam.
        m_server.request("POST", u"api/team"_s, Json{{"name", name}, {"email", email}}, m_ownerToken);
        return m_server.signIn(QString::fromUtf8(email), me);
    }

    /// The id of a new assistant of the owner's account, for "$assistant" in a table.
    QByteArray assistantId()
    {
        QJsonObject ada;
        addAssistant("Ada", "ada@example.com", &ada);
        return ada.value(u"id"_s).toString().toUtf8();
    }

    // Held by pointer because it is created in initTestCase() and not with the test object. It
    // then lives as long as that object, and so covers all the tests.
    std::unique_ptr<Environment::Pin> m_pin;
    ServerProcess m_server;
    QString m_ownerToken;
    QJsonObject m_owner;

private Q_SLOTS:
    // Qt Test runs this once, before the first init(). The pin uses the same moment that launch()
    // gives the server, so both sides start from one time.
    void initTestCase() { m_pin = std::make_unique<Environment::Pin>(start, QTimeZone("Europe/Paris")); }

    // Runs before every test function and every data row. The tests depend on it: they reuse ids
    // such as "t-1" and count the tasks in a page exactly, so anything left over from an earlier
    // row would break them.
    void init() { launch(); }

    // Follows one task the full way round: the patch goes in as JSON, and the page is read back
    // through TaskItem. It checks the fields that were sent and those the server fills in by
    // itself.
    void createdTaskComesBack()
    {
        const Json patch{{"title", "Call the plumber"}, {"source", "manual"}, {"remindAt", "2025-03-11T08:00:00.000Z"},
            {"dueDate", "2025-03-12"}, {"area", "perso"}, {"important", true},
            {"repeat", {{"freq", "weekly"}, {"interval", 2}}}, {"notes", "Kitchen sink"}};
        const auto pushed = push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, patch)}));
        QCOMPARE(pushed.status, 200);
        // The inner braces make a list of one string, so the reply expected is {"saved":["t-1"]}
        // and nothing else.
        COMPARE_JSON(pushed.document(), (Json{{"saved", {"t-1"}}}));

        const Json page = pull(m_ownerToken, 0);
        QCOMPARE(page["tasks"].size(), 1u);
        const TaskItem task = TaskItem::fromJson(page["tasks"][0]);
        QCOMPARE(task.id, u"t-1"_s);
        // The patch names no owner; the server takes it from the token.
        QCOMPARE(task.ownerId, m_owner.value(u"id"_s).toString());
        QCOMPARE(task.title, u"Call the plumber"_s);
        QCOMPARE(task.notes, u"Kitchen sink"_s);
        QCOMPARE(task.remindAt, u"2025-03-11T08:00:00.000Z"_s);
        QCOMPARE(task.dueDate, u"2025-03-12"_s);
        QCOMPARE(task.area, Area::Perso);
        QVERIFY(task.important);
        QCOMPARE(task.repeat->interval, 2);
        // Status and bucket were not in the patch, so these are the values a new task starts with.
        QCOMPARE(task.status, TaskStatus::Open);
        QCOMPARE(task.bucket, Bucket::Inbox);
        QCOMPARE(task.source, u"manual"_s);
        QVERIFY(!task.assigneeId);
        QVERIFY(!task.delegationStatus);
        // The creation time comes from the server's clock, which launch() set to 08:00 UTC.
        QCOMPARE(task.createdAt, u"2025-03-10T08:00:00.000Z"_s);
        QVERIFY(page["cursor"].get<qint64>() > 0);
        QCOMPARE(page["hasMore"].get<bool>(), false);
    }

    // Each row is a stored task, a second patch on it and the fields to find afterwards. Between
    // the two pushes the clock moves on by an hour, so times set by the second one read 09:00.
    void patchRules_data()
    {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QByteArray>("expected"); // keys that must hold these values; null: key absent
        // The JSON is stored as text. QByteArray is a type Qt Test can hold in a column, and text
        // lets patchRules() put a real id in place of "$assistant" before parsing.
        const auto row = [](const char* name, const Json& initial, const Json& patch, const Json& expected) {
            QTest::newRow(name) << QByteArray::fromStdString(initial.dump()) << QByteArray::fromStdString(patch.dump())
                                << QByteArray::fromStdString(expected.dump());
        };
        const Json dated{{"title", "Dated"}, {"remindAt", "2025-03-11T08:00:00.000Z"}, {"dueDate", "2025-03-12"},
            {"area", "work"}, {"readLater", true}, {"repeat", {{"freq", "daily"}, {"interval", 1}}}};
        row("null clears the reminder", dated, {{"remindAt", nullptr}},
            {{"remindAt", nullptr}, {"dueDate", "2025-03-12"}});
        row("null clears the deadline", dated, {{"dueDate", nullptr}}, {{"dueDate", nullptr}});
        row("null clears the repeat rule", dated, {{"repeat", nullptr}}, {{"repeat", nullptr}});
        row("null clears the tag", dated, {{"area", nullptr}}, {{"area", nullptr}});
        row("null clears read later", dated, {{"readLater", nullptr}}, {{"readLater", nullptr}});
        // For optional fields a value the server cannot read has the same effect as null: the
        // field is cleared and the push still answers 200. The rows for the repeat rule and the
        // deadline check the same rule with a wrong shape and a wrong type.
        row("an unknown tag clears it", dated, {{"area", "home"}}, {{"area", nullptr}});
        row("an unreadable rule clears it", dated, {{"repeat", Json::object()}}, {{"repeat", nullptr}});
        row("a number as deadline clears it", dated, {{"dueDate", 12}}, {{"dueDate", nullptr}});
        // A title is required, so null cannot clear it and the old one stays.
        row("null leaves the title", dated, {{"title", nullptr}}, {{"title", "Dated"}});
        // Status is required too, so an unknown value leaves the old one. "Done" with a capital is
        // unknown: the match is case-sensitive.
        row("an unknown status changes nothing", dated, {{"status", "Done"}}, {{"status", "open"}});
        // The stored status is a valid one, so that its loss can be seen. The patch spells its
        // value with a hyphen, while the spelling the server knows is "in_progress".
        row("an unknown delegation status clears it", {{"title", "x"}, {"delegationStatus", "blocked"}},
            {{"delegationStatus", "in-progress"}}, {{"delegationStatus", nullptr}});
        // These fields belong to the server. The first push set none of them, so "m" and "manual"
        // are the values given at creation, and they outlast the patch. A source is taken over at
        // creation, as createdTaskComesBack() shows, but not changed later.
        row("fields the client may not set stay", dated,
            {{"sortKey", "z"}, {"source", "web"}, {"completedAt", "2025-01-01T00:00:00.000Z"}, {"deletedAt", "x"}},
            {{"sortKey", "m"}, {"source", "manual"}, {"completedAt", nullptr}, {"deletedAt", nullptr}});
        row("done sets the completion time", {{"title", "x"}, {"remindAt", "2025-03-11T08:00:00.000Z"}},
            {{"status", "done"}},
            {{"status", "done"}, {"completedAt", "2025-03-10T09:00:00.000Z"},
                {"updatedAt", "2025-03-10T09:00:00.000Z"}});
        // "$assistant" stands for the id of an assistant of the owner's account.
        row("an assignee gets a delegation status", {{"title", "x"}}, {{"assigneeId", "$assistant"}},
            {{"assigneeId", "$assistant"}, {"delegationStatus", "todo"}});
        row("no assignee, no delegation status", {{"title", "x"}, {"assigneeId", "$assistant"}},
            {{"assigneeId", nullptr}}, {{"assigneeId", nullptr}, {"delegationStatus", nullptr}});
    }

    void patchRules()
    {
        QFETCH(QByteArray, initial);
        QFETCH(QByteArray, patch);
        QFETCH(QByteArray, expected);
        // Only rows that mention the placeholder pay for an extra invitation and sign-in. The same
        // id goes into all three texts, so the expected assignee matches the one sent.
        if (initial.contains("$assistant") || patch.contains("$assistant")) {
            const QByteArray id = assistantId();
            initial.replace("$assistant", id);
            patch.replace("$assistant", id);
            expected.replace("$assistant", id);
        }
        QCOMPARE(push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, JsonCodec::parse(initial))})).status, 200);
        // Moves from 08:00 to 09:00 between the pushes. Without this step, a time set by the
        // second push could not be told from one set at creation.
        QVERIFY(m_server.setClock(start.addSecs(3600)));
        QCOMPARE(push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, JsonCodec::parse(patch))})).status, 200);
        const Json task = taskOnServer(m_ownerToken, u"t-1"_s);
        const Json wanted = JsonCodec::parse(expected);
        for (const auto& [key, value] : wanted.items()) {
            // The server leaves an empty field out of the task instead of sending null, so null in
            // the table means the key must be missing. For other values, value() gives null for a
            // missing key, and the comparison then reports a mismatch.
            if (value.is_null())
                QVERIFY2(!task.contains(key), (key + " is still " + task.dump()).c_str());
            else
                COMPARE_JSON(task.value(key, Json()), value);
        }
    }

    // Three pushes to one task: created as done it has a completion time, an edit that leaves the
    // status alone keeps it, and only the change back to "open" removes it.
    void reopeningClearsCompletion()
    {
        push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, {{"title", "x"}, {"status", "done"}})}));
        QVERIFY(taskOnServer(m_ownerToken, u"t-1"_s).contains("completedAt"));
        push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, {{"notes", "still done"}})}));
        QVERIFY(taskOnServer(m_ownerToken, u"t-1"_s).contains("completedAt"));
        push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, {{"status", "open"}})}));
        QVERIFY(!taskOnServer(m_ownerToken, u"t-1"_s).contains("completedAt"));
    }

    void cursorPagesThroughChanges()
    {
        // Starts the server again with a page limit of 2, after init() has already started it with
        // the defaults. This also signs the owner in anew.
        launch({u"--page-size"_s, u"2"_s});
        Json batch = Json::array();
        for (int i = 1; i <= 5; ++i)
            batch.push_back(taskUpsert(u"t-%1"_s.arg(i), {{"title", "Task"}}));
        QCOMPARE(push(m_ownerToken, batch).status, 200);

        QStringList seen;
        qint64 cursor = 0;
        QList<qsizetype> pageSizes;
        // Three rounds are expected. The limit of ten stops the loop if the server keeps reporting
        // more pages.
        for (int round = 0; round < 10; ++round) {
            const Json page = pull(m_ownerToken, cursor);
            QVERIFY(page.is_object());
            const qint64 next = page["cursor"].get<qint64>();
            // If the cursor stood still while hasMore is true, a client would ask for the same
            // page for ever. On the last page it may stay where it is.
            QVERIFY2(next > cursor || !page["hasMore"].get<bool>(), "a page with more to come must move the cursor");
            QVERIFY(next >= cursor);
            QCOMPARE(page["users"].size(), 1u); // the account's people come with every page
            // Only tasks count here. The user sent with each page does not use up one of its two
            // places.
            pageSizes.append(qsizetype(page["tasks"].size()));
            for (const Json& task : page["tasks"])
                seen.append(JsonCodec::toQString(task["id"].get<std::string>()));
            cursor = next;
            if (!page["hasMore"].get<bool>())
                break;
        }
        // Five tasks at two per page give 2, 2 and 1. Together with the sorted list below, this
        // proves that no task was skipped or sent twice across page borders.
        QCOMPARE(pageSizes, (QList<qsizetype>{2, 2, 1}));
        seen.sort();
        QCOMPARE(seen, (QStringList{u"t-1"_s, u"t-2"_s, u"t-3"_s, u"t-4"_s, u"t-5"_s}));

        // Nothing new: an empty page that keeps the cursor.
        const Json quiet = pull(m_ownerToken, cursor);
        QCOMPARE(quiet["tasks"].size(), 0u);
        QCOMPARE(quiet["cursor"].get<qint64>(), cursor);

        // A change to an early task comes after the cursor, alone.
        push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, {{"title", "Renamed"}})}));
        // The cursor orders changes, not tasks: "t-1" was among the first five pushed, yet its new
        // title puts it after the cursor, while the other four stay behind it.
        const Json changed = pull(m_ownerToken, cursor);
        QCOMPARE(changed["tasks"].size(), 1u);
        COMPARE_JSON(changed["tasks"][0]["title"], Json("Renamed"));
        QVERIFY(changed["cursor"].get<qint64>() > cursor);

        // A cursor from the future is never moved back.
        COMPARE_JSON(pull(m_ownerToken, 1000000)["cursor"], Json(1000000));
    }

    void sinceMustBeAnInteger_data()
    {
        QTest::addColumn<QString>("since");
        QTest::addColumn<int>("status");
        QTest::newRow("zero") << u"0"_s << 200;
        QTest::newRow("negative reads as zero") << u"-5"_s << 200;
        QTest::newRow("word") << u"latest"_s << 400;
        QTest::newRow("fraction") << u"1.5"_s << 400;
        // The largest signed 64-bit integer is 9223372036854775807, with 19 digits; this number
        // has 20. It must be refused, not cut off or wrapped round to some other cursor.
        QTest::newRow("beyond 64 bits") << u"99999999999999999999"_s << 400;
    }

    void sinceMustBeAnInteger()
    {
        QFETCH(QString, since);
        QFETCH(int, status);
        // Calls the server directly because pull() takes an integer and hides the status of a
        // failed request.
        QCOMPARE(m_server.request("GET", u"api/sync?since="_s + since, QByteArray(), m_ownerToken).status, status);
    }

    void deletionsCarryDeletedAt()
    {
        push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, {{"title", "Gone soon"}})}));
        // Taken after the task was created, so the next page from here shows what the deletion
        // changed.
        const qint64 cursor = pull(m_ownerToken, 0)["cursor"].get<qint64>();
        QVERIFY(m_server.setClock(start.addSecs(60)));
        const auto deleted = push(m_ownerToken,
            Json::array({mutation("task", u"t-1"_s, "delete"), mutation("task", u"never-was"_s, "delete"),
                mutation("notification", u"unknown"_s, "upsert", {{"readAt", "2025-03-10T08:01:00.000Z"}})}));
        QCOMPARE(deleted.status, 200);
        // Ids the server has nothing to change for are still reported as saved: a delete of an
        // unknown task and a read mark on an unknown notification. That differs from a mutation
        // refused for lack of rights, which is left out (see eachRoleSeesItsTasks()).
        COMPARE_JSON(deleted.document()["saved"], (Json{"t-1", "never-was", "unknown"}));

        const Json page = pull(m_ownerToken, cursor);
        // A deleted task is still sent, marked with the time of its deletion, 60 seconds after the
        // start. Other devices learn of the deletion this way. "never-was" leaves no such entry.
        QCOMPARE(page["tasks"].size(), 1u);
        COMPARE_JSON(page["tasks"][0]["deletedAt"], Json("2025-03-10T08:01:00.000Z"));
        COMPARE_JSON(page["tasks"][0]["title"], Json("Gone soon"));

        // Edits that were queued before the deletion do not bring the task back.
        push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, {{"title", "Back?"}})}));
        const Json task = taskOnServer(m_ownerToken, u"t-1"_s);
        QVERIFY(task.contains("deletedAt"));
        COMPARE_JSON(task["title"], Json("Gone soon"));
    }

    void pushRefusesMalformedBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("{\"mutations\": [");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("no mutations") << QByteArray("{}");
        QTest::newRow("mutations not a list") << QByteArray("{\"mutations\": {}}");
        // Even a delete needs a "patch" key, which is why mutation() always writes one.
        QTest::newRow("mutation without patch")
            << QByteArray("{\"mutations\": [{\"entity\":\"task\",\"id\":\"a\",\"op\":\"delete\"}]}");
        // A number with a fraction makes the server refuse the whole body. A value of the wrong
        // type in a known field, such as 12 for a deadline, only clears that field.
        QTest::newRow("fraction in a patch") << QByteArray(
            "{\"mutations\": [{\"entity\":\"task\",\"id\":\"a\",\"op\":\"upsert\",\"patch\":{\"durationMin\":2.5}}]}");
        // The brackets balance, so this is well-formed JSON. The server has to answer 400 and
        // still be able to serve the pull that follows.
        QTest::newRow("nested a thousand deep")
            << "{\"mutations\": " + QByteArray(1000, '[') + QByteArray(1000, ']') + "}";
    }

    void pushRefusesMalformedBodies()
    {
        QFETCH(QByteArray, body);
        QCOMPARE(m_server.request("POST", u"api/sync"_s, body, m_ownerToken).status, 400);
        // The status alone would not show whether part of the body was applied, so this checks
        // that no task was stored.
        QCOMPARE(pull(m_ownerToken, 0)["tasks"].size(), 0u);
    }

    void eachRoleSeesItsTasks()
    {
        QJsonObject ada;
        QJsonObject ben;
        const QString adaToken = addAssistant("Ada", "ada@example.com", &ada);
        const QString benToken = addAssistant("Ben", "ben@example.com", &ben);
        const std::string adaId = ada.value(u"id"_s).toString().toStdString();
        const std::string benId = ben.value(u"id"_s).toString().toStdString();
        // One task for each assistant and one for nobody but the owner, so each pull below has
        // something it must show and something it must leave out.
        push(m_ownerToken,
            Json::array({taskUpsert(u"for-ada"_s, {{"title", "Ada's"}, {"assigneeId", adaId}}),
                taskUpsert(u"for-ben"_s, {{"title", "Ben's"}, {"assigneeId", benId}}),
                taskUpsert(u"mine"_s, {{"title", "Owner's"}})}));

        // An assistant's own task belongs to the account and is assigned to them.
        const auto own
            = push(adaToken, Json::array({taskUpsert(u"by-ada"_s, {{"title", "Ada made it"}, {"assigneeId", benId}})}));
        COMPARE_JSON(own.document()["saved"], (Json{"by-ada"}));
        const Json byAda = taskOnServer(m_ownerToken, u"by-ada"_s);
        COMPARE_JSON(byAda["ownerId"], Json(m_owner.value(u"id"_s).toString().toStdString()));
        COMPARE_JSON(byAda["assigneeId"], Json(adaId));
        COMPARE_JSON(byAda["delegationStatus"], Json("todo"));

        QCOMPARE(QSet<QString>(tasksById(pull(m_ownerToken, 0)).keyBegin(), tasksById(pull(m_ownerToken, 0)).keyEnd()),
            (QSet<QString>{u"for-ada"_s, u"for-ben"_s, u"mine"_s, u"by-ada"_s}));
        const Json adaPage = pull(adaToken, 0);
        QCOMPARE(QSet<QString>(tasksById(adaPage).keyBegin(), tasksById(adaPage).keyEnd()),
            (QSet<QString>{u"for-ada"_s, u"by-ada"_s}));
        // The owner, Ada and Ben: an assistant sees all the people of the account, though not all
        // of its tasks.
        QCOMPARE(adaPage["users"].size(), 3u);

        // An assistant cannot change, delegate or delete what is not theirs.
        const auto foreign = push(adaToken,
            Json::array({taskUpsert(u"for-ben"_s, {{"title", "Taken over"}}), mutation("task", u"mine"_s, "delete"),
                taskUpsert(u"for-ada"_s, {{"assigneeId", benId}})}));
        // Two kinds of refusal: the mutations on tasks that are not Ada's are rejected whole and
        // missing from "saved". The one on her own task is accepted, but its change of assignee is
        // dropped, as the last check below shows.
        COMPARE_JSON(foreign.document()["saved"], (Json{"for-ada"}));
        COMPARE_JSON(taskOnServer(m_ownerToken, u"for-ben"_s)["title"], Json("Ben's"));
        QVERIFY(!taskOnServer(m_ownerToken, u"mine"_s).contains("deletedAt"));
        COMPARE_JSON(taskOnServer(m_ownerToken, u"for-ada"_s)["assigneeId"], Json(adaId));

        // Someone else's account stays out of sight, even by id.
        const QString strangerToken = m_server.signIn(u"sam@example.com"_s);
        const auto stranger = push(strangerToken, Json::array({taskUpsert(u"mine"_s, {{"title", "Mine now"}})}));
        // The id exists in the owner's account, so the push neither changes that task nor creates
        // one with the same id for the stranger, as the empty page confirms.
        COMPARE_JSON(stranger.document()["saved"], Json::array());
        QCOMPARE(pull(strangerToken, 0)["tasks"].size(), 0u);
        COMPARE_JSON(taskOnServer(m_ownerToken, u"mine"_s)["title"], Json("Owner's"));
    }

    // When a task passes from one assistant to another, each gets a different view of the same
    // change: a deletion for the former, the full task for the new one.
    void reassignedTaskLeavesTheFormerAssistant()
    {
        QJsonObject ben;
        const QString adaToken = addAssistant("Ada", "ada@example.com");
        const QString benToken = addAssistant("Ben", "ben@example.com", &ben);
        const std::string benId = ben.value(u"id"_s).toString().toStdString();
        QJsonObject ada;
        // A second sign-in, to learn Ada's id. The token from the first one stays in use below.
        m_server.signIn(u"ada@example.com"_s, &ada);
        push(m_ownerToken,
            Json::array({taskUpsert(
                u"t-1"_s, {{"title", "Secret plan"}, {"assigneeId", ada.value(u"id"_s).toString().toStdString()}})}));
        const qint64 adaCursor = pull(adaToken, 0)["cursor"].get<qint64>();
        const qint64 benCursor = pull(benToken, 0)["cursor"].get<qint64>();

        // The title changes in the same patch as the assignee, so that any leak of the new state
        // to Ada would show up.
        push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, {{"assigneeId", benId}, {"title", "Renamed plan"}})}));
        const Json adaPage = pull(adaToken, adaCursor);
        QCOMPARE(adaPage["tasks"].size(), 1u);
        // For Ada the task looks deleted, so her client drops it, although it lives on in the
        // account. Title and assignee are withheld.
        const Json gone = adaPage["tasks"][0];
        QVERIFY(gone.contains("deletedAt"));
        COMPARE_JSON(gone["title"], Json("")); // the new state is none of Ada's business
        QVERIFY(!gone.contains("assigneeId"));

        const Json benPage = pull(benToken, benCursor);
        QCOMPARE(benPage["tasks"].size(), 1u);
        COMPARE_JSON(benPage["tasks"][0]["title"], Json("Renamed plan"));
        QVERIFY(!benPage["tasks"][0].contains("deletedAt"));
        COMPARE_JSON(benPage["tasks"][0]["delegationStatus"], Json("todo"));
    }

    // Each row is a repeating task and its state after being marked as done. If the rule has a
    // next date, the task reopens on that date; if not, it is completed as usual.
    void completingRepeatingTaskRollsForward_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QByteArray>("expected"); // null: the key is absent
        const auto row = [](const char* name, const Json& task, const Json& expected) {
            QTest::newRow(name) << QByteArray::fromStdString(task.dump()) << QByteArray::fromStdString(expected.dump());
        };
        const Json daily{{"freq", "daily"}, {"interval", 1}};
        row("daily reminder keeps its time of day, not its seconds",
            {{"remindAt", "2025-03-10T08:15:42.500Z"}, {"repeat", daily}},
            {{"status", "open"}, {"remindAt", "2025-03-11T08:15:00.000Z"}, {"completedAt", nullptr}});
        // The rule works in the user's local time. 08:00 UTC on 29 March is 09:00 in Paris; clocks
        // there go forward on 30 March, so 09:00 local time is then 07:00 UTC.
        row("the user's clock change is followed", {{"remindAt", "2025-03-29T08:00:00.000Z"}, {"repeat", daily}},
            {{"status", "open"}, {"remindAt", "2025-03-30T07:00:00.000Z"}});
        // The deadline lies two days after the reminder. The reminder moves a week, from the 10th
        // to the 17th, and the deadline moves with it, from the 12th to the 19th.
        row("deadline keeps its distance from the reminder",
            {{"remindAt", "2025-03-10T08:00:00.000Z"}, {"dueDate", "2025-03-12"},
                {"repeat", {{"freq", "weekly"}, {"interval", 1}}}},
            {{"remindAt", "2025-03-17T08:00:00.000Z"}, {"dueDate", "2025-03-19"}});
        // February 2025 has no 31st, so the date falls back to the 28th. The step is counted from
        // the old deadline and not from today: the result lies before 10 March, the current date
        // in the test.
        row("deadline only", {{"dueDate", "2025-01-31"}, {"repeat", {{"freq", "monthly"}, {"interval", 1}}}},
            {{"status", "open"}, {"dueDate", "2025-02-28"}, {"remindAt", nullptr}});
        row("assigned task starts over",
            {{"dueDate", "2025-03-10"}, {"repeat", daily}, {"assigneeId", "$assistant"},
                {"delegationStatus", "in_progress"}},
            {{"dueDate", "2025-03-11"}, {"delegationStatus", "todo"}});
        // The next date would be 11 March, past the rule's last day, 10 March, so the task is
        // completed and keeps its deadline.
        row("series over: completed",
            {{"dueDate", "2025-03-10"}, {"repeat", {{"freq", "daily"}, {"interval", 1}, {"until", "2025-03-10"}}}},
            {{"status", "done"}, {"dueDate", "2025-03-10"}, {"completedAt", "2025-03-10T09:00:00.000Z"}});
        // With neither reminder nor deadline there is no date to count from, so the rule has no
        // effect.
        row("no dates: completed", {{"repeat", daily}},
            {{"status", "done"}, {"completedAt", "2025-03-10T09:00:00.000Z"}});
    }

    void completingRepeatingTaskRollsForward()
    {
        QFETCH(QByteArray, task);
        QFETCH(QByteArray, expected);
        if (task.contains("$assistant"))
            task.replace("$assistant", assistantId());
        // The server needs the user's time zone to keep local times across a clock change; the row
        // about 29 March depends on it.
        QCOMPARE(m_server.request("PATCH", u"api/me"_s, Json{{"timezone", "Europe/Paris"}}, m_ownerToken).status, 200);
        Json initial = JsonCodec::parse(task);
        initial["title"] = "Water the plants";
        push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, initial)}));
        // An hour passes before the task is marked as done. This tells a completion time of 09:00
        // from the creation at 08:00, and lets the last check show that a roll-forward leaves
        // updatedAt at 08:00.
        QVERIFY(m_server.setClock(start.addSecs(3600)));
        QCOMPARE(push(m_ownerToken, Json::array({taskUpsert(u"t-1"_s, {{"status", "done"}})})).status, 200);

        const Json after = taskOnServer(m_ownerToken, u"t-1"_s);
        const Json wanted = JsonCodec::parse(expected);
        for (const auto& [key, value] : wanted.items()) {
            if (value.is_null())
                QVERIFY2(!after.contains(key), (key + " is still " + after.dump()).c_str());
            else
                COMPARE_JSON(after.value(key, Json()), value);
        }
        if (after["status"] == "open") // a roll-forward keeps the update time, as the client does
            COMPARE_JSON(after["updatedAt"], Json("2025-03-10T08:00:00.000Z"));
    }

    void commentsReachTheirReaders()
    {
        QJsonObject bea;
        const QString beaToken = addAssistant("Bea Marsh", "bea@example.com", &bea);
        const std::string beaId = bea.value(u"id"_s).toString().toStdString();
        const std::string ownerId = m_owner.value(u"id"_s).toString().toStdString();
        push(m_ownerToken,
            Json::array({taskUpsert(u"t-1"_s, {{"title", "Book flights"}, {"assigneeId", beaId}}),
                taskUpsert(u"private"_s, {{"title", "Owner only"}})}));
        // Taken after the assignment, whose own notification would otherwise be counted with the
        // mention.
        const qint64 beaCursor = pull(beaToken, 0)["cursor"].get<qint64>();

        push(m_ownerToken,
            Json::array(
                {mutation("comment", u"c-1"_s, "upsert", {{"taskId", "t-1"}, {"body", "@bea window seat please"}}),
                    mutation("comment", u"c-2"_s, "upsert", {{"taskId", "private"}, {"body", "Not for Bea"}}),
                    mutation("comment", u"c-3"_s, "upsert", {{"taskId", "no-such-task"}, {"body", "Lost"}})}));
        const Json page = pull(beaToken, beaCursor);
        // Of the three comments only c-1 reaches Bea: c-2 is on a task she cannot see, and c-3
        // names a task that does not exist.
        QCOMPARE(page["comments"].size(), 1u);
        COMPARE_JSON(page["comments"][0]["id"], Json("c-1"));
        COMPARE_JSON(page["comments"][0]["authorId"], Json(ownerId));
        COMPARE_JSON(page["comments"][0]["createdAt"], Json("2025-03-10T08:00:00.000Z"));
        // Bea is both the assignee and the person mentioned, yet she gets one notification, and it
        // is the mention.
        QCOMPARE(page["notifications"].size(), 1u);
        const Json mention = page["notifications"][0];
        COMPARE_JSON(mention["kind"], Json("mention"));
        COMPARE_JSON(mention["taskId"], Json("t-1"));
        QVERIFY(!mention.contains("readAt"));

        // Bea answers; the owner hears of it, and Bea's read mark sticks.
        const qint64 ownerCursor = pull(m_ownerToken, 0)["cursor"].get<qint64>();
        push(beaToken,
            Json::array({mutation("comment", u"c-4"_s, "upsert", {{"taskId", "t-1"}, {"body", "Done."}}),
                mutation("notification", JsonCodec::toQString(mention["id"].get<std::string>()), "upsert",
                    {{"readAt", "2025-03-10T08:05:00.000Z"}})}));
        const Json ownerPage = pull(m_ownerToken, ownerCursor);
        // Bea's answer mentions nobody, so the owner gets the plain "comment" kind, with Bea as
        // the one who acted.
        QCOMPARE(ownerPage["notifications"].size(), 1u);
        COMPARE_JSON(ownerPage["notifications"][0]["kind"], Json("comment"));
        COMPARE_JSON(ownerPage["notifications"][0]["actorId"], Json(beaId));
        // Read from the beginning, so the list also holds the notification of the assignment. The
        // loop therefore looks for the mention by its id, and the empty default covers
        // notifications without a read time.
        const Json beaNotifications = pull(beaToken, 0)["notifications"];
        bool readMarked = false;
        for (const Json& notification : beaNotifications)
            readMarked |= notification["id"] == mention["id"]
                && notification.value("readAt", "") == "2025-03-10T08:05:00.000Z";
        QVERIFY(readMarked);
    }

    // An owner delegates only within the account: an assignee from elsewhere is dropped from the
    // patch (the rest of it applies), and nobody outside hears of the task.
    void assignmentStaysInTheAccount_data()
    {
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<bool>("assigned");
        QTest::newRow("an assistant of the account") << u"own"_s << true;
        QTest::newRow("the owner") << u"owner"_s << true;
        QTest::newRow("an assistant of another account") << u"foreign"_s << false;
        QTest::newRow("the owner of another account") << u"foreign-owner"_s << false;
        QTest::newRow("nobody known") << u"u-unknown"_s << false;
    }

    void assignmentStaysInTheAccount()
    {
        QFETCH(QString, assignee);
        QFETCH(bool, assigned);
        QJsonObject cal;
        addAssistant("Cal", "cal@example.com", &cal);
        QJsonObject sam;
        // Nobody invited Sam, so this sign-in creates a second account with Sam as its owner. Zed
        // is then invited into that one.
        const QString samToken = m_server.signIn(u"sam@example.com"_s, &sam);
        m_server.request("POST", u"api/team"_s, Json{{"name", "Zed"}, {"email", "zed@example.com"}}, samToken);
        QJsonObject zed;
        const QString zedToken = m_server.signIn(u"zed@example.com"_s, &zed);
        const QHash<QString, QString> ids{{u"own"_s, cal.value(u"id"_s).toString()},
            {u"owner"_s, m_owner.value(u"id"_s).toString()}, {u"foreign"_s, zed.value(u"id"_s).toString()},
            {u"foreign-owner"_s, sam.value(u"id"_s).toString()}};
        // A name missing from the map stands for itself, so "u-unknown" is sent as it is, an id
        // that belongs to nobody.
        const QString id = ids.value(assignee, assignee);

        const auto pushed = push(m_ownerToken,
            Json::array({taskUpsert(u"t-1"_s, {{"title", "Payroll"}}),
                taskUpsert(u"t-1"_s, {{"assigneeId", id.toStdString()}, {"notes", "Before Friday"}})}));
        // Both mutations count as saved, even when the assignee is dropped, and an id is listed
        // once per mutation, so "t-1" appears twice.
        COMPARE_JSON(pushed.document()["saved"], (Json{"t-1", "t-1"}));
        const Json task = taskOnServer(m_ownerToken, u"t-1"_s);
        COMPARE_JSON(task["notes"], Json("Before Friday"));
        if (assigned)
            COMPARE_JSON(task["assigneeId"], Json(id.toStdString()));
        else
            QVERIFY2(!task.contains("assigneeId"), task.dump().c_str());
        // Checked in every row, including those with a permitted assignee: neither the task nor a
        // notification may reach the other account.
        for (const QString& token : {samToken, zedToken}) {
            const Json page = pull(token, 0);
            QCOMPARE(page["tasks"].size(), 0u);
            QCOMPARE(page["notifications"].size(), 0u);
        }
    }

    void assigneeHearsOfDelegation()
    {
        QJsonObject cal;
        const QString calToken = addAssistant("Cal", "cal@example.com", &cal);
        // The batch is applied in order. When c-0 arrives, "t-1" does not exist yet, so the
        // comment is dropped and not kept for later; c-1 comes after the task and stays.
        push(m_ownerToken,
            Json::array({mutation("comment", u"c-0"_s, "upsert", {{"taskId", "t-1"}, {"body", "x"}}),
                taskUpsert(u"t-1"_s, {{"title", "Renew passport"}}),
                mutation("comment", u"c-1"_s, "upsert", {{"taskId", "t-1"}, {"body", "Earlier"}})}));
        // At this point Cal has no access to the task, and both it and its comment are older than
        // this cursor. Whatever the next pull shows of them is there because of the delegation.
        const qint64 cursor = pull(calToken, 0)["cursor"].get<qint64>();
        push(m_ownerToken,
            Json::array({taskUpsert(u"t-1"_s, {{"assigneeId", cal.value(u"id"_s).toString().toStdString()}})}));
        const Json page = pull(calToken, cursor);
        QCOMPARE(page["notifications"].size(), 1u);
        COMPARE_JSON(page["notifications"][0]["kind"], Json("assigned"));
        // The discussion so far comes along with the task.
        QCOMPARE(page["comments"].size(), 1u);
        COMPARE_JSON(page["comments"][0]["body"], Json("Earlier"));
    }
};

// Runs the test without a GUI application object, so it needs no display but still has the event
// loop that networking and processes rely on. The moc file is included below because a class with
// Q_OBJECT defined in a .cpp file needs its generated code in the same file.
QTEST_GUILESS_MAIN(SyncTest)
#include "synctest.moc"
