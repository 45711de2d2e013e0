/*
 * Tests how Me, Member, Comment, AppNotification, Connection, SyncPage and CaptureResult are read
 * from JSON and, apart from CaptureResult, written back. A record row names a record, a JSON
 * pointer and a replacement value: sample() supplies the starting document, edited() changes one
 * spot in it, and kind() picks the functions that read, write and compare that record. The page
 * rows edit a fixture the same way, while the capture rows carry their whole text. Failures are
 * checked through the path held by the DecodeError, and a null expected path stands for a document
 * that must read.
 */
#include "model/appnotification.h"
#include "model/captureresult.h"
#include "model/comment.h"
#include "model/connection.h"
#include "model/environment.h"
#include "model/me.h"
#include "model/member.h"
#include "model/syncpage.h"
#include "testlib/fixtures.h"

#include <QFile>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString dumped(const Json& json)
{
    return QString::fromStdString(json.dump());
}

using Fixtures::fixture;

// Takes the document by value, so the caller's copy stays as it was. An empty value removes the
// key at the pointer; other bytes are parsed as JSON and put there, which adds the key if it is
// not there yet. For "/tasks/1/status" with an empty value, the parent "/tasks/1" is looked up and
// "status" erased from it. Removal needs a parent that exists and is an object, and a pointer that
// is not empty, because the root has no last piece to erase.
Json edited(Json json, const QString& pointer, const QByteArray& value)
{
    const Json::json_pointer at(pointer.toStdString());
    if (value.isEmpty())
        json.at(at.parent_pointer()).erase(at.back());
    else
        json[at] = JsonCodec::parse(value);
    return json;
}

// Turns a read into its outcome: nullopt when fromJson succeeds, otherwise the path of the field
// that stopped it. Just DecodeError is caught, so another exception leaves this function and makes
// the test fail instead of passing for a decoding failure.
template <typename T> std::optional<QString> failurePath(const Json& json)
{
    try {
        T::fromJson(json);
        return std::nullopt;
    } catch (const DecodeError& error) {
        return error.path();
    }
}

// One record kind: its reader with the path of its failure, and its writer after a read.
struct Kind
{
    // Gives nullopt for a document that reads.
    std::function<std::optional<QString>(const Json&)> failure;
    // Needs a document that reads, as a DecodeError is not caught here. recordsRead therefore
    // checks the failure path first.
    std::function<Json(const Json&)> readAndWrite;
    // First whether the two records are equal, then whether their hashes are. Both documents must
    // read.
    std::function<std::pair<bool, bool>(const Json&, const Json&)> equalAndSameHash;
};

// Hides the record type behind plain functions, so that one test slot can serve every record named
// in a table. T needs fromJson, toJson, == and qHash.
template <typename T> Kind kindOf()
{
    return Kind{
        [](const Json& json) { return failurePath<T>(json); },
        [](const Json& json) { return T::fromJson(json).toJson(); },
        [](const Json& a, const Json& b) {
            const T first = T::fromJson(a);
            const T second = T::fromJson(b);
            return std::pair{first == second, qHash(first) == qHash(second)};
        },
    };
}

// Looks up the functions by the name used in the "record" column. The table is built on the first
// call. A name missing from it yields a Kind with empty functions, and calling one throws
// std::bad_function_call, so a new record needs an entry here and in sample().
Kind kind(const QString& name)
{
    static const QHash<QString, Kind> kinds{
        {u"me"_s, kindOf<Me>()},
        {u"member"_s, kindOf<Member>()},
        {u"comment"_s, kindOf<Comment>()},
        {u"notification"_s, kindOf<AppNotification>()},
        {u"connection"_s, kindOf<Connection>()},
    };
    return kinds.value(name);
}

