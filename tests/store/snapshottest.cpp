/*
 * Checks that a store snapshot survives the trip through JSON text and the disk, and what becomes
 * of damaged, missing or half-written files. Helpers derive documents from a JSON fixture and run
 * two decoders over the same bytes, one streaming and one working on a parsed tree, requiring the
 * same result or the same error path. The tests take rows from their `_data` functions and use
 * temporary folders for loading, writing, removing and salvaging. For the kill test the executable
 * starts itself again with `--write-forever`, so `main` chooses between running the tests and
 * writing without end.
 */
#include "store/snapshot.h"

#include "model/environment.h"
#include "model/syncpage.h"
#include "testlib/fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Fixtures::fixtureBytes;

// Parses the fixture anew on each call, so a caller may change the tree it gets without affecting
// other rows or tests.
Json fixture()
{
    return JsonCodec::parse(fixtureBytes(u"snapshot.json"_s));
}

// Sets the value at `pointer`, or removes it when `value` is empty.
Json edited(Json json, const QString& pointer, const QByteArray& value)
{
    // An empty pointer names the root, so `edited(json, "", "[]")` replaces the whole document.
    // Removing needs a parent that exists, since `at` throws otherwise.
    const Json::json_pointer at(pointer.toStdString());
    if (value.isEmpty())
        json.at(at.parent_pointer()).erase(at.back());
    else
        json[at] = JsonCodec::parse(value);
    return json;
}

// The top-level keys of `changes` set on `base`, or removed where `changes` holds null.
Json changed(Json base, const Json& changes)
{
    // The merge is shallow: a key in `changes` replaces the whole section, so `{"tasks": {}}`
    // empties the tasks instead of leaving them as they were.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Null stands for "key absent" here, so a difference cannot ask for a key whose value is
        // null.
        if (it->is_null())
            base.erase(it.key());
        else
            base[it.key()] = *it;
    }
    return base;
}

// Turns the document into a QString so that a failing QCOMPARE prints both sides as readable JSON.
QString text(const Json& json)
{
    return QString::fromStdString(json.dump());
}

// A file that cannot be opened gives empty bytes, the same as an empty file; a test that must tell
// the two apart has to check for existence itself.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here returns from this helper alone, and the calling test runs on. The bytes
// are flushed when `file` is destroyed at the end, so the file is complete once the call returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file's text without the generation a write puts first, and that generation.
std::pair<QByteArray, qint64> withoutGeneration(const QByteArray& bytes)
{
    // The match is on the exact compact form, with the generation first and no spaces. For
    // `{"generation":12,"queue":[]}` the key is 14 bytes long and the comma is at 16, so the
    // result is `{"queue":[]}` and 12. Another member has to follow the generation, because its
    // comma marks where the number ends.
    static const QByteArray key = "{\"generation\":";
    if (!bytes.startsWith(key))
        return {bytes, 0};
    const qsizetype end = bytes.indexOf(',', key.size());
    return {'{' + bytes.mid(end + 1), bytes.mid(key.size(), end - key.size()).toLongLong()};
}

// Gives nullopt when the document decodes and the error's path when it does not. An empty path is
// still a failure: it is what an error at the top level gives.
std::optional<QString> decodeFailure(const Json& json)
{
    try {
        StoreSnapshot::fromJson(json);
        return std::nullopt;
    } catch (const DecodeError& error) {
        return error.path();
    }
}

// Reads the text as the file reader does (record by record) and as a whole document; both must
// come to the same snapshot or fail at the same place.
void compareReaders(const QByteArray& bytes)
{
    // Each reader ends with either a snapshot or a failure path. Parsing is inside the second
    // `try` too, so text that is not JSON must surface as a DecodeError from both readers. A
    // failed comparison leaves this helper but not its caller, which is why callers that go on to
    // other checks ask `currentTestFailed()` first.
    std::optional<StoreSnapshot> streamed;
    std::optional<QString> streamFailure;
    try {
        streamed = StoreSnapshot::decode(bytes);
    } catch (const DecodeError& error) {
        streamFailure = error.path();
    }
    std::optional<StoreSnapshot> whole;
    std::optional<QString> wholeFailure;
    try {
        whole = StoreSnapshot::fromJson(JsonCodec::parse(bytes));
    } catch (const DecodeError& error) {
        wholeFailure = error.path();
    }
    QCOMPARE(streamFailure, wholeFailure);
    QCOMPARE(bool(streamed), bool(whole));
    // The JSON forms are compared first because their difference can be read in the test output;
    // the equality check after it gives just true or false.
    if (streamed) {
        QCOMPARE(text(streamed->toJson()), text(whole->toJson()));
        QVERIFY(*streamed == *whole);
    }
}

// A signed-in owner with `count` tasks of realistic size, a few comments and a queue.
StoreSnapshot bigSnapshot(int count, qint64 cursor)
{
    // Sets the user, the tasks, an empty feed, the cursor and one queue entry; the other fields
    // keep their defaults. Two calls with the same count differ in nothing but the cursor, which
    // the kill test relies on when it compares a loaded file with its own copy.
    StoreSnapshot snapshot;
    snapshot.me = Me::fromJson(fixture()["me"]);
    const TaskItem model = TaskItem::fromJson(fixture()["tasks"]["5f0c3b1e-8d2a-4c6f-9b7e-2a1d4e6f8a90"]);
    snapshot.tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task = model;
        task.id = u"task-%1"_s.arg(i);
        task.title = u"Task number %1 with a title of ordinary length"_s.arg(i);
        snapshot.tasks.insert(task.id, task);
    }
    // An engaged but empty feed is different from no feed: the first is written as `{}`, the
    // second leaves the key out.
    snapshot.notifications.emplace();
    snapshot.cursor = cursor;
    snapshot.queue.append(Mutation::fromJson(fixture()["queue"][1]));
    return snapshot;
}

// A snapshot of `count` tasks written out by hand, so that its tasks object can hold what a
// document tree cannot: `before` and `after` are members written before and after the tasks.
QByteArray manyTasks(int count, const QByteArray& before, const QByteArray& after)
{
    // The text is joined by hand because a tree holds each key once, while these rows need a key
    // such as `task-7` to appear twice, or a member that is not valid JSON.
    Json model = fixture()["tasks"]["5f0c3b1e-8d2a-4c6f-9b7e-2a1d4e6f8a90"];
    QByteArray tasks = before;
    for (int i = 0; i < count; ++i) {
        const std::string id = "task-" + std::to_string(i);
        model["id"] = id;
        model["title"] = "Task number " + std::to_string(i) + " with a title of ordinary length";
        // A comma goes in front of every task except one that opens the object. With `before` set
        // to `"task-2990": 1`, even task 0 gets one, giving `"task-2990": 1,"task-0":{...}`.
        if (!tasks.isEmpty())
            tasks += ',';
        // The id is dumped as a JSON value, which adds the quotes and any escapes the key needs.
        tasks += QByteArray::fromStdString(Json(id).dump() + ":" + model.dump());
    }
    if (!after.isEmpty())
        tasks += ',' + after;
    return R"({"me": null, "tasks": {)" + tasks + R"(}, "comments": {}, "members": {}, "cursor": 3, "queue": []})";
}

