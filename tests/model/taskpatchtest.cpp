/*
 * Checks how a partial JSON patch changes a task: which values are stored, which are ignored and
 * which clear a field. Qt Test calls `initTestCase()` once, then `apply_data()` to build the
 * table, then `apply()` once for each row. A row names a base document, a patch and the difference
 * expected afterwards. `apply()` patches a task read from the base, reads a second task from the
 * base with that difference written in by `changed()`, and requires the two to be equal. A new
 * rule therefore usually needs only a new row.
 */
#include "model/environment.h"
#include "model/taskitem.h"
#include "testlib/fixtures.h"

#include <QFile>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Fixtures::fixture;

// The base document with each key of `changes` set, or removed where `changes` holds null. Nested
// objects are replaced whole, as the patch replaces a link or a repeat rule whole.
Json changed(Json base, const Json& changes)
{
    // `base` was passed by value, so the caller's document stays as it was and can be used again.
    // An empty `changes` gives no iterations and returns the base unchanged, which is what rows
    // expecting `{}` rely on.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it->is_null())
            base.erase(it.key());
        else
            base[it.key()] = *it;
    }
    // For example, `{"day": null}` takes the key `day` out, while `{"day": ""}` leaves it in with
    // empty text. A null in `changes` can never put a JSON null into the result.
    return base;
}