// Parses a new document on each call. The samples include the keys a record can do without, such
// as ownerId, deletedAt, readAt and lastSyncAt, so that a row can test their absence by removing
// them.
Json sample(const QString& name)
{
    static const QHash<QString, QByteArray> samples{
        {u"me"_s,
            R"({"id": "u-2", "email": "a@example.com", "name": "Adam", "role": "assistant", "ownerId": "u-1", "timezone": "Europe/Paris"})"},
        {u"member"_s, R"({"id": "u-2", "email": "a@example.com", "name": "Adam", "role": "assistant"})"},
        {u"comment"_s,
            R"({"id": "c-1", "taskId": "t-1", "authorId": "u-2", "body": "On it", "createdAt": "2024-06-10T09:00:00.000Z", "deletedAt": "2024-06-11T09:00:00.000Z"})"},
        {u"notification"_s,
            R"({"id": "n-1", "kind": "comment", "taskId": "t-1", "actorId": "u-2", "body": "On it", "createdAt": "2024-06-10T09:00:00.000Z", "readAt": "2024-06-10T10:00:00.000Z"})"},
        {u"connection"_s,
            R"({"id": "k-1", "provider": "slack", "account": "acme.slack.com", "lastSyncAt": "2024-06-10T09:00:00Z"})"},
    };
    return JsonCodec::parse(samples.value(name));
}

} // namespace