// Reads the page as the client does and as a whole document; both must come to the same page or
// fail at the same place.
void comparePageReaders(const QByteArray& page)
{
    // Works like `compareReaders`, but judges two decoded pages by their JSON form alone.
    std::optional<SyncPage> streamed;
    std::optional<QString> streamFailure;
    try {
        streamed = SyncPage::decode(page);
    } catch (const DecodeError& error) {
        streamFailure = error.path();
    }
    std::optional<SyncPage> whole;
    std::optional<QString> wholeFailure;
    try {
        whole = SyncPage::fromJson(JsonCodec::parse(page));
    } catch (const DecodeError& error) {
        wholeFailure = error.path();
    }
    QCOMPARE(streamFailure, wholeFailure);
    QCOMPARE(bool(streamed), bool(whole));
    if (streamed)
        QCOMPARE(text(streamed->toJson()), text(whole->toJson()));
}

// Shared by the test and its child process, so a loaded file must hold this many tasks whichever
// of the two wrote it. The size also gives each write a duration in which a kill can land.
constexpr int killedWriterTasks = 20000;

// Child mode: writes snapshots with cursors 1, 2, 3 … until it is killed, announcing each write
// before it starts.
int writeForever(const QString& folder)
{
    // The snapshot is built once and just its cursor changes, so the cursor in a file tells which
    // round wrote it.
    StoreSnapshot snapshot = bigSnapshot(killedWriterTasks, 0);
    for (qint64 round = 1;; ++round) {
        snapshot.cursor = round;
        std::printf("writing %lld\n", static_cast<long long>(round));
        // Output to a pipe is buffered in blocks. Without the flush the parent would not see the
        // announcement until many rounds later and could not time its kill.
        std::fflush(stdout);
        // Waiting here keeps the rounds strictly one after another: once "writing 3" is announced,
        // writes 1 and 2 have ended. The lower bound the parent puts on the cursor depends on
        // this.
        SnapshotFile::write(folder, snapshot).waitForFinished();
    }
}

} // namespace

