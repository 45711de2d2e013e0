/*
 * Checks that a task survives the trip between JSON and TaskItem, and that bad input is refused
 * with the path of the offending key. Most tests start from one complete fixture, change a single
 * value through a JSON pointer and decode the result, so a failure points at one field. The later
 * tests cover the raw text of enums, equality and hashing, and reading fields through Qt's
 * property system. The key lists below drive several tests, so they have to match both the fixture
 * and the class.
 */
#include "model/taskitem.h"

#include "model/environment.h"
#include "testlib/fixtures.h"

#include <QFile>
#include <QMetaProperty>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Comparing dumps prints readable text when a check fails. It is also stricter than comparing
// values: nlohmann json treats 7 and 7.0 as equal, while their dumps differ.
QString dumped(const Json& json)
{
    return QString::fromStdString(json.dump());
}

using Fixtures::fixture;

// The path of the decoding error, or an empty optional when the task reads.
std::optional<QString> failurePath(const Json& json)
{
    // Only DecodeError counts as a refusal. Any other exception passes through and fails the
    // calling test.
    try {
        TaskItem::fromJson(json);
        return std::nullopt;
    } catch (const DecodeError& error) {
        return error.path();
    }
}

// Applies one change to a document: set the value at `pointer`, or remove it when `value` is empty.
Json edited(Json json, const QString& pointer, const QByteArray& value)
{
    // For "/origin/url" the parent pointer is "/origin" and back() is "url", so a removal erases
    // one member of the nested object. Setting goes through operator[], which creates a missing
    // member; that is how rows add keys the fixture lacks. To set an empty string, pass two quote
    // characters, since an empty value means removal.
    const Json::json_pointer at(pointer.toStdString());
    if (value.isEmpty())
        json.at(at.parent_pointer()).erase(at.back());
    else
        json[at] = JsonCodec::parse(value);
    return json;
}

// Reads a field by name through the meta-object, without touching the C++ member. The name has to
// be a declared property of TaskItem, as indexOfProperty() returns -1 for others.
QVariant gadgetProperty(const TaskItem& task, const char* name)
{
    const QMetaObject& meta = TaskItem::staticMetaObject;
    return meta.property(meta.indexOfProperty(name)).readOnGadget(&task);
}

// Each of these keys must be present in the full fixture, or removing it would change nothing. A
// new required field belongs here to get its missing and null rows.
const QStringList requiredKeys{u"id"_s, u"ownerId"_s, u"title"_s, u"notes"_s, u"status"_s, u"bucket"_s, u"important"_s,
    u"source"_s, u"sortKey"_s, u"createdAt"_s, u"updatedAt"_s};
// These strings serve as JSON keys in the null test and as property names in fieldsReachQml(), so
// the two spellings must stay identical. Each needs a non-null value in the full fixture, because
// the null test expects the task to change when the key goes.
const QStringList optionalKeys{u"assigneeId"_s, u"delegationStatus"_s, u"day"_s, u"scheduledAt"_s, u"dueDate"_s,
    u"remindAt"_s, u"repeat"_s, u"origin"_s, u"readLater"_s, u"reading"_s, u"durationMin"_s, u"area"_s, u"link"_s,
    u"aiSummary"_s, u"completedAt"_s, u"deletedAt"_s};

} // namespace

class TaskItemTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    // Qt Test runs this once, before the first test. The pin is held by a member because a local
    // one would end with this function; it lives as long as the test object.
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2024, 6, 12), QTime(10, 0), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void fullTaskReadsEveryField()
    {
        const TaskItem task = TaskItem::fromJson(fixture(u"task-full.json"_s));
        QCOMPARE(task.id, u"5f0c3b1e-8d2a-4c6f-9b7e-2a1d4e6f8a90"_s);
        QCOMPARE(task.assigneeId, u"u-assistant-2"_s);
        QCOMPARE(task.title, u"Send the Q3 budget to Léa ✅"_s);
        QCOMPARE(task.notes, u"Numbers are in the shared sheet.\nCheck line 42 first."_s);
        QCOMPARE(task.status, TaskStatus::Open);
        QCOMPARE(task.delegationStatus, DelegationStatus::InProgress);
        QCOMPARE(task.bucket, Bucket::Upcoming);
        QCOMPARE(task.day, u"2024-06-12"_s);
        // Times stay as the text that was read. This one has no milliseconds while remindAt has
        // them, and neither is brought to a common form.
        QCOMPARE(task.scheduledAt, u"2024-06-12T09:30:00Z"_s);
        QCOMPARE(task.dueDate, u"2024-06-14"_s);
        QCOMPARE(task.remindAt, u"2024-06-13T07:00:00.000Z"_s);
        // QVERIFY leaves the test on failure, so the dereferences below it run only when the
        // optional holds a value. The same guard stands before origin, reading and link.
        QVERIFY(task.repeat);
        QCOMPARE(task.repeat->freq, RepeatRule::Freq::Weekly);
        QCOMPARE(task.repeat->interval, 2);
        QVERIFY(task.origin);
        QCOMPARE(task.origin->provider, Origin::Provider::Gmail);
        QCOMPARE(task.origin->from, u"Léa Martin <lea@example.com>"_s);
        QCOMPARE(task.origin->threadId, u"18f2a7c9e0b0"_s);
        QCOMPARE(task.origin->subject, u"Budget Q3"_s);
        // The offset is kept and not converted to UTC, which would read 14:45:12Z.
        QCOMPARE(task.origin->date, u"2024-06-10T16:45:12+02:00"_s);
        // An empty optional does not equal false, so this also proves that the key was read.
        QCOMPARE(task.readLater, false);
        QVERIFY(task.reading);
        QCOMPARE(task.reading->minutes, 7);
        QCOMPARE(task.reading->tldr, u"Why budgets slip."_s);
        QVERIFY(task.reading->video);
        QCOMPARE(task.durationMin, 45);
        QCOMPARE(task.important, true);
        QCOMPARE(task.area, Area::Work);
        QCOMPARE(task.source, u"granola"_s);
        QVERIFY(task.link);
        QCOMPARE(task.link->kind, u"youtube"_s);
        QCOMPARE(task.link->imageUrl, u"https://www.example.com/img/hero.jpg"_s);
        QCOMPARE(task.link->author, u"Sam Lee"_s);
        QCOMPARE(task.aiSummary, u"Budget figures for Q3, due Friday."_s);
        QCOMPARE(task.sortKey, u"a0V"_s);
        // The fixture's status is open, yet it has completion and deletion times. Decoding takes
        // each field on its own and does not reject such a combination.
        QCOMPARE(task.completedAt, u"2024-06-11T10:00:00.000Z"_s);
        QCOMPARE(task.createdAt, u"2024-06-10T15:00:00.000Z"_s);
        QCOMPARE(task.updatedAt, u"2024-06-11T10:00:00.000Z"_s);
        QCOMPARE(task.deletedAt, u"2024-06-11T11:00:00Z"_s);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("every field") << u"task-full.json"_s;
        QTest::newRow("required fields only") << u"task-minimal.json"_s;
    }
    void roundTrip()
    {
        QFETCH(QString, file);
        const Json document = fixture(file);
        const TaskItem task = TaskItem::fromJson(document);
        const Json written = task.toJson();
        // The written document must equal the input key for key. With the minimal file this shows
        // that absent fields are left out and not written as null.
        QCOMPARE(dumped(written), dumped(document));
        // This goes one step further, through serialized bytes and the parser, and compares tasks
        // instead of documents.
        QCOMPARE(TaskItem::fromJson(JsonCodec::parse(JsonCodec::serialize(written))), task);
    }

    void minimalTaskHasNoOptionalFields()
    {
        const TaskItem task = TaskItem::fromJson(fixture(u"task-minimal.json"_s));
        QCOMPARE(task.status, TaskStatus::Canceled);
        // Required means that the key must be there, not that its text must be non-empty.
        QVERIFY(task.title.isEmpty());
        // These are optionals, so the negation tests for absence. A readLater that was present and
        // false would fail here.
        QVERIFY(!task.assigneeId && !task.delegationStatus && !task.day && !task.scheduledAt && !task.dueDate);
        QVERIFY(!task.remindAt && !task.repeat && !task.origin && !task.readLater && !task.reading);
        QVERIFY(!task.durationMin && !task.area && !task.link && !task.aiSummary && !task.completedAt);
        QVERIFY(!task.deletedAt);
    }

    void missingOrNullRequiredKeyFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("asNull");
        for (const QString& key : requiredKeys) {
            // Eleven keys give 22 rows. addRow() formats a distinct name for each, so a failure
            // tells which key broke and whether it was missing or null.
            QTest::addRow("%s missing", qPrintable(key)) << key << false;
            QTest::addRow("%s null", qPrintable(key)) << key << true;
        }
    }
    void missingOrNullRequiredKeyFails()
    {
        QFETCH(QString, key);
        QFETCH(bool, asNull);
        // The empty string makes edited() remove the key, while "null" keeps the key with a null
        // value. Both must be refused in the same way.
        const Json document = edited(fixture(u"task-full.json"_s), u'/' + key, asNull ? "null" : "");
        QCOMPARE(failurePath(document), key);
    }

    void nullOptionalKeyReadsAbsentAndIsNotWritten_data()
    {
        QTest::addColumn<QString>("key");
        for (const QString& key : optionalKeys)
            QTest::newRow(qPrintable(key)) << key;
    }
    void nullOptionalKeyReadsAbsentAndIsNotWritten()
    {
        QFETCH(QString, key);
        const Json full = fixture(u"task-full.json"_s);
        const TaskItem fromNull = TaskItem::fromJson(edited(full, u'/' + key, "null"));
        const TaskItem fromMissing = TaskItem::fromJson(edited(full, u'/' + key, ""));
        // Null and missing must be indistinguishable once read.
        QCOMPARE(fromNull, fromMissing);
        // Without this check, a key that the decoder ignores would pass, as null and missing would
        // then trivially agree.
        QVERIFY(fromNull != TaskItem::fromJson(full));
        const Json written = fromNull.toJson();
        QVERIFY(!written.contains(key.toStdString()));
        // Beyond the key under test, no top-level value may be written as null. Nested objects are
        // not visited by this loop.
        for (const auto& [writtenKey, value] : written.items())
            QVERIFY2(!value.is_null(), writtenKey.c_str());
    }

    // The pointer says where to edit, with slashes, and the path is what the error must report,
    // with dots: "/origin/url" against "origin.url". An empty value removes the key.
    void invalidValueFails_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("path");

        QTest::newRow("title is a number") << u"/title"_s << QByteArray("5") << u"title"_s;
        QTest::newRow("notes is an array") << u"/notes"_s << QByteArray("[]") << u"notes"_s;
        QTest::newRow("status in capitals") << u"/status"_s << QByteArray("\"Open\"") << u"status"_s;
        QTest::newRow("status spelled cancelled") << u"/status"_s << QByteArray("\"cancelled\"") << u"status"_s;
        QTest::newRow("status is a number") << u"/status"_s << QByteArray("0") << u"status"_s;
        QTest::newRow("delegation with a hyphen")
            << u"/delegationStatus"_s << QByteArray("\"in-progress\"") << u"delegationStatus"_s;
        QTest::newRow("bucket in capitals") << u"/bucket"_s << QByteArray("\"Inbox\"") << u"bucket"_s;
        QTest::newRow("area spelled out") << u"/area"_s << QByteArray("\"personal\"") << u"area"_s;
        QTest::newRow("important as text") << u"/important"_s << QByteArray("\"true\"") << u"important"_s;
        // Numbers are not coerced to booleans, so 1 is refused just as the text "true" is.
        QTest::newRow("important as 1") << u"/important"_s << QByteArray("1") << u"important"_s;
        QTest::newRow("readLater as 0") << u"/readLater"_s << QByteArray("0") << u"readLater"_s;
        QTest::newRow("duration with a fraction") << u"/durationMin"_s << QByteArray("2.5") << u"durationMin"_s;
        QTest::newRow("duration as text") << u"/durationMin"_s << QByteArray("\"45\"") << u"durationMin"_s;
        // This is 2 to the power 63, one more than a signed 64-bit integer can hold. It must be
        // refused, not wrapped round to a negative duration.
        QTest::newRow("duration above 64 bits")
            << u"/durationMin"_s << QByteArray("9223372036854775808") << u"durationMin"_s;
        QTest::newRow("dueDate is a number") << u"/dueDate"_s << QByteArray("20240614") << u"dueDate"_s;
        QTest::newRow("origin provider in capitals")
            << u"/origin/provider"_s << QByteArray("\"Gmail\"") << u"origin.provider"_s;
        QTest::newRow("origin without url") << u"/origin/url"_s << QByteArray() << u"origin.url"_s;
        QTest::newRow("origin subject is a number") << u"/origin/subject"_s << QByteArray("1") << u"origin.subject"_s;
        // The nested object itself has the wrong type, so the path stops at "origin" and names no
        // member.
        QTest::newRow("origin is text") << u"/origin"_s << QByteArray("\"gmail\"") << u"origin"_s;
        QTest::newRow("reading minutes with a fraction")
            << u"/reading/minutes"_s << QByteArray("1.5") << u"reading.minutes"_s;
        QTest::newRow("reading without minutes") << u"/reading/minutes"_s << QByteArray() << u"reading.minutes"_s;
        QTest::newRow("link without kind") << u"/link/kind"_s << QByteArray() << u"link.kind"_s;
        // The title is required inside a link, so null is an error here, unlike null for an
        // optional key of the task.
        QTest::newRow("link title null") << u"/link/title"_s << QByteArray("null") << u"link.title"_s;
        QTest::newRow("repeat frequency unknown") << u"/repeat/freq"_s << QByteArray("\"Weekly\"") << u"repeat.freq"_s;
    }
    void invalidValueFails()
    {
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QString, path);
        QCOMPARE(failurePath(edited(fixture(u"task-full.json"_s), pointer, value)), path);
    }

    void validValueReads_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value");

        QTest::newRow("delegation in_progress") << u"/delegationStatus"_s << QByteArray("\"in_progress\"");
        QTest::newRow("delegation blocked") << u"/delegationStatus"_s << QByteArray("\"blocked\"");
        QTest::newRow("area perso") << u"/area"_s << QByteArray("\"perso\"");
        QTest::newRow("status done") << u"/status"_s << QByteArray("\"done\"");
        QTest::newRow("bucket someday") << u"/bucket"_s << QByteArray("\"someday\"");
        QTest::newRow("slack origin") << u"/origin/provider"_s << QByteArray("\"slack\"");
        // Link kind and source are open text, so unknown values are kept. Status, bucket and area
        // are closed sets and refuse them.
        QTest::newRow("unknown link kind") << u"/link/kind"_s << QByteArray("\"mastodon\"");
        QTest::newRow("unknown source") << u"/source"_s << QByteArray("\"fax\"");
        // The lowest signed 64-bit value reads, so the decoder sets no lower bound of its own on
        // durations.
        QTest::newRow("negative duration") << u"/durationMin"_s << QByteArray("-9223372036854775808");
        // Decoding does not check that date text is a date. The text is kept as it came and
        // written back unchanged.
        QTest::newRow("text that is no date") << u"/remindAt"_s << QByteArray("\"soon\"");
        QTest::newRow("text with spaces kept") << u"/title"_s << QByteArray("\"  padded  \"");
        // Unknown keys are ignored whatever their value, and toJson() does not write them back.
        QTest::newRow("unknown key") << u"/serverAddedThis"_s << QByteArray("{\"nested\": [1.5, null]}");
        QTest::newRow("unknown key in origin") << u"/origin/labels"_s << QByteArray("[\"x\"]");
    }
    void validValueReads()
    {
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        const Json document = edited(fixture(u"task-full.json"_s), pointer, value);
        // This comes first so that a refusal shows its path in the failure message, instead of an
        // exception from the decoding below.
        QCOMPARE(failurePath(document), std::nullopt);
        // Written back, the task has exactly the keys it knows, with the values as read.
        const TaskItem task = TaskItem::fromJson(document);
        // Erasing an absent key from an object does nothing, so the same two removals serve every
        // row. They matter only to the two rows with unknown keys.
        Json expected = document;
        expected.erase("serverAddedThis");
        expected["origin"].erase("labels");
        QCOMPARE(dumped(task.toJson()), dumped(expected));
    }

    void notAnObjectFails_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("string") << QByteArray("\"task\"");
    }
    void notAnObjectFails()
    {
        QFETCH(QByteArray, text);
        // The text parses as JSON, so the refusal has to come from the task decoder. Only the
        // failure is checked here, not its path.
        QVERIFY(failurePath(JsonCodec::parse(text)));
    }

    void enumRawValues()
    {
        // The raw text has an underscore, so it cannot be had by lowercasing the enumerator's
        // name.
        QCOMPARE(rawValue(DelegationStatus::InProgress), u"in_progress"_s);
        QCOMPARE(fromRawValue<DelegationStatus>(u"in_progress"), DelegationStatus::InProgress);
        QCOMPARE(fromRawValue<TaskStatus>(u"canceled"), TaskStatus::Canceled);
        QCOMPARE(fromRawValue<TaskStatus>(u"Canceled"), std::nullopt);
        // Matching is exact: a trailing space, another case or an empty string gives no value, and
        // nothing is trimmed or folded first.
        QCOMPARE(fromRawValue<Area>(u"perso "), std::nullopt);
        QCOMPARE(fromRawValue<Area>(u"personal"), std::nullopt);
        QCOMPARE(fromRawValue<Bucket>(u""), std::nullopt);
        QCOMPARE(fromRawValue<Origin::Provider>(u"slack"), Origin::Provider::Slack);
        // This fixes both the content and the order of the list, so adding or moving an enumerator
        // means updating the expectation.
        QCOMPARE(allAreas, (std::array{Area::Work, Area::Perso}));
        QCOMPARE(allDelegationStatuses,
            (std::array{DelegationStatus::Todo, DelegationStatus::InProgress, DelegationStatus::Blocked,
                DelegationStatus::Done}));
    }

    // Equality decides whether the store sees a change, the hash keys its side effects: a
    // difference in any one field must show in both.
    void anyFieldDifferenceMakesTasksDiffer_data()
    {
        // Each row makes one edit to the full fixture, and the edited task must differ from the
        // original. An empty value removes the key; a pair of quotes sets an empty text.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value");

        QTest::newRow("sortKey") << u"/sortKey"_s << QByteArray("\"a0W\"");
        QTest::newRow("updatedAt") << u"/updatedAt"_s << QByteArray("\"2024-06-11T10:00:00.001Z\"");
        // The fixture has 07:00:00.000Z. The instant is the same, but equality works on the stored
        // text, so the tasks differ.
        QTest::newRow("same instant, other text") << u"/remindAt"_s << QByteArray("\"2024-06-13T07:00:00Z\"");
        // The fixture holds false, so absent and false must count as different in the comparison
        // and in the hash.
        QTest::newRow("readLater absent vs false") << u"/readLater"_s << QByteArray();
        QTest::newRow("readLater true") << u"/readLater"_s << QByteArray("true");
        QTest::newRow("title case") << u"/title"_s << QByteArray("\"send the Q3 budget to Léa ✅\"");
        QTest::newRow("notes") << u"/notes"_s << QByteArray("\"\"");
        QTest::newRow("status") << u"/status"_s << QByteArray("\"done\"");
        QTest::newRow("delegationStatus") << u"/delegationStatus"_s << QByteArray("\"todo\"");
        QTest::newRow("bucket") << u"/bucket"_s << QByteArray("\"today\"");
        QTest::newRow("important") << u"/important"_s << QByteArray("false");
        QTest::newRow("area") << u"/area"_s << QByteArray("\"perso\"");
        QTest::newRow("durationMin") << u"/durationMin"_s << QByteArray("46");
        QTest::newRow("assigneeId absent") << u"/assigneeId"_s << QByteArray();
        QTest::newRow("assigneeId empty") << u"/assigneeId"_s << QByteArray("\"\"");
        QTest::newRow("deletedAt absent") << u"/deletedAt"_s << QByteArray();
        QTest::newRow("ownerId") << u"/ownerId"_s << QByteArray("\"u-owner-2\"");
        QTest::newRow("source") << u"/source"_s << QByteArray("\"web\"");
        QTest::newRow("aiSummary") << u"/aiSummary"_s << QByteArray("\"Other\"");
        QTest::newRow("day") << u"/day"_s << QByteArray("\"2024-06-13\"");
        QTest::newRow("scheduledAt") << u"/scheduledAt"_s << QByteArray();
        QTest::newRow("dueDate") << u"/dueDate"_s << QByteArray("\"2024-06-15\"");
        QTest::newRow("completedAt") << u"/completedAt"_s << QByteArray();
        QTest::newRow("createdAt") << u"/createdAt"_s << QByteArray("\"2024-06-10T15:00:01.000Z\"");
        QTest::newRow("repeat interval") << u"/repeat/interval"_s << QByteArray("3");
        QTest::newRow("repeat weekdays order") << u"/repeat/weekdays"_s << QByteArray("[5, 2]");
        QTest::newRow("origin subject absent") << u"/origin/subject"_s << QByteArray();
        QTest::newRow("origin subject empty") << u"/origin/subject"_s << QByteArray("\"\"");
        QTest::newRow("origin provider") << u"/origin/provider"_s << QByteArray("\"slack\"");
        QTest::newRow("origin threadId") << u"/origin/threadId"_s << QByteArray();
        // Again the same instant: the fixture's 16:45:12+02:00 is 14:45:12 UTC. The rule for text
        // holds inside nested objects too.
        QTest::newRow("origin date") << u"/origin/date"_s << QByteArray("\"2024-06-10T14:45:12Z\"");
        QTest::newRow("reading video absent") << u"/reading/video"_s << QByteArray();
        QTest::newRow("reading minutes") << u"/reading/minutes"_s << QByteArray("8");
        QTest::newRow("reading tldr") << u"/reading/tldr"_s << QByteArray("\"Other\"");
        QTest::newRow("link author absent") << u"/link/author"_s << QByteArray();
        QTest::newRow("link favicon absent") << u"/link/faviconUrl"_s << QByteArray();
        QTest::newRow("link image absent") << u"/link/imageUrl"_s << QByteArray();
        QTest::newRow("link kind") << u"/link/kind"_s << QByteArray("\"x\"");
        QTest::newRow("link site name") << u"/link/siteName"_s << QByteArray("\"Other\"");
        QTest::newRow("link summary") << u"/link/summary"_s << QByteArray("\"Other\"");
        QTest::newRow("link url") << u"/link/url"_s << QByteArray("\"https://www.example.com/\"");
        QTest::newRow("whole link absent") << u"/link"_s << QByteArray();
    }
    void anyFieldDifferenceMakesTasksDiffer()
    {
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        const TaskItem original = TaskItem::fromJson(fixture(u"task-full.json"_s));
        const TaskItem changed = TaskItem::fromJson(edited(fixture(u"task-full.json"_s), pointer, value));
        QVERIFY(!(changed == original));
        // Unequal values may share a hash in general, so this holds for the chosen rows and not as
        // a law. Its use is that a field left out of qHash() would make its row fail. A new field
        // needs a row here.
        QVERIFY(qHash(changed) != qHash(original));
        // The second seed checks that the difference does not depend on the default one.
        QVERIFY(qHash(changed, 7) != qHash(original, 7));
    }

    void equalTasksHashEqually()
    {
        const TaskItem a = TaskItem::fromJson(fixture(u"task-full.json"_s));
        // The same task read from text whose keys come in another order.
        Json reordered = Json::object();
        // The document needs a name because the loop's two iterators must belong to the same
        // object, which has to outlive them.
        const Json full = fixture(u"task-full.json"_s);
        for (auto it = full.rbegin(); it != full.rend(); ++it)
            reordered[it.key()] = it.value();
        const TaskItem b = TaskItem::fromJson(reordered);
        QCOMPARE(a, b);
        // Hash containers rely on this: equal tasks with unequal hashes would be stored twice or
        // not found. It must hold for whatever seed the container passes.
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(qHash(a, 42), qHash(b, 42));
        // The seed must influence the result, or hash tables with different seeds would spread
        // tasks alike.
        QVERIFY(qHash(a, 42) != qHash(a));
    }

    void fieldsReachQml()
    {
        const TaskItem task = TaskItem::fromJson(fixture(u"task-full.json"_s));
        QCOMPARE(gadgetProperty(task, "title").toString(), task.title);
        QCOMPARE(gadgetProperty(task, "important").toBool(), true);
        QCOMPARE(gadgetProperty(task, "remindAt").toString(), u"2024-06-13T07:00:00.000Z"_s);
        // An optional field comes out as a plain number, not as a wrapper that QML could not use.
        QCOMPARE(gadgetProperty(task, "durationMin").toLongLong(), 45);
        // Nested values cross as whole gadgets, so value<Origin>() gets the struct back with its
        // own fields filled.
        QCOMPARE(gadgetProperty(task, "origin").value<Origin>().subject, u"Budget Q3"_s);
        QCOMPARE(gadgetProperty(task, "status").value<TaskStatus>(), TaskStatus::Open);

        const TaskItem minimal = TaskItem::fromJson(fixture(u"task-minimal.json"_s));
        // An absent optional must read as an invalid QVariant, which QML sees as undefined. An
        // empty string or a zero would look like a real value there.
        for (const QString& key : optionalKeys)
            QVERIFY2(!gadgetProperty(minimal, key.toLatin1().constData()).isValid(), qPrintable(key));
    }
};

// Runs the tests on a QCoreApplication, without a display. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TaskItemTest)
#include "taskitemtest.moc"