// Serialises to one compact line, so that a failed comparison prints both documents in readable
// form.
QString text(const Json& json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

// The data slot must keep the name of its test plus `_data`, since Qt Test pairs `apply_data()`
// with `apply()` by name alone.
class TaskPatchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        // Held in a member because a local would be destroyed at the end of this slot, before the
        // first row runs. The instant is 10:00 UTC, which is 12:00 in Paris on that summer day, so
        // the two zones give different clock times.
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2024, 6, 12), QTime(10, 0), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    // Each row streams its values in the order the columns are added, and with exactly the
    // column's type. That is why the JSON literals carry `_ba`: a plain literal would be streamed
    // as a `QString` and not fit a `QByteArray` column.
    void apply_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QByteArray>("patch");
        // The fields that differ from the base afterwards; null: the field is absent afterwards.
        QTest::addColumn<QByteArray>("expected");

        // Rows carry only the fixture's name. `apply()` loads the document again for each row, so
        // no row sees the changes of another.
        const QString full = u"task-full.json"_s;
        const QString minimal = u"task-minimal.json"_s;

        // The control row: reading a task and applying nothing must give the same task, or the
        // other rows expecting `{}` would mean little.
        QTest::newRow("empty patch") << full << "{}"_ba
                                     << "{}"_ba;
        QTest::newRow("several keys at once") << full << R"({"title": "Call Sam", "status": "done", "important": false,
                                                     "bucket": "today"})"_ba
                                              << R"({"title": "Call Sam", "status": "done", "important": false,
                                                     "bucket": "today"})"_ba;

        // Texts that only a string changes.
        QTest::newRow("title") << full << R"({"title": "Call Sam 📞"})"_ba
                               << R"({"title": "Call Sam 📞"})"_ba;
        // Empty text is a value of its own and replaces the title, unlike the null in the next
        // row, which leaves the title alone.
        QTest::newRow("title empty") << full << R"({"title": ""})"_ba
                                     << R"({"title": ""})"_ba;
        QTest::newRow("title null") << full << R"({"title": null})"_ba
                                    << "{}"_ba;
        QTest::newRow("title integer") << full << R"({"title": 12})"_ba
                                       << "{}"_ba;
        // In a raw literal `\n` stays a backslash and an `n`; the JSON parser turns it into the
        // line break that the notes then hold.
        QTest::newRow("notes") << minimal << R"({"notes": "line 1\nline 2"})"_ba
                               << R"({"notes": "line 1\nline 2"})"_ba;
        QTest::newRow("notes boolean") << full << R"({"notes": true})"_ba
                                       << "{}"_ba;
        // A patch may move the creation time, whereas `updatedAt` is among the fields further down
        // that it cannot touch.
        QTest::newRow("createdAt") << full << R"({"createdAt": "2024-01-01T00:00:00Z"})"_ba
                                   << R"({"createdAt": "2024-01-01T00:00:00Z"})"_ba;
        QTest::newRow("createdAt null") << full << R"({"createdAt": null})"_ba
                                        << "{}"_ba;

        // Status: a known case or nothing.
        QTest::newRow("status done") << full << R"({"status": "done"})"_ba
                                     << R"({"status": "done"})"_ba;
        QTest::newRow("status canceled") << full << R"({"status": "canceled"})"_ba
                                         << R"({"status": "canceled"})"_ba;
        QTest::newRow("status open") << minimal << R"({"status": "open"})"_ba
                                     << R"({"status": "open"})"_ba;
        QTest::newRow("status unknown") << full << R"({"status": "archived"})"_ba
                                        << "{}"_ba;
        // Case names match exactly, so `Done` counts as unknown and the status stays as it was.
        QTest::newRow("status other case") << full << R"({"status": "Done"})"_ba
                                           << "{}"_ba;
        QTest::newRow("status null") << full << R"({"status": null})"_ba
                                     << "{}"_ba;
        QTest::newRow("status integer") << full << R"({"status": 1})"_ba
                                        << "{}"_ba;

        // Delegation status: an unknown string clears it, other kinds leave it.
        QTest::newRow("delegationStatus set") << minimal << R"({"delegationStatus": "todo"})"_ba
                                              << R"({"delegationStatus": "todo"})"_ba;
        QTest::newRow("delegationStatus blocked") << full << R"({"delegationStatus": "blocked"})"_ba
                                                  << R"({"delegationStatus": "blocked"})"_ba;
        // The old value must not survive an unknown string: the null expected here makes
        // `changed()` drop the key, whereas the integer row below expects the base untouched.
        QTest::newRow("delegationStatus unknown clears") << full << R"({"delegationStatus": "in progress"})"_ba
                                                         << R"({"delegationStatus": null})"_ba;
        QTest::newRow("delegationStatus null clears") << full << R"({"delegationStatus": null})"_ba
                                                      << R"({"delegationStatus": null})"_ba;
        QTest::newRow("delegationStatus integer") << full << R"({"delegationStatus": 2})"_ba
                                                  << "{}"_ba;
        QTest::newRow("delegationStatus object") << full << R"({"delegationStatus": {}})"_ba
                                                 << "{}"_ba;

        // Bucket: a known case or nothing.
        QTest::newRow("bucket") << full << R"({"bucket": "someday"})"_ba
                                << R"({"bucket": "someday"})"_ba;
        QTest::newRow("bucket unknown") << full << R"({"bucket": "later"})"_ba
                                        << "{}"_ba;
        QTest::newRow("bucket null") << full << R"({"bucket": null})"_ba
                                     << "{}"_ba;

        // Dates and the assignee: a string as it comes, anything else clears.
        QTest::newRow("day") << minimal << R"({"day": "2024-06-13"})"_ba
                             << R"({"day": "2024-06-13"})"_ba;
        // The number is not read as a date, although its digits would spell one. It counts as a
        // wrong kind and clears the day.
        QTest::newRow("day integer clears") << full << R"({"day": 20240613})"_ba
                                            << R"({"day": null})"_ba;
        QTest::newRow("day null clears") << full << R"({"day": null})"_ba
                                         << R"({"day": null})"_ba;
        QTest::newRow("day not validated") << full << R"({"day": "someday"})"_ba
                                           << R"({"day": "someday"})"_ba;
        // Empty text is not a way to clear the day; that takes null or a value that is not a
        // string.
        QTest::newRow("day empty text kept") << full << R"({"day": ""})"_ba
                                             << R"({"day": ""})"_ba;
        QTest::newRow("scheduledAt object clears") << full << R"({"scheduledAt": {"at": "09:00"}})"_ba
                                                   << R"({"scheduledAt": null})"_ba;
        QTest::newRow("dueDate") << full << R"({"dueDate": "2024-07-01"})"_ba
                                 << R"({"dueDate": "2024-07-01"})"_ba;
        QTest::newRow("dueDate boolean clears") << full << R"({"dueDate": false})"_ba
                                                << R"({"dueDate": null})"_ba;
        QTest::newRow("remindAt") << minimal << R"({"remindAt": "2024-06-13T07:00:00.000Z"})"_ba
                                  << R"({"remindAt": "2024-06-13T07:00:00.000Z"})"_ba;
        QTest::newRow("remindAt not validated") << full << R"({"remindAt": "tomorrow"})"_ba
                                                << R"({"remindAt": "tomorrow"})"_ba;
        QTest::newRow("remindAt array clears") << full << R"({"remindAt": []})"_ba
                                               << R"({"remindAt": null})"_ba;
        // The delegation status follows the assignee in the store's update, not here.
        QTest::newRow("assigneeId null clears only the assignee") << full << R"({"assigneeId": null})"_ba
                                                                  << R"({"assigneeId": null})"_ba;
        QTest::newRow("assigneeId set leaves the delegation status") << minimal << R"({"assigneeId": "u-2"})"_ba
                                                                     << R"({"assigneeId": "u-2"})"_ba;

        // Duration: an integer, or null to clear.
        QTest::newRow("durationMin") << minimal << R"({"durationMin": 30})"_ba
                                     << R"({"durationMin": 30})"_ba;
        // Zero is stored as a duration, so code that treats 0 as "none" would fail here. Only null
        // removes the field.
        QTest::newRow("durationMin zero") << full << R"({"durationMin": 0})"_ba
                                          << R"({"durationMin": 0})"_ba;
        QTest::newRow("durationMin null clears") << full << R"({"durationMin": null})"_ba
                                                 << R"({"durationMin": null})"_ba;
        // Numeric text is not converted: `"30"` leaves the old duration in place and does not
        // clear it either.
        QTest::newRow("durationMin text") << full << R"({"durationMin": "30"})"_ba
                                          << "{}"_ba;
        // A boolean must not pass as the integer 1.
        QTest::newRow("durationMin boolean") << full << R"({"durationMin": true})"_ba
                                             << "{}"_ba;

        // Flags: booleans only; null does not clear "readLater".
        QTest::newRow("important") << minimal << R"({"important": true})"_ba
                                   << R"({"important": true})"_ba;
        QTest::newRow("important integer") << minimal << R"({"important": 1})"_ba
                                           << "{}"_ba;
        QTest::newRow("important null") << full << R"({"important": null})"_ba
                                        << "{}"_ba;
        QTest::newRow("readLater") << minimal << R"({"readLater": true})"_ba
                                   << R"({"readLater": true})"_ba;
        QTest::newRow("readLater false") << minimal << R"({"readLater": false})"_ba
                                         << R"({"readLater": false})"_ba;
        // Null has no common meaning across fields: it clears `durationMin` but is ignored here,
        // so each field needs its own rule.
        QTest::newRow("readLater null") << full << R"({"readLater": null})"_ba
                                        << "{}"_ba;
        QTest::newRow("readLater text") << full << R"({"readLater": "true"})"_ba
                                        << "{}"_ba;

        // Area: a known case, anything else clears.
        QTest::newRow("area") << full << R"({"area": "perso"})"_ba
                              << R"({"area": "perso"})"_ba;
        // Unlike `status` and `bucket`, where an unknown name keeps the old value, an unknown area
        // removes it.
        QTest::newRow("area unknown clears") << full << R"({"area": "home"})"_ba
                                             << R"({"area": null})"_ba;
        QTest::newRow("area other case clears") << full << R"({"area": "Work"})"_ba
                                                << R"({"area": null})"_ba;
        QTest::newRow("area integer clears") << full << R"({"area": 1})"_ba
                                             << R"({"area": null})"_ba;
        QTest::newRow("area null clears") << full << R"({"area": null})"_ba
                                          << R"({"area": null})"_ba;

        // Link and repeat rule: a whole record, or none.
        const QByteArray link
            = R"({"url": "https://example.org/a", "title": "A", "siteName": "Example", "summary": "", "kind": "x"})"_ba;
        // The pieces join into `{"link": {...}}`, with the same bytes as patch and as expected
        // difference. The card has an empty `summary`, so empty text does not make a card
        // incomplete.
        QTest::newRow("link") << minimal << R"({"link": )"_ba + link + "}"
                              << R"({"link": )"_ba + link + "}";
        QTest::newRow("link replaces the whole card") << full << R"({"link": )"_ba + link + "}"
                                                      << R"({"link": )"_ba + link + "}";
        QTest::newRow("link null clears") << full << R"({"link": null})"_ba
                                          << R"({"link": null})"_ba;
        // An object without the required fields gives no card at all; it is not taken as "change
        // nothing".
        QTest::newRow("link empty object clears") << full << R"({"link": {}})"_ba
                                                  << R"({"link": null})"_ba;
        // Here `siteName` and `summary` are present but empty, which is accepted; the absent
        // `kind` alone makes the card invalid. The result is no link, not the old card with some
        // fields updated.
        QTest::newRow("link missing kind clears")
            << full << R"({"link": {"url": "https://example.org/a", "title": "A", "siteName": "", "summary": ""}})"_ba
            << R"({"link": null})"_ba;
        QTest::newRow("link text clears") << full << R"({"link": "https://example.org/a"})"_ba
                                          << R"({"link": null})"_ba;
        QTest::newRow("repeat") << minimal
                                << R"({"repeat": {"freq": "monthly", "interval": 1, "monthDays": [1, 15]}})"_ba
                                << R"({"repeat": {"freq": "monthly", "interval": 1, "monthDays": [1, 15]}})"_ba;
        // The new rule has only `freq` and `interval`. Any other key of the old rule must be gone
        // afterwards, which a key-by-key merge would get wrong.
        QTest::newRow("repeat replaces the whole rule") << full << R"({"repeat": {"freq": "daily", "interval": 3}})"_ba
                                                        << R"({"repeat": {"freq": "daily", "interval": 3}})"_ba;
        // The ordinal may be negative, and the nested object must come through the patch intact.
        QTest::newRow("repeat with set position")
            << minimal
            << R"({"repeat": {"freq": "monthly", "interval": 1, "setPos": {"ordinal": -1, "day": "weekday"}}})"_ba
            << R"({"repeat": {"freq": "monthly", "interval": 1, "setPos": {"ordinal": -1, "day": "weekday"}}})"_ba;
        QTest::newRow("repeat null clears") << full << R"({"repeat": null})"_ba
                                            << R"({"repeat": null})"_ba;
        QTest::newRow("repeat empty object clears") << full << R"({"repeat": {}})"_ba
                                                    << R"({"repeat": null})"_ba;
        // The capital letter makes the frequency unknown, and that drops the whole rule rather
        // than keeping the old frequency with the new interval.
        QTest::newRow("repeat unknown frequency clears") << full << R"({"repeat": {"freq": "Daily", "interval": 1}})"_ba
                                                         << R"({"repeat": null})"_ba;
        QTest::newRow("repeat interval as text clears")
            << full << R"({"repeat": {"freq": "daily", "interval": "2"}})"_ba
            << R"({"repeat": null})"_ba;
        // One bad item spoils the rule: `[2, "fri"]` is not shortened to `[2]`.
        QTest::newRow("repeat bad nested value clears")
            << full << R"({"repeat": {"freq": "weekly", "interval": 1, "weekdays": [2, "fri"]}})"_ba
            << R"({"repeat": null})"_ba;
        QTest::newRow("repeat preset name clears") << full << R"({"repeat": "weekly"})"_ba
                                                   << R"({"repeat": null})"_ba;
        QTest::newRow("repeat boolean clears") << full << R"({"repeat": false})"_ba
                                               << R"({"repeat": null})"_ba;

        // Fields that no patch reaches, and keys the task does not have.
        QTest::newRow("fields the server owns")
            << full << R"({"id": "other", "ownerId": "u-9", "source": "web", "sortKey": "zz", "aiSummary": "x",
                   "origin": null, "reading": null, "completedAt": null, "updatedAt": "2030-01-01T00:00:00Z",
                   "deletedAt": null})"_ba
            << "{}"_ba;
        // If case or underscores were ignored, this patch would change the title and status and
        // clear the due date; instead nothing happens.
        QTest::newRow("keys compare with their case")
            << full << R"({"Title": "x", "STATUS": "done", "due_date": null})"_ba
            << "{}"_ba;
        // An unknown key is skipped without rejecting the patch, so `notes` still becomes empty
        // text.
        QTest::newRow("unknown key beside a known one") << full << R"({"colour": "red", "notes": ""})"_ba
                                                        << R"({"notes": ""})"_ba;
    }

    // Runs once for each row of `apply_data()`. The names and types fetched below must match the
    // columns declared there.
    void apply()
    {
        QFETCH(QString, base);
        QFETCH(QByteArray, patch);
        QFETCH(QByteArray, expected);

        const Json baseJson = fixture(base);
        TaskItem task = TaskItem::fromJson(baseJson);
        // The patch goes from bytes to JSON to a `JSONValue` object before it reaches the task,
        // which is changed in place. The expected difference skips that conversion, so a fault in
        // it shows up as a mismatch.
        task.apply(JSONValue::objectFromJson(JsonCodec::parse(patch)));

        // For "day null clears", this removes `day` from the base and reads a task from what is
        // left. Since both tasks come from `fromJson`, defaults it fills in are the same on both
        // sides. It also means a row proves agreement with reading a document, not an exact output
        // text.
        const TaskItem wanted = TaskItem::fromJson(changed(baseJson, JsonCodec::parse(expected)));
        // The text comparison comes first because it prints both documents when it fails, and a
        // failure ends the row there. The equality check then covers state that `toJson()` might
        // not write out.
        QCOMPARE(text(task.toJson()), text(wanted.toJson()));
        QVERIFY(task == wanted);
    }
};

// Starts the tests with a core application only, so no display is needed. The `.moc` include has
// to come after the class, because a `Q_OBJECT` class defined in a source file needs its generated
// code in the same translation unit.
QTEST_GUILESS_MAIN(TaskPatchTest)
#include "taskpatchtest.moc"