// Qt Test runs the private slots as tests and calls a test once per row of the `_data` slot with
// the same name. The tests keep their files in temporary folders that go away with the row, so the
// one thing they share through the object is the environment pin.
class SnapshotTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    // Runs once, before the first test. The pin is kept in a member so that it lasts as long as
    // the test object and not just for this call. The child writer returns from `main` before any
    // test starts, so it does not come through here.
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2024, 6, 12), QTime(10, 0), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    // Each row is one edit to the fixture and its outcome. A row that must load gives a
    // `difference`, if only `{}`; a row that must fail leaves it null, and `decode` tells the two
    // apart by that. So `"{}"_ba` and `QByteArray()` are not interchangeable in the last column.
    void decode_data()
    {
        QTest::addColumn<QString>("pointer");
        // Empty: the key is removed.
        QTest::addColumn<QByteArray>("value");
        // Where decoding fails; empty when the file loads.
        QTest::addColumn<QString>("failure");
        // For a file that loads: how its JSON form differs from the fixture's (null: key absent).
        QTest::addColumn<QByteArray>("difference");

        // The same task in two notations: slashes for the pointer that edits the document, dots
        // for the path a decode error reports. List positions differ as well: `/queue/2/op` is
        // reported as `queue[2].op`.
        const QString task = u"/tasks/5f0c3b1e-8d2a-4c6f-9b7e-2a1d4e6f8a90"_s;
        const QString taskPath = u"tasks.5f0c3b1e-8d2a-4c6f-9b7e-2a1d4e6f8a90"_s;

        // Sets the cursor and expects no difference, so the number must stay equal to the cursor
        // in the fixture.
        QTest::newRow("fixture") << u"/cursor"_s << "1718096400123"_ba << QString() << "{}"_ba;
        // The user and the feed are optional: a missing key and a null load alike, and both are
        // left out when the snapshot is turned back into JSON.
        QTest::newRow("no user") << u"/me"_s << QByteArray() << QString() << R"({"me": null})"_ba;
        QTest::newRow("user null") << u"/me"_s << "null"_ba << QString() << R"({"me": null})"_ba;
        QTest::newRow("no notifications")
            << u"/notifications"_s << QByteArray() << QString() << R"({"notifications": null})"_ba;
        QTest::newRow("notifications null")
            << u"/notifications"_s << "null"_ba << QString() << R"({"notifications": null})"_ba;
        // Unknown keys are ignored at the top level and inside a record, and they are not carried
        // into the snapshot, hence the empty difference.
        QTest::newRow("other top-level key") << u"/version"_s << "2"_ba << QString() << "{}"_ba;
        QTest::newRow("other key in a task") << task + u"/colour"_s << R"("red")"_ba << QString() << "{}"_ba;
        QTest::newRow("empty collections") << u"/tasks"_s << "{}"_ba << QString() << R"({"tasks": {}})"_ba;
        QTest::newRow("negative cursor") << u"/cursor"_s << "-1"_ba << QString() << R"({"cursor": -1})"_ba;

        // These five sections are required. Leaving one out fails at the section's own name, and
        // the rows below show that null or the wrong kind of container fails at the same place.
        QTest::newRow("no tasks") << u"/tasks"_s << QByteArray() << u"tasks"_s << QByteArray();
        QTest::newRow("no comments") << u"/comments"_s << QByteArray() << u"comments"_s << QByteArray();
        QTest::newRow("no members") << u"/members"_s << QByteArray() << u"members"_s << QByteArray();
        QTest::newRow("no cursor") << u"/cursor"_s << QByteArray() << u"cursor"_s << QByteArray();
        QTest::newRow("no queue") << u"/queue"_s << QByteArray() << u"queue"_s << QByteArray();
        QTest::newRow("tasks null") << u"/tasks"_s << "null"_ba << u"tasks"_s << QByteArray();
        QTest::newRow("tasks as a list") << u"/tasks"_s << "[]"_ba << u"tasks"_s << QByteArray();
        QTest::newRow("queue as an object") << u"/queue"_s << "{}"_ba << u"queue"_s << QByteArray();
        QTest::newRow("notifications as a list")
            << u"/notifications"_s << "[]"_ba << u"notifications"_s << QByteArray();
        QTest::newRow("cursor with a fraction") << u"/cursor"_s << "12.5"_ba << u"cursor"_s << QByteArray();
        QTest::newRow("cursor as text") << u"/cursor"_s << R"("12")"_ba << u"cursor"_s << QByteArray();
        // One more than the largest signed 64-bit number, 9223372036854775807. It has to be
        // refused, not wrapped round to a negative cursor.
        QTest::newRow("cursor beyond 64 bits")
            << u"/cursor"_s << "9223372036854775808"_ba << u"cursor"_s << QByteArray();
        // From here on the error lies inside a section, and the path must lead to the exact
        // member, also when that member is missing.
        QTest::newRow("user without email") << u"/me/email"_s << QByteArray() << u"me.email"_s << QByteArray();
        QTest::newRow("task with unknown status")
            << u"/tasks/m-1/status"_s << R"("archived")"_ba << u"tasks.m-1.status"_s << QByteArray();
        QTest::newRow("task without title")
            << u"/tasks/m-1/title"_s << QByteArray() << u"tasks.m-1.title"_s << QByteArray();
        QTest::newRow("task reminder as a number")
            << task + u"/remindAt"_s << "1718262000"_ba << taskPath + u".remindAt"_s << QByteArray();
        QTest::newRow("task repeat interval as text")
            << task + u"/repeat/interval"_s << R"("2")"_ba << taskPath + u".repeat.interval"_s << QByteArray();
        QTest::newRow("task link without url")
            << task + u"/link/url"_s << QByteArray() << taskPath + u".link.url"_s << QByteArray();
        QTest::newRow("task as text") << u"/tasks/m-1"_s << R"("m-1")"_ba << u"tasks.m-1"_s << QByteArray();
        QTest::newRow("comment without body")
            << u"/comments/c-1/body"_s << QByteArray() << u"comments.c-1.body"_s << QByteArray();
        QTest::newRow("member role as a number")
            << u"/members/u-owner-1/role"_s << "1"_ba << u"members.u-owner-1.role"_s << QByteArray();
        QTest::newRow("notification of unknown kind")
            << u"/notifications/n-1/kind"_s << R"("like")"_ba << u"notifications.n-1.kind"_s << QByteArray();
        QTest::newRow("mutation without op") << u"/queue/2/op"_s << QByteArray() << u"queue[2].op"_s << QByteArray();
        // Fields in a queued patch are checked while the snapshot is read, so a bad one makes the
        // whole file fail to load, with its position in the queue in the path.
        QTest::newRow("mutation patch with a fraction")
            << u"/queue/1/patch/durationMin"_s << "1.5"_ba << u"queue[1].patch.durationMin"_s << QByteArray();
        QTest::newRow("mutation patch as a list")
            << u"/queue/3/patch"_s << "[]"_ba << u"queue[3].patch"_s << QByteArray();
        // The empty pointer swaps the whole document for a list. The expected path is empty
        // because the error belongs to no member; the null difference is what marks the row as
        // failing.
        QTest::newRow("not an object") << QString() << "[]"_ba << QString() << QByteArray();
    }

    void decode()
    {
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QString, failure);
        QFETCH(QByteArray, difference);

        const Json document = edited(fixture(), pointer, value);
        QTemporaryDir folder;
        const QByteArray bytes = QByteArray::fromStdString(document.dump());
        writeFile(SnapshotFile::path(folder.path()), bytes);

        // The same bytes go through both readers before the file is looked at, so a disagreement
        // between them is reported as such and not as a loading error.
        compareReaders(bytes);
        if (QTest::currentTestFailed())
            return;
        const std::optional<StoreSnapshot> loaded = SnapshotFile::load(folder.path());
        // Tests for null, not for empty: null marks a row that must fail.
        if (difference.isNull()) {
            QCOMPARE(decodeFailure(document), std::optional(failure));
            QVERIFY(!loaded);
            // Left on disk exactly as it was.
            QCOMPARE(readFile(SnapshotFile::path(folder.path())), bytes);
            return;
        }
        QVERIFY(loaded);
        // The fixture is decoded and turned back into JSON before the difference is applied,
        // because `loaded->toJson()` has been through the same steps. For "no user", `{"me":
        // null}` then takes `me` out of that form, and the rest must match in full.
        const Json expected = changed(StoreSnapshot::fromJson(fixture()).toJson(), JsonCodec::parse(difference));
        QCOMPARE(text(loaded->toJson()), text(expected));
    }

    // These rows are raw text because they repeat keys, which a parsed tree cannot show. The rule
    // they pin down is that the last occurrence of a key counts, for values and for errors, and
    // that of several errors both readers must pick the same one.
    void readerAgreesWithTheWholeDocument_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Whether the text reads as a snapshot.
        QTest::addColumn<bool>("loads");

        // Holds every required section except `tasks`, which the rows add themselves in the shape
        // they need.
        const QByteArray rest = R"("comments": {}, "members": {}, "cursor": 7, "queue": [])"_ba;
        const QByteArray task = R"({"id": "t", "ownerId": "u", "title": "T", "notes": "", "status": "open", )"
                                R"("bucket": "inbox", "important": false, "source": "manual", "sortKey": "m", )"
                                R"("createdAt": "2024-06-10T15:00:00Z", "updatedAt": "2024-06-10T15:00:00Z"})"_ba;

        QTest::newRow("fixture") << fixtureBytes(u"snapshot.json"_s) << true;
        // The empty second section must also discard the record read from the first; merging the
        // two would leave `t` behind.
        QTest::newRow("section given twice, the last counts")
            << R"({"tasks": {"t": )"_ba + task + R"(}, "tasks": {}, )" + rest + "}" << true;
        QTest::newRow("section given twice, the last is null")
            << R"({"tasks": {"t": )"_ba + task + R"(}, "tasks": null, )" + rest + "}" << false;
        // The error from the first occurrence has to be dropped once a good one follows, so a
        // streaming reader cannot give up at the first bad section.
        QTest::newRow("section given twice, the first is null")
            << R"({"tasks": null, "tasks": {"t": )"_ba + task + "}, " + rest + "}" << true;
        QTest::newRow("record given twice") << R"({"tasks": {"t": 1, "t": )"_ba + task + "}, " + rest + "}" << true;
        // The second queue replaces the first and is not appended to it, so the queue ends up
        // empty.
        QTest::newRow("queue given twice")
            << R"({"queue": [{"entity": "task", "id": "t", "op": "delete", "patch": {}}], )"
               R"("tasks": {}, "comments": {}, "members": {}, "cursor": 7, "queue": []})"_ba
            << true;
        // The bad cursor `"x"` is overridden by the cursor 7 that comes with `rest`.
        QTest::newRow("cursor given twice") << R"({"cursor": "x", "tasks": {}, )"_ba + rest + "}" << true;
        // The last key holds a nested `tasks` of the wrong type. It must be skipped as part of `i`
        // and not be taken for the section of that name.
        QTest::newRow("other keys of every shape")
            << R"({"a": {"b": [1, {"c": null}, []], "d": {}}, "e": [[{}]], "f": "g", "h": 1.5, )"_ba
               R"("tasks": {}, )"
                + rest + R"(, "i": {"tasks": 1}})"
            << true;
        QTest::newRow("user and feed null")
            << R"({"me": null, "notifications": null, "tasks": {}, )"_ba + rest + "}" << true;
        QTest::newRow("feed as text") << R"({"notifications": "none", "tasks": {}, )"_ba + rest + "}" << false;
        QTest::newRow("user as a list") << R"({"me": [], "tasks": {}, )"_ba + rest + "}" << false;
        QTest::newRow("tasks as text") << R"({"tasks": "t", )"_ba + rest + "}" << false;
        QTest::newRow("queue as a number")
            << R"({"tasks": {}, "comments": {}, "members": {}, "cursor": 7, "queue": 0})"_ba << false;
        QTest::newRow("queue with a bad second entry")
            << R"({"tasks": {}, "comments": {}, "members": {}, "cursor": 7, "queue": [)"_ba
               R"({"entity": "task", "id": "t", "op": "delete", "patch": {}}, {"entity": 1}]})"
            << false;
        QTest::newRow("record as null") << R"({"tasks": {"t": null}, )"_ba + rest + "}" << false;
        QTest::newRow("record as a list") << R"({"tasks": {"t": []}, )"_ba + rest + "}" << false;
        QTest::newRow("bad record after good ones")
            << R"({"tasks": {"a": )"_ba + task + R"(, "b": {"id": "b"}}, )" + rest + "}" << false;
        // `b` is bad and comes first in the text, and `a` turns bad when it is given again. The
        // error to report is the one for `a`, so a streaming reader has to know all the records of
        // a section before it settles on an error.
        QTest::newRow("two bad records, the first in key order counts")
            << R"({"tasks": {"b": {"id": "b"}, "a": )"_ba + task + R"(, "a": {"id": "a"}}, )" + rest + "}" << false;
        // Sections have a fixed order of precedence too: the user's error wins although the bad
        // task is read before it. The next row does the same for the cursor against the queue.
        QTest::newRow("bad user and bad record, the user counts")
            << R"({"tasks": {"b": {"id": "b"}}, "me": {}, )"_ba + rest + "}" << false;
        QTest::newRow("bad queue entry and bad cursor, the cursor counts")
            << R"({"queue": [{"entity": 1}], "tasks": {}, "comments": {}, "members": {}, "cursor": 0.5})"_ba << false;
        QTest::newRow("bad record replaced by a good one")
            << R"({"tasks": {"t": {"id": "t"}, "t": )"_ba + task + "}, " + rest + "}" << true;
        QTest::newRow("good record replaced by a bad one")
            << R"({"tasks": {"t": )"_ba + task + R"(, "t": {"id": "t"}}, )" + rest + "}" << false;
        QTest::newRow("top level is a list") << "[]"_ba << false;
        QTest::newRow("top level is text") << R"("store")"_ba << false;
        QTest::newRow("top level is null") << "null"_ba << false;
        // A double ends near 1.8e308, so 1e400 cannot be held. The text is refused even though the
        // number sits under a key that is otherwise ignored.
        QTest::newRow("number too large for a double") << R"({"tasks": {}, )"_ba + rest + R"(, "x": 1e400})" << false;
    }

    void readerAgreesWithTheWholeDocument()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, loads);
        compareReaders(text);
        // `compareReaders` shows that the readers agree, not on what. Decoding once more settles
        // whether the text loads, so both being wrong in the same way is caught.
        bool loaded = true;
        try {
            StoreSnapshot::decode(text);
        } catch (const DecodeError&) {
            loaded = false;
        }
        QCOMPARE(loaded, loads);
    }

    // Many tasks are read in batches on several threads, and from the file a chunk at a time; the
    // outcome is the one of reading them in order.
    void manyTasksReadAsInOrder_data()
    {
        // `before` and `after` are members placed at either end of the tasks object, about 3000
        // tasks apart, so the two ends are read far from each other.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("loads");
        QTest::newRow("all good") << QByteArray() << QByteArray() << true;
        QTest::newRow("a late task that does not decode") << QByteArray() << R"("task-late": {"id": 5})"_ba << false;
        // `task-z` is met first and `task-a` last, but `task-a` sorts first and its error is the
        // one to report. Taking whichever error turns up first would give a different path.
        QTest::newRow("bad tasks far apart, the first key counts") << R"("task-z": {"id": "z"})"_ba
                                                                   << R"("task-a": {"id": 1})"_ba << false;
        QTest::newRow("a task given again, bad the second time")
            << QByteArray() << R"("task-7": {"id": "task-7"})"_ba << false;
        // The bad value opens the object and the good `task-2990` comes close to its end, so the
        // early failure has to be withdrawn late in the reading.
        QTest::newRow("a task given again, good the second time") << R"("task-2990": 1)"_ba << QByteArray() << true;
        QTest::newRow("a value that is no task among tasks")
            << QByteArray() << R"("x": [1], "task-3": {"title": 2})"_ba << false;
        // `\q` is not a JSON escape. The text breaks after thousands of good tasks, and none of
        // those may come out as a snapshot.
        QTest::newRow("a late task that is not JSON") << QByteArray() << R"("task-q": {"id": "\q"})"_ba << false;
        // The list is still open when the closing brace of the tasks object arrives, which is a
        // syntax error at that point.
        QTest::newRow("a late task never closed") << QByteArray() << R"("task-open": {"id": "a", "x": [)"_ba << false;
    }

    void manyTasksReadAsInOrder()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, loads);
        const QByteArray bytes = manyTasks(3000, before, after);
        compareReaders(bytes);
        if (QTest::currentTestFailed())
            return;

        // The same bytes are now read from a file, since `load` takes a different way in than
        // `decode` and must come to the same result.
        QTemporaryDir folder;
        writeFile(SnapshotFile::path(folder.path()), bytes);
        const std::optional<StoreSnapshot> loaded = SnapshotFile::load(folder.path());
        QCOMPARE(bool(loaded), loads);
        if (loaded) {
            // Stays at 3000 for the row with a repeated task as well, because the repeated key
            // replaces a task and adds none.
            QCOMPARE(loaded->tasks.size(), qsizetype(3000));
            QVERIFY(*loaded == StoreSnapshot::decode(bytes));
        }
    }

    // The task reader fills records field by field; a snapshot and a sync page read with it must
    // give what the document decoder gives, records and errors alike.
    void taskReadersAgree_data()
    {
        // There is no column for the expected outcome: a row asks that the readers agree, whether
        // that means a record or an error. Each row holds the members of one task without the
        // braces, so that a member can be repeated or put first.
        QTest::addColumn<QByteArray>("members");
        const QByteArray base = R"("id": "t", "ownerId": "u", "title": "T", "notes": "", "status": "open", )"
                                R"("bucket": "inbox", "important": false, "source": "manual", "sortKey": "m", )"
                                R"("createdAt": "2024-06-10T15:00:00Z", "updatedAt": "2024-06-10T15:00:00Z")"_ba;
        QTest::newRow("plain") << base;
        QTest::newRow("every optional field") << base
                + R"(, "assigneeId": "u-2", "delegationStatus": "todo", "day": "2024-06-11", )"
                  R"("scheduledAt": "2024-06-11T09:00:00Z", "dueDate": "2024-06-12", )"
                  R"("remindAt": "2024-06-11T08:00:00.250Z", "repeat": {"freq": "weekly", "interval": 2}, )"
                  R"("origin": {"provider": "gmail", "account": "a@b.c", "externalId": "x", "url": "https://m", )"
                  R"("from": "Ann", "date": "2024-06-10"}, "readLater": true, "durationMin": 30, "area": "work", )"
                  R"("link": {"url": "https://example.com"}, "aiSummary": "S", "completedAt": null, )"
                  R"("deletedAt": null)";
        QTest::newRow("escapes and characters beyond the basic plane")
            << base + ", \"aiSummary\": \"a\\\"b\\\\c\\/d\\n\\u00e9\\ud83d\\ude00 \\u2028 \xf0\x9f\x98\x80\""_ba;
        QTest::newRow("optional fields null") << base + R"(, "assigneeId": null, "repeat": null, "area": null)";
        QTest::newRow("field given twice, the last counts") << base + R"(, "title": "Second")";
        QTest::newRow("bad value replaced by a good one") << R"("important": "yes", )"_ba + base;
        QTest::newRow("good value replaced by a bad one") << base + R"(, "important": 1)";
        // Both fields are bad, so the readers have to agree on which of the two they report.
        QTest::newRow("two bad fields, the earlier field counts") << base + R"(, "sortKey": 1, "ownerId": 2)";
        QTest::newRow("unknown members of every shape")
            << base + R"(, "x": {"y": [1, {"z": null}], "w": {}}, "v": [[]], "u": 1.5e3)";
        QTest::newRow("whole number written with a fraction") << base + R"(, "durationMin": 30.0)";
        QTest::newRow("number with a fraction") << base + R"(, "durationMin": 30.5)";
        // This is 2 to the power of 64, one more than even an unsigned 64-bit number can hold.
        QTest::newRow("number beyond 64 bits") << base + R"(, "durationMin": 18446744073709551616)";
        QTest::newRow("record field as a list") << base + R"(, "repeat": [])";
        QTest::newRow("record field with a bad member") << base + R"(, "link": {"url": 3})";
        QTest::newRow("text field as an object") << base + R"(, "notes": {"a": "b"})";
        QTest::newRow("required field null") << base + R"(, "title": null)";
    }

    void taskReadersAgree()
    {
        QFETCH(QByteArray, members);
        const QByteArray task = "{" + members + "}";
        // The task goes through the snapshot reader first, where tasks are an object keyed by id,
        // and below through the page reader, where they are a list.
        compareReaders(
            R"({"tasks": {"t": )"_ba + task + R"(}, "comments": {}, "members": {}, "cursor": 7, "queue": []})");
        if (QTest::currentTestFailed())
            return;

        // A good task comes first in the list, so an error in the tested one has to be reported
        // for the second position.
        const QByteArray page = R"({"tasks": [{"id": "a", "ownerId": "u", "title": "A", "notes": "", )"_ba
                                R"("status": "done", "bucket": "inbox", "important": true, "source": "web", )"
                                R"("sortKey": "a", "createdAt": "x", "updatedAt": "y"}, )"
            + task + R"(], "comments": [], "users": [], "cursor": 3, "hasMore": false})";
        comparePageReaders(page);
    }

    // The page counterpart of the test with many tasks: one odd element far into a long list must
    // give the same outcome from both readers.
    void pageOfManyTasks_data()
    {
        // Written in place of the 2000th task; empty for none.
        QTest::addColumn<QByteArray>("element");
        QTest::newRow("all good") << QByteArray();
        QTest::newRow("a late task that does not decode") << R"({"id": 5})"_ba;
        QTest::newRow("a value that is no task") << "7"_ba;
        QTest::newRow("a late task that is not JSON") << R"({"id": "\q"})"_ba;
    }

    void pageOfManyTasks()
    {
        QFETCH(QByteArray, element);
        Json model = fixture()["tasks"]["5f0c3b1e-8d2a-4c6f-9b7e-2a1d4e6f8a90"];
        QByteArray tasks;
        for (int i = 0; i < 3000; ++i) {
            model["id"] = "task-" + std::to_string(i);
            if (i > 0)
                tasks += ',';
            // `i` counts from 0, so 2000 tasks come before the odd element and 999 after it.
            tasks += i == 2000 && !element.isEmpty() ? element : QByteArray::fromStdString(model.dump());
        }
        comparePageReaders(
            R"({"tasks": [)" + tasks + R"(], "comments": [], "users": [], "cursor": 3, "hasMore": false})");
    }

    // Every id is kept once: the map holds a record under the record's own id text. A record
    // filed under another key stays under that key.
    void recordsShareTheirIdWithTheirKey()
    {
        Json json = fixture();
        const std::string id = json["tasks"].begin().key();
        // Copies the first task under a key that is not its id. That makes one entry whose key and
        // id differ, while the others keep them equal.
        json["tasks"]["filed-elsewhere"] = json["tasks"][id];
        const QByteArray bytes = JsonCodec::serialize(json);
        for (const StoreSnapshot& snapshot : {StoreSnapshot::decode(bytes), StoreSnapshot::fromJson(json)}) {
            QCOMPARE(snapshot.tasks.size(), qsizetype(json["tasks"].size()));
            for (auto it = snapshot.tasks.cbegin(); it != snapshot.tasks.cend(); ++it) {
                const bool own = it.key() == it->id;
                QCOMPARE(own, it.key() != u"filed-elsewhere"_s);
                // Compares addresses, not text: equal pointers mean that key and id share one
                // buffer. For the misfiled record they must differ, since its key is another text.
                QCOMPARE(it.key().constData() == it->id.view().data(), own);
            }
            // Without this an empty map would let the loop below pass without checking anything.
            QVERIFY(!snapshot.comments.isEmpty());
            for (auto it = snapshot.comments.cbegin(); it != snapshot.comments.cend(); ++it)
                QCOMPARE(it.key().constData(), it->id.constData());
        }
    }

    // None of these texts may load, and the file must stay as it was, byte for byte, so that its
    // content is not lost by trying to read it.
    void unreadableFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray whole = QByteArray::fromStdString(fixture().dump());
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("first byte only") << whole.left(1);
        QTest::newRow("cut in half") << whole.left(whole.size() / 2);
        QTest::newRow("last byte missing") << whole.chopped(1);
        QTest::newRow("trailing garbage") << whole + "x";
        QTest::newRow("two documents") << whole + whole;
        QTest::newRow("not JSON") << "store"_ba;
        // The length is passed because the first byte is zero; taken as a C string the array would
        // be empty and repeat the first row.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
        // The byte c3 announces a two-byte character, but 28 cannot be its second byte.
        QTest::newRow("invalid UTF-8 in a string") << "{\"tasks\": {\"\xc3\x28\": 1}}"_ba;
        // A queued patch value nested far deeper than any record: reading it must not recurse.
        const QByteArray deep = QByteArray(50000, '[') + QByteArray(50000, ']');
        // The patch is first given a plain 0, and the deep value is then put in by replacing text.
        // This way no tree 50,000 levels deep is built or dumped by the test itself.
        QTest::newRow("queued patch nested 50,000 levels")
            << QByteArray::fromStdString(edited(fixture(), u"/queue/1/patch/notes"_s, "0").dump())
                   .replace("\"notes\":0", QByteArray("\"notes\":" + deep));
        // `chopped(1)` takes off the closing brace so that another member can be added. The root
        // object and 64 lists make 65 levels, under a key that would otherwise be ignored.
        QTest::newRow("unknown key nested 65 levels")
            << whole.chopped(1) + ",\"x\":" + QByteArray(64, '[') + QByteArray(64, ']') + "}";
    }

    void unreadableFile()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString path = SnapshotFile::path(folder.path());
        writeFile(path, bytes);

        QVERIFY(!SnapshotFile::load(folder.path()));
        QCOMPARE(readFile(path), bytes);
    }

    // Covers a folder without the file, a folder that does not exist, and a directory standing
    // where the file should be. Each must give no snapshot and no crash.
    void missingFile()
    {
        QTemporaryDir folder;
        QVERIFY(!SnapshotFile::load(folder.path()));
        QVERIFY(!SnapshotFile::load(folder.filePath(u"no-such-folder"_s)));
        QVERIFY(QDir(folder.path()).mkdir(SnapshotFile::fileName.toString()));
        QVERIFY(!SnapshotFile::load(folder.path()));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("document");

        QTest::newRow("fixture") << QByteArray::fromStdString(fixture().dump());
        QTest::newRow("signed out")
            << R"({"tasks": {}, "comments": {}, "members": {}, "notifications": {}, "cursor": 0, "queue": []})"_ba;
        QTest::newRow("without notifications")
            << QByteArray::fromStdString(edited(fixture(), u"/notifications"_s, {}).dump());
        // The two ends of the signed 64-bit range. A double cannot hold 9223372036854775807
        // exactly, so a cursor that passed through one on its way would come back changed.
        QTest::newRow("largest cursor") << QByteArray::fromStdString(
            edited(fixture(), u"/cursor"_s, "9223372036854775807"_ba).dump());
        QTest::newRow("smallest cursor") << QByteArray::fromStdString(
            edited(fixture(), u"/cursor"_s, "-9223372036854775808"_ba).dump());
        // The id holds a quote, a backslash, the control character U+0001 and characters up to
        // U+1D11E, and stands both as key and as value. Each place has to be escaped on writing
        // and restored on reading.
        QTest::newRow("ids that need escaping")
            << R"({"tasks": {}, "comments": {}, "cursor": 3, "queue": [], "members": )"
               "{\"a\\\"b\\\\c\\u0001 \u00e9 \u2705 \U0001D11E\": {\"id\": \"a\\\"b\\\\c\\u0001 \u00e9 \u2705 "
               "\U0001D11E\", "
               R"("email": "", "name": "", "role": "assistant"}}})"_ba;
        // The record has to come back under `k`; a reader that files records by their own id would
        // move it to `u-1`.
        QTest::newRow("map key differs from the record id")
            << R"({"tasks": {}, "comments": {}, "cursor": 3, "queue": [], )"
               R"("members": {"k": {"id": "u-1", "email": "", "name": "", "role": "owner"}}})"_ba;
        QTest::newRow("queue patches of every kind")
            << R"({"tasks": {}, "comments": {}, "members": {}, "cursor": 0, "queue": [)"
               R"({"entity": "task", "id": "t", "op": "upsert", )"
               R"("patch": {"a": null, "b": -5, "c": true, "d": "", "e": [1, [2], {"f": null}], "g": {}}}, )"
               R"({"entity": "task", "id": "t", "op": "delete", "patch": {}}]})"_ba;
    }

    void roundTrip()
    {
        QFETCH(QByteArray, document);
        const StoreSnapshot snapshot = StoreSnapshot::fromJson(JsonCodec::parse(document));
        QTemporaryDir folder;

        // `result()` blocks until the write has ended, so the file can be read right after it.
        QVERIFY(SnapshotFile::write(folder.path(), snapshot).result());

        std::optional<StoreSnapshot> loaded = SnapshotFile::load(folder.path());
        QVERIFY(loaded);
        QVERIFY(loaded->generation > 0);
        // Equality holds although the loaded snapshot has a generation from the write and the
        // original has none, so the generation is no part of it. It is set to 0 below because the
        // JSON forms are compared in full.
        QVERIFY(*loaded == snapshot);
        const auto [bytes, generation] = withoutGeneration(readFile(SnapshotFile::path(folder.path())));
        QCOMPARE(generation, loaded->generation);
        loaded->generation = 0;
        QCOMPARE(text(loaded->toJson()), text(snapshot.toJson()));
        QCOMPARE(text(JsonCodec::parse(bytes)), text(snapshot.toJson()));
    }

    // Pins the exact bytes of the file: no spaces, a fixed order of sections, and sorted keys
    // within a record. A cut file keeps its beginning, so moving a section changes what can be
    // salvaged from one.
    void fileForm_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("signed out, feed written empty")
            << R"({"queue": [], "cursor": 0, "notifications": {}, "members": {}, "comments": {}, "tasks": {}})"_ba
            << R"({"queue":[],"tasks":{},"comments":{},"members":{},"notifications":{},"cursor":0})"_ba;
        // The document lists its sections in another order, so the order in the file has to come
        // from the writer. There is no `notifications` key in the bytes because the snapshot has
        // no feed.
        QTest::newRow("user first, then the queue, feed left out when absent")
            << R"({"cursor": 41, "queue": [{"entity": "task", "id": "t", "op": "delete", "patch": {}}], )"
               R"("members": {"u-1": {"id": "u-1", "email": "o@example.com", "name": "Olivia", "role": "owner"}}, )"
               R"("comments": {}, "tasks": {}, )"
               R"("me": {"id": "u-1", "email": "o@example.com", "name": "Olivia", "role": "owner", )"
               R"("timezone": "Europe/Paris"}})"_ba
            << R"({"me":{"email":"o@example.com","id":"u-1","name":"Olivia","role":"owner","timezone":"Europe/Paris"},)"
               R"("queue":[{"entity":"task","id":"t","op":"delete","patch":{}}],"tasks":{},"comments":{},)"
               R"("members":{"u-1":{"email":"o@example.com","id":"u-1","name":"Olivia","role":"owner"}},)"
               R"("cursor":41})"_ba;
        QTest::newRow("text as UTF-8")
            << R"({"tasks": {}, "comments": {}, "cursor": 0, "queue": [], )"
               R"("members": {"é": {"id": "é", "email": "", "name": "Léa ✅", "role": "assistant"}}})"_ba
            << "{\"queue\":[],\"tasks\":{},\"comments\":{},\"members\":{\"\xc3\xa9\":{\"email\":\"\",\"id\":"
               "\"\xc3\xa9\","
               "\"name\":\"L\xc3\xa9\x61 \xe2\x9c\x85\",\"role\":\"assistant\"}},\"cursor\":0}"_ba;
    }

    void fileForm()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, bytes);
        const StoreSnapshot snapshot = StoreSnapshot::fromJson(JsonCodec::parse(document));
        QTemporaryDir folder;

        QVERIFY(SnapshotFile::write(folder.path(), snapshot).result());
        // The generation differs from run to run, so it is taken off before the bytes are compared
        // and checked just for being above zero.
        const auto [written, generation] = withoutGeneration(readFile(SnapshotFile::path(folder.path())));
        QCOMPARE(written, bytes);
        QVERIFY(generation > 0);
    }

    // Each write is later than the ones before, also across a restart: a new process counts on
    // from the generations it reads and from the clock. A salvage keeps the damaged file's.
    void generationsOnlyGrow()
    {
        QTemporaryDir folder;
        StoreSnapshot snapshot = StoreSnapshot::fromJson(fixture());
        // The same snapshot with the same generation is passed to each write in this test, so the
        // growth seen in the file comes from `write` itself.
        snapshot.generation = std::numeric_limits<qint64>::max() / 2;
        QVERIFY(SnapshotFile::write(folder.path(), snapshot).result());
        const qint64 first = SnapshotFile::load(folder.path())->generation;
        QVERIFY(first > 0);
        QVERIFY(SnapshotFile::write(folder.path(), snapshot).result());
        const qint64 second = SnapshotFile::load(folder.path())->generation;
        QVERIFY(second > first);

        // A file of a later generation than this process has written is read: the next is later.
        StoreSnapshot ahead = snapshot;
        ahead.generation = second + 1000;
        // Puts the file in place without `write`, as if another process had left it there. The
        // load that follows has to come before the next write, because reading the file is how
        // this process learns of the later generation.
        writeFile(SnapshotFile::path(folder.path()), ahead.encoded());
        QCOMPARE(SnapshotFile::load(folder.path())->generation, second + 1000);
        QVERIFY(SnapshotFile::write(folder.path(), snapshot).result());
        QVERIFY(SnapshotFile::load(folder.path())->generation > second + 1000);

        const QByteArray bytes = readFile(SnapshotFile::path(folder.path()));
        // Half the bytes are enough to recover the generation because it stands at the very start
        // of the file.
        const auto salvaged = StoreSnapshot::salvage(bytes.left(bytes.size() / 2));
        QVERIFY(salvaged);
        QCOMPARE(salvaged->generation, SnapshotFile::load(folder.path())->generation);
    }

    // What the start's read does with a damaged file, and with a damaged copy set aside by an
    // earlier start: the salvage takes the file's place before the damaged file leaves it, and a
    // copy is salvaged once, only when no newer file stands.
    void damagedFileRead_data()
    {
        // "cut", "zeros" or "sound", or empty for no file.
        QTest::addColumn<QString>("file");
        // The same for a copy set aside before the file was last written.
        QTest::addColumn<QString>("aside");
        QTest::addColumn<bool>("damaged");
        // Whether the read gives a snapshot, and the file holds it afterwards.
        QTest::addColumn<bool>("salvaged");

        QTest::newRow("cut short") << u"cut"_s << QString() << true << true;
        // Zeros hold nothing to salvage, so the read reports the damage but gives no snapshot, and
        // no file is there to load afterwards.
        QTest::newRow("overwritten with zeros") << u"zeros"_s << QString() << true << false;
        QTest::newRow("no file, a copy set aside") << QString() << u"cut"_s << true << true;
        // With no file and a useless copy there is nothing to report: `damaged` is false here,
        // while the row above, whose copy can be salvaged, has it true.
        QTest::newRow("no file, a copy with nothing to salvage") << QString() << u"zeros"_s << false << false;
        QTest::newRow("a sound file written after the copy") << u"sound"_s << u"cut"_s << false << true;
        QTest::newRow("cut short, an older copy aside") << u"cut"_s << u"cut"_s << true << true;
    }

    void damagedFileRead()
    {
        QFETCH(QString, file);
        QFETCH(QString, aside);
        QFETCH(bool, damaged);
        QFETCH(bool, salvaged);
        QTemporaryDir folder;
        const StoreSnapshot sound = StoreSnapshot::fromJson(fixture());
        // Written by the real writer first, so the damaged variants are cut from a file in its
        // true form, generation included.
        QVERIFY(SnapshotFile::write(folder.path(), sound).result());
        const QString path = SnapshotFile::path(folder.path());
        const QByteArray soundBytes = readFile(path);
        auto bytesOf = [&](const QString& kind) {
            if (kind == u"cut"_s)
                return soundBytes.left(soundBytes.size() / 2);
            if (kind == u"zeros"_s)
                return QByteArray(soundBytes.size(), '\0');
            return soundBytes;
        };
        const QString asidePath = folder.filePath(u"store.damaged-20240612-080000.json"_s);
        if (!aside.isEmpty()) {
            writeFile(asidePath, bytesOf(aside));
            QFile copy(asidePath);
            QVERIFY(copy.open(QIODevice::ReadWrite));
            // Dates the copy an hour back, so that it is older than the file written below. The
            // file must be open for its time to be set.
            QVERIFY(
                copy.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        if (file.isEmpty())
            QVERIFY(QFile::remove(path));
        else
            writeFile(path, bytesOf(file));
        // The bytes that must still be found set aside afterwards: those of the file if there was
        // one, otherwise those of the earlier copy.
        const QByteArray damagedBytes = file.isEmpty() ? bytesOf(aside) : bytesOf(file);

        const SnapshotFile::Reading reading = SnapshotFile::read(folder.path());

        QCOMPARE(reading.damaged, damaged);
        QCOMPARE(reading.snapshot.has_value(), salvaged);
        // The salvage must already be on disk when `read` returns, and loading it must give the
        // very snapshot that was handed out.
        QCOMPARE(SnapshotFile::load(folder.path()).has_value(), salvaged);
        if (salvaged) {
            QCOMPARE(reading.snapshot->me, sound.me);
            QCOMPARE(*SnapshotFile::load(folder.path()), *reading.snapshot);
        }
        QCOMPARE(reading.salvageWritten, damaged && salvaged);
        // Every copy is marked as dealt with, so a later start leaves it alone; the evidence stays.
        const QStringList copies = QDir(folder.path()).entryList({u"store.damaged-*"_s}, QDir::Files);
        for (const QString& copy : copies)
            QVERIFY2(copy.endsWith(u".salvaged.json"_s), qPrintable(copy));
        if (damaged) {
            // Taking the last part of the path and joining it to the folder again must change
            // nothing, so the copy lies directly in the folder and is given by its full path.
            QCOMPARE(reading.setAside, folder.filePath(reading.setAside.section(u'/', -1)));
            QCOMPARE(readFile(reading.setAside), damagedBytes);
        }
        // An earlier copy is renamed and not duplicated, and a damaged file adds one of its own.
        // "Cut short, an older copy aside" gives 1 + 1 = 2; "no file, a copy set aside" gives 1 +
        // 0 = 1.
        QCOMPARE(copies.size(), qsizetype(aside.isEmpty() ? 0 : 1) + (damaged && !file.isEmpty() ? 1 : 0));
        // A second read stands for the next start. It must find no damage and give the same
        // answer, which shows that the marked copies are not salvaged again.
        const SnapshotFile::Reading again = SnapshotFile::read(folder.path());
        QVERIFY(!again.damaged);
        QCOMPARE(again.snapshot.has_value(), salvaged);
    }

    void writeCreatesTheFolderAndReplacesTheFile()
    {
        QTemporaryDir root;
        // Two levels that do not exist yet, so the write has to create the whole path.
        const QString folder = root.filePath(u"group/container"_s);
        StoreSnapshot first = StoreSnapshot::fromJson(fixture());
        QVERIFY(SnapshotFile::write(folder, first).result());

        StoreSnapshot second = first;
        // The second snapshot is shorter, so bytes left over from the first would show up when the
        // file is read.
        second.tasks.remove(u"m-1"_s);
        second.queue.clear();
        QVERIFY(SnapshotFile::write(folder, second).result());

        QCOMPARE(SnapshotFile::load(folder), std::optional(second));
        // Hidden files are listed as well, so a temporary file left behind by a write would be
        // found.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"store.json"_s});
    }

    void lastWriteAskedForWins_data()
    {
        QTest::addColumn<bool>("waitForNewerFirst");
        QTest::newRow("older waited for first") << false;
        QTest::newRow("newer waited for first") << true;
    }

    void lastWriteAskedForWins()
    {
        QFETCH(bool, waitForNewerFirst);
        QTemporaryDir folder;
        // The older snapshot is made large and the newer one small, so their finishing order can
        // differ from the order they were asked for. The order of asking has to decide.
        const StoreSnapshot older = bigSnapshot(20000, 1);
        StoreSnapshot newer = StoreSnapshot::fromJson(fixture());
        newer.cursor = 2;

        // The small, newer one finishes first when the two run side by side, which they do when a
        // waiting thread runs a write that has not started yet.
        QFuture<bool> first = SnapshotFile::write(folder.path(), older);
        QFuture<bool> second = SnapshotFile::write(folder.path(), newer);
        if (waitForNewerFirst)
            QVERIFY(second.result());
        // The older write still reports success, although its content is not what remains in the
        // file.
        QVERIFY(first.result());
        QVERIFY(second.result());
        QCOMPARE(SnapshotFile::load(folder.path()), std::optional(newer));

        // One more write after the race has to land as usual, so settling the race must not hold
        // back later writes.
        StoreSnapshot newest = newer;
        newest.cursor = 3;
        QVERIFY(SnapshotFile::write(folder.path(), newest).result());
        QCOMPARE(SnapshotFile::load(folder.path()), std::optional(newest));
    }

    void removeWinsOverEarlierWrites()
    {
        QTemporaryDir folder;
        QVERIFY(SnapshotFile::write(folder.path(), StoreSnapshot::fromJson(fixture())).result());

        // Not waited for on purpose: the large write must still be open when the removal is asked
        // for.
        QFuture<bool> pending = SnapshotFile::write(folder.path(), bigSnapshot(20000, 5));
        SnapshotFile::remove(folder.path());
        // The overtaken write reports failure, and it must not bring the file back after it has
        // been removed.
        QVERIFY(!pending.result());
        QVERIFY(!QFile::exists(SnapshotFile::path(folder.path())));

        // A write asked for after the removal lands, also when the folder is named differently.
        StoreSnapshot signedOut;
        signedOut.notifications.emplace();
        // `/./` and the trailing slash below name the same folder in other ways. The order of
        // writes and removals has to hold for the folder and not for the spelling of its path.
        QVERIFY(SnapshotFile::write(folder.path() + u"/./"_s, signedOut).result());
        QCOMPARE(SnapshotFile::load(folder.path()), std::optional(signedOut));

        SnapshotFile::remove(folder.path() + u'/');
        QVERIFY(!QFile::exists(SnapshotFile::path(folder.path())));
        // Nothing to remove is fine.
        SnapshotFile::remove(folder.path());
        SnapshotFile::remove(folder.filePath(u"no-such-folder"_s));
    }

    void writeThatCannotReachTheDisk()
    {
        QTemporaryDir root;
        const QString notAFolder = root.filePath(u"container"_s);
        // A plain file stands where the folder should be, so the folder cannot be created. The
        // write has to report that through its result and leave the file alone.
        writeFile(notAFolder, "plain file"_ba);

        QVERIFY(!SnapshotFile::write(notAFolder, StoreSnapshot::fromJson(fixture())).result());
        QCOMPARE(readFile(notAFolder), "plain file"_ba);
    }

    // The kill comes `delayMs` after the child announces write number `round`. Where it lands
    // depends on the speed of the machine, so the checks hold for any moment and the rows just
    // spread the kills out.
    void killedWhileWriting_data()
    {
        QTest::addColumn<int>("round");
        QTest::addColumn<int>("delayMs");

        QTest::newRow("as the first write starts") << 1 << 0;
        QTest::newRow("early in the first write") << 1 << 15;
        QTest::newRow("late in the first write") << 1 << 60;
        QTest::newRow("as the second write starts") << 2 << 0;
        QTest::newRow("during the second write") << 2 << 30;
        QTest::newRow("during the third write") << 3 << 100;
    }

    void killedWhileWriting()
    {
        QFETCH(int, round);
        QFETCH(int, delayMs);

        QTemporaryDir folder;
        // Gives the folder a whole file with cursor 0 before the child starts, so that even a kill
        // during the first write must leave something that loads.
        const StoreSnapshot previous = bigSnapshot(killedWriterTasks, 0);
        QVERIFY(SnapshotFile::write(folder.path(), previous).result());

        QProcess writer;
        // The child's error output goes straight to the test's own, while its standard output
        // stays readable here for the announcements.
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(), {u"--write-forever"_s, folder.path()});
        QVERIFY(writer.waitForStarted());
        // The line break is part of the search text, so that "writing 1" does not match the start
        // of "writing 10".
        const QByteArray announcement = "writing " + QByteArray::number(round) + '\n';
        QByteArray output;
        while (!output.contains(announcement)) {
            QVERIFY2(writer.waitForReadyRead(30000), "the writer never got that far");
            // A line can arrive in pieces, so the output is gathered and searched as a whole each
            // time.
            output += writer.readAllStandardOutput();
        }
        QThread::msleep(delayMs);
        writer.kill();
        QVERIFY(writer.waitForFinished());

        // The child may have started further rounds during the delay. What is left in the pipe is
        // read after its end, so that the last announcement is known.
        output += writer.readAllStandardOutput();
        const qsizetype lastLine = output.lastIndexOf("writing ");
        // "writing " is 8 characters long, so an output ending in "writing 2" and "writing 3" on
        // separate lines gives 3.
        const qint64 lastStarted = output.mid(lastLine + 8).trimmed().toLongLong();

        const std::optional<StoreSnapshot> loaded = SnapshotFile::load(folder.path());
        QVERIFY2(loaded, "the file does not read after the writer was killed");
        QCOMPARE(loaded->tasks.size(), killedWriterTasks);
        // Every write before the announced one had finished; the announced one may have, too.
        QVERIFY2(loaded->cursor >= round - 1 && loaded->cursor <= lastStarted,
            qPrintable(u"cursor %1, last write started %2"_s.arg(loaded->cursor).arg(lastStarted)));
        // Apart from the cursor the two processes write the same content, so with the cursor taken
        // over everything must be equal. A file mixed from two writes or missing a part would fail
        // here.
        StoreSnapshot expected = previous;
        expected.cursor = loaded->cursor;
        QVERIFY(*loaded == expected);
    }
};

int main(int argc, char** argv)
{
    // Comes before the branch because both modes need the application object; the kill test also
    // asks it for the path of this executable.
    QCoreApplication app(argc, argv);
    // Handled before Qt Test sees the arguments, since `--write-forever` is none of its options.
    // The count of 3 is the program name plus the two arguments the kill test passes.
    if (argc == 3 && qstrcmp(argv[1], "--write-forever") == 0)
        return writeForever(QString::fromLocal8Bit(argv[2]));
    SnapshotTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "snapshottest.moc"