// The slots come in pairs: Qt Test runs the one ending in _data first to fill the table, then
// calls its partner once per row.
class PeopleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        // Held in a member because a local pin would be destroyed at the end of this slot, before
        // the first test runs.
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2024, 6, 12), QTime(10, 0), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    // Each row makes at most one change to a sample. An empty pointer leaves the sample as it is,
    // and an empty value removes the key, which is a different case from the value null. The
    // expected failure has to be a null QString, not merely an empty one, for a row that must
    // read.
    void recordsRead_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("failure");

        QTest::newRow("me as sent") << u"me"_s << QString() << QByteArray() << QString();
        QTest::newRow("me without ownerId") << u"me"_s << u"/ownerId"_s << QByteArray() << QString();
        QTest::newRow("me with null ownerId") << u"me"_s << u"/ownerId"_s << QByteArray("null") << QString();
        QTest::newRow("me without timezone") << u"me"_s << u"/timezone"_s << QByteArray() << u"timezone"_s;
        QTest::newRow("me with null email") << u"me"_s << u"/email"_s << QByteArray("null") << u"email"_s;
        QTest::newRow("me with a number role") << u"me"_s << u"/role"_s << QByteArray("1") << u"role"_s;
        // The sample has no "plan" key, so edited() adds it. The reader must ignore it and the
        // writer must not bring it back.
        QTest::newRow("me with unknown keys") << u"me"_s << u"/plan"_s << QByteArray("\"pro\"") << QString();
        // A role is kept as free text: "Assistant" reads and is written back with its capital. The
        // notification kind and the connection provider below are closed sets, where a capital
        // letter is a failure.
        QTest::newRow("member with a capital role")
            << u"member"_s << u"/role"_s << QByteArray("\"Assistant\"") << QString();
        QTest::newRow("member without name") << u"member"_s << u"/name"_s << QByteArray() << u"name"_s;
        QTest::newRow("member without id") << u"member"_s << u"/id"_s << QByteArray() << u"id"_s;
        QTest::newRow("comment without deletedAt") << u"comment"_s << u"/deletedAt"_s << QByteArray() << QString();
        QTest::newRow("comment without body") << u"comment"_s << u"/body"_s << QByteArray() << u"body"_s;
        // Timestamps are read as text, so a number is refused even though it could be taken for
        // seconds.
        QTest::newRow("comment with a number createdAt")
            << u"comment"_s << u"/createdAt"_s << QByteArray("1718010000") << u"createdAt"_s;
        QTest::newRow("notification without readAt") << u"notification"_s << u"/readAt"_s << QByteArray() << QString();
        QTest::newRow("notification with null readAt")
            << u"notification"_s << u"/readAt"_s << QByteArray("null") << QString();
        QTest::newRow("mention") << u"notification"_s << u"/kind"_s << QByteArray("\"mention\"") << QString();
        QTest::newRow("assigned") << u"notification"_s << u"/kind"_s << QByteArray("\"assigned\"") << QString();
        QTest::newRow("kind with a capital")
            << u"notification"_s << u"/kind"_s << QByteArray("\"Mention\"") << u"kind"_s;
        QTest::newRow("kind unknown") << u"notification"_s << u"/kind"_s << QByteArray("\"like\"") << u"kind"_s;
        QTest::newRow("kind missing") << u"notification"_s << u"/kind"_s << QByteArray() << u"kind"_s;
        QTest::newRow("notification without actor")
            << u"notification"_s << u"/actorId"_s << QByteArray() << u"actorId"_s;
        QTest::newRow("connection never synced") << u"connection"_s << u"/lastSyncAt"_s << QByteArray() << QString();
        QTest::newRow("gmail connection") << u"connection"_s << u"/provider"_s << QByteArray("\"gmail\"") << QString();
        QTest::newRow("provider with a capital")
            << u"connection"_s << u"/provider"_s << QByteArray("\"Slack\"") << u"provider"_s;
        QTest::newRow("connection without account") << u"connection"_s << u"/account"_s << QByteArray() << u"account"_s;
    }
    void recordsRead()
    {
        QFETCH(QString, record);
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QString, failure);
        // The unedited row has to bypass edited(), which would try to remove the root of the
        // document.
        const Json document = pointer.isEmpty() ? sample(record) : edited(sample(record), pointer, value);
        const auto path = kind(record).failure(document);
        if (!failure.isNull()) {
            // Also fails when the document reads although it should not, since path is then
            // nullopt. Nothing can be written back for such a row, so the slot ends here.
            QCOMPARE(path, failure);
            return;
        }
        QCOMPARE(path, std::nullopt);
        // Written back: every key it knows with its value, no nulls, nothing else.
        Json expected = document;
        // "plan" is the one unknown key the table uses; erasing it does nothing in the other rows.
        // A row with another unknown key would need it erased here too.
        expected.erase("plan");
        // A null optional field reads as absent, and the writer leaves it out. mid(1) turns
        // "/ownerId" into the key "ownerId", which works for top-level pointers only.
        if (value == "null")
            expected.erase(pointer.mid(1).toStdString());
        QCOMPARE(dumped(kind(record).readAndWrite(document)), dumped(expected));
    }

    // Each row changes one field to another value that still reads, so a difference can come from
    // that field alone. A new field in a record needs a row here, or leaving it out of == or qHash
    // would go unnoticed.
    void recordsCompareEveryField_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value");

        QTest::newRow("me ownerId absent") << u"me"_s << u"/ownerId"_s << QByteArray();
        QTest::newRow("me ownerId empty") << u"me"_s << u"/ownerId"_s << QByteArray("\"\"");
        QTest::newRow("me timezone") << u"me"_s << u"/timezone"_s << QByteArray("\"Europe/Berlin\"");
        QTest::newRow("me role") << u"me"_s << u"/role"_s << QByteArray("\"owner\"");
        QTest::newRow("me name") << u"me"_s << u"/name"_s << QByteArray("\"adam\"");
        QTest::newRow("me email") << u"me"_s << u"/email"_s << QByteArray("\"b@example.com\"");
        QTest::newRow("me id") << u"me"_s << u"/id"_s << QByteArray("\"u-3\"");
        QTest::newRow("member role") << u"member"_s << u"/role"_s << QByteArray("\"Assistant\"");
        QTest::newRow("member email") << u"member"_s << u"/email"_s << QByteArray("\"b@example.com\"");
        QTest::newRow("member name") << u"member"_s << u"/name"_s << QByteArray("\"Ada\"");
        QTest::newRow("member id") << u"member"_s << u"/id"_s << QByteArray("\"u-3\"");
        QTest::newRow("comment deletedAt absent") << u"comment"_s << u"/deletedAt"_s << QByteArray();
        QTest::newRow("comment body") << u"comment"_s << u"/body"_s << QByteArray("\"On it!\"");
        QTest::newRow("comment taskId") << u"comment"_s << u"/taskId"_s << QByteArray("\"t-2\"");
        QTest::newRow("comment authorId") << u"comment"_s << u"/authorId"_s << QByteArray("\"u-1\"");
        // The same instant as in the sample, written without milliseconds. The records must still
        // differ, because timestamps are compared as text.
        QTest::newRow("comment createdAt") << u"comment"_s << u"/createdAt"_s << QByteArray("\"2024-06-10T09:00:00Z\"");
        QTest::newRow("notification readAt absent") << u"notification"_s << u"/readAt"_s << QByteArray();
        QTest::newRow("notification kind") << u"notification"_s << u"/kind"_s << QByteArray("\"mention\"");
        QTest::newRow("notification body") << u"notification"_s << u"/body"_s << QByteArray("\"\"");
        QTest::newRow("notification actor") << u"notification"_s << u"/actorId"_s << QByteArray("\"u-1\"");
        QTest::newRow("notification task") << u"notification"_s << u"/taskId"_s << QByteArray("\"t-2\"");
        QTest::newRow("notification createdAt")
            << u"notification"_s << u"/createdAt"_s << QByteArray("\"2024-06-10T09:00:01.000Z\"");
        QTest::newRow("connection provider") << u"connection"_s << u"/provider"_s << QByteArray("\"gmail\"");
        QTest::newRow("connection lastSyncAt absent") << u"connection"_s << u"/lastSyncAt"_s << QByteArray();
        QTest::newRow("connection account") << u"connection"_s << u"/account"_s << QByteArray("\"other\"");
        QTest::newRow("connection id") << u"connection"_s << u"/id"_s << QByteArray("\"k-2\"");
    }
    void recordsCompareEveryField()
    {
        QFETCH(QString, record);
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        const Json original = sample(record);
        // The two records come from separate reads, so this shows equality by content and not by
        // identity.
        QCOMPARE(kind(record).equalAndSameHash(original, original), std::pair(true, true));
        // Unequal values may share a hash in general. Asking for different hashes on these fixed
        // inputs shows that the changed field takes part in qHash.
        QCOMPARE(kind(record).equalAndSameHash(original, edited(original, pointer, value)), std::pair(false, false));
    }

    void syncPageReadsEverything()
    {
        const SyncPage page = SyncPage::fromJson(fixture(u"syncpage.json"_s));
        // A failed QCOMPARE or QVERIFY leaves the slot, so the size checks also guard the indexing
        // that follows them, and the check on notifications guards its dereference.
        QCOMPARE(page.tasks.size(), 3);
        QCOMPARE(page.tasks[0].area, Area::Perso);
        QCOMPARE(page.tasks[1].delegationStatus, DelegationStatus::Done);
        QCOMPARE(page.tasks[2].deletedAt, u"2024-06-10T10:00:00Z"_s);
        QCOMPARE(page.comments.size(), 1);
        QCOMPARE(page.comments[0].body, u"Done, see mail."_s);
        QVERIFY(page.notifications);
        QCOMPARE(page.notifications->size(), 2);
        QCOMPARE(page.notifications->at(0).kind, AppNotification::Kind::Assigned);
        QCOMPARE(page.notifications->at(1).readAt, std::nullopt);
        QCOMPARE(page.users.size(), 2);
        QCOMPARE(page.users[1].role, u"assistant"_s);
        // Above 2^53: the cursor must not pass through a double.
        QCOMPARE(page.cursor, Q_INT64_C(9007199254740993));
        QCOMPARE(page.hasMore, true);
        // Compares decoded pages, not JSON text. The writer must keep the cursor exact as well:
        // 9007199254740993 is 2^53 + 1 and would come back as 9007199254740992 after a trip
        // through a double.
        QCOMPARE(SyncPage::fromJson(page.toJson()), page);
    }

    // One bad item fails the whole page instead of being left out of its list. The pointer
    // "/tasks/1/status" says where to edit, and the expected path "tasks[1].status" says where the
    // reader must report it. Only the notifications list may be absent or null.
    void syncPageReadsWhole_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("failure");

        QTest::newRow("no notifications") << u"/notifications"_s << QByteArray() << QString();
        QTest::newRow("null notifications") << u"/notifications"_s << QByteArray("null") << QString();
        QTest::newRow("empty lists") << u"/tasks"_s << QByteArray("[]") << QString();
        QTest::newRow("no users") << u"/users"_s << QByteArray() << u"users"_s;
        QTest::newRow("null users") << u"/users"_s << QByteArray("null") << u"users"_s;
        QTest::newRow("no tasks") << u"/tasks"_s << QByteArray() << u"tasks"_s;
        QTest::newRow("no comments") << u"/comments"_s << QByteArray() << u"comments"_s;
        QTest::newRow("tasks as an object") << u"/tasks"_s << QByteArray("{}") << u"tasks"_s;
        QTest::newRow("one task with a bad status")
            << u"/tasks/1/status"_s << QByteArray("\"closed\"") << u"tasks[1].status"_s;
        QTest::newRow("one task without sortKey") << u"/tasks/2/sortKey"_s << QByteArray() << u"tasks[2].sortKey"_s;
        // The item itself is wrong here, so the path ends at its index with no field name.
        QTest::newRow("one null task") << u"/tasks/0"_s << QByteArray("null") << u"tasks[0]"_s;
        QTest::newRow("one comment without body") << u"/comments/0/body"_s << QByteArray() << u"comments[0].body"_s;
        QTest::newRow("one notification with a capital kind")
            << u"/notifications/1/kind"_s << QByteArray("\"Mention\"") << u"notifications[1].kind"_s;
        QTest::newRow("one member without role") << u"/users/0/role"_s << QByteArray() << u"users[0].role"_s;
        QTest::newRow("cursor with a fraction") << u"/cursor"_s << QByteArray("12.5") << u"cursor"_s;
        QTest::newRow("cursor as text") << u"/cursor"_s << QByteArray("\"12\"") << u"cursor"_s;
        // One more than the largest qint64. It would fit an unsigned 64-bit number, so the reader
        // must check the range and not let it wrap to a negative cursor.
        QTest::newRow("cursor above 64 bits") << u"/cursor"_s << QByteArray("9223372036854775808") << u"cursor"_s;
        QTest::newRow("no hasMore") << u"/hasMore"_s << QByteArray() << u"hasMore"_s;
        QTest::newRow("hasMore as 1") << u"/hasMore"_s << QByteArray("1") << u"hasMore"_s;
    }
    void syncPageReadsWhole()
    {
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QString, failure);
        const Json document = edited(fixture(u"syncpage.json"_s), pointer, value);
        // Covers both outcomes: success must give nullopt, and failure must give exactly the
        // expected path.
        QCOMPARE(failurePath<SyncPage>(document), failure.isNull() ? std::nullopt : std::optional(failure));
        // Removed and null notifications must both end as nullopt, which stays distinct from an
        // empty list.
        if (failure.isNull() && pointer == u"/notifications")
            QCOMPARE(SyncPage::fromJson(document).notifications, std::nullopt);
    }

    // The documents are assembled as text around one shared task. A fault inside the task must be
    // reported with its outer key in front, as in "task.status".
    void captureResultReads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failure");

        const QByteArray task = R"({"id": "t-9", "ownerId": "u-1", "title": "Call Sam", "notes": "", "status": "open",
            "bucket": "inbox", "important": false, "source": "web", "sortKey": "m", "createdAt": "2024-06-12T10:00:00Z",
            "updatedAt": "2024-06-12T10:00:00Z"})";
        QTest::newRow("task and message")
            << R"({"task": )" + task + R"(, "message": "Added for tomorrow"})" << QString();
        QTest::newRow("no message") << R"({"task": )" + task + "}" << u"message"_s;
        QTest::newRow("null message") << R"({"task": )" + task + R"(, "message": null})" << u"message"_s;
        QTest::newRow("no task") << QByteArray(R"({"message": "Added"})") << u"task"_s;
        // QByteArray::replace changes the array in place, so it works on a copy and the shared
        // task stays intact for other rows.
        QTest::newRow("bad task") << R"({"task": )" + QByteArray(task).replace("\"open\"", "\"Open\"")
                + R"(, "message": "Added"})"
                                  << u"task.status"_s;
    }
    void captureResultReads()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, failure);
        const Json document = JsonCodec::parse(text);
        QCOMPARE(failurePath<CaptureResult>(document), failure.isNull() ? std::nullopt : std::optional(failure));
        // These values belong to the one row that reads; another successful row would need the
        // same id and message, or columns of its own.
        if (failure.isNull()) {
            const CaptureResult result = CaptureResult::fromJson(document);
            QCOMPARE(result.task.id, u"t-9"_s);
            QCOMPARE(result.message, u"Added for tomorrow"_s);
        }
    }
};

// Provides a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(PeopleTest)
#include "peopletest.moc"
