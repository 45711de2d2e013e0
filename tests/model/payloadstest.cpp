/*
 * Checks the records for calendar events, day plan, morning brief, period review and article
 * against JSON fixtures. A short kind name in a table row selects the reader for a document, and
 * for the failure rows also the good fixture to start from. Documents are read and written back
 * whole, then read field by field, then damaged in one member to see that the read fails at the
 * right path. The remaining tests cover equality with its matching hash, the kinds of article
 * blocks, and the properties that the screens read through the meta-object.
 */
#include "model/article.h"
#include "model/calendarevent.h"
#include "model/dayplan.h"
#include "model/environment.h"
#include "model/morningbrief.h"
#include "model/periodreview.h"
#include "testlib/fixtures.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Fixtures::fixture;

// Reads a document as the reply of one screen and writes it back.
Json readAndWrite(const QString& kind, const Json& document)
{
    // Events arrive as a bare array and go through the list support of JsonCodec; the other kinds
    // are objects with a fromJson and toJson of their own. The table is static, so it is built on
    // the first call and reused for later rows.
    static const QHash<QString, std::function<Json(const Json&)>> readers{
        {u"events"_s, [](const Json& j) { return JsonCodec::encode(JsonCodec::decode<QList<CalendarEvent>>(j)); }},
        {u"plan"_s, [](const Json& j) { return DayPlan::fromJson(j).toJson(); }},
        {u"brief"_s, [](const Json& j) { return MorningBrief::fromJson(j).toJson(); }},
        {u"review"_s, [](const Json& j) { return PeriodReview::fromJson(j).toJson(); }},
        {u"article"_s, [](const Json& j) { return Article::fromJson(j).toJson(); }},
    };
    // A kind that is not in the table yields an empty std::function, and calling that throws
    // std::bad_function_call. A new kind therefore needs its entry above before a row can use it.
    return readers.value(kind)(document);
}

// The undamaged document that documentsThatFail starts from. Its kinds have to match those in
// readAndWrite, since one row uses both lookups.
QString fixtureOf(const QString& kind)
{
    static const QHash<QString, QString> files{
        {u"events"_s, u"payload-calendar-events.json"_s},
        {u"plan"_s, u"payload-day-plan.json"_s},
        {u"brief"_s, u"payload-morning-brief.json"_s},
        {u"review"_s, u"payload-period-review.json"_s},
        {u"article"_s, u"payload-article.json"_s},
    };
    return files.value(kind);
}

// JSON Pointer text: /1/location is the member location of the second element, and an empty text
// is the whole document. Text that is neither empty nor starts with a slash makes the constructor
// throw.
Json::json_pointer pointer(const QString& text)
{
    return Json::json_pointer(text.toStdString());
}

} // namespace

// Two notations for a place in a document meet in these tables. The member to change is a JSON
// Pointer, such as /items/1/minutes, while the path of a DecodeError reads items[1].minutes.
class PayloadsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Writing back what was read gives the document again, less the members that a record leaves
    // out: nulls of optional fields and keys it does not know.
    void fixturesRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        // Pointers to the members of the fixture that must not come back; an empty list means that
        // the document returns complete.
        QTest::addColumn<QStringList>("leftOut");

        QTest::newRow("events, with nulls and an unknown key")
            << u"events"_s << u"payload-calendar-events.json"_s
            << QStringList{u"/1/location"_s, u"/1/meetUrl"_s, u"/1/recurrence"_s};
        QTest::newRow("plan with an unknown key")
            << u"plan"_s << u"payload-day-plan.json"_s << QStringList{u"/generatedBy"_s};
        QTest::newRow("brief") << u"brief"_s << u"payload-morning-brief.json"_s << QStringList();
        // Nothing is left out here, so an empty list must be written as an empty list and not
        // dropped like an absent optional.
        QTest::newRow("brief with every list empty")
            << u"brief"_s << u"payload-morning-brief-empty.json"_s << QStringList();
        QTest::newRow("review") << u"review"_s << u"payload-period-review.json"_s << QStringList();
        // The null day is an optional without a value, so its key is missing from the written
        // document.
        QTest::newRow("quiet review, busiest day null")
            << u"review"_s << u"payload-period-review-quiet.json"_s << QStringList{u"/stats/busiestDay"_s};
        QTest::newRow("article") << u"article"_s << u"payload-article.json"_s << QStringList();
        QTest::newRow("bare article") << u"article"_s << u"payload-article-bare.json"_s
                                      << QStringList{u"/byline"_s, u"/site"_s, u"/tldr"_s, u"/lang"_s};
    }
    void fixturesRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QStringList, leftOut);

        const Json document = fixture(file);
        Json expected = document;
        for (const QString& path : leftOut) {
            const auto at = pointer(path);
            // Without this check a row naming a member that the fixture lacks would erase nothing
            // and pass unnoticed.
            QVERIFY2(expected.contains(at), qPrintable(path));
            // A pointer cannot be erased directly, so it is split: for /1/location the parent is
            // /1 and the key to erase is location.
            expected[at.parent_pointer()].erase(at.back());
        }
        const Json written = readAndWrite(kind, document);
        // Compared as JSON values, so a whole number of hours read as 0 may come back as 0.0.
        QVERIFY2(written == expected, JsonCodec::serialize(written).constData());
    }

    // A round trip alone would not notice two fields read into each other's places.
    void fieldsLandWhereTheyBelong()
    {
        const auto events = JsonCodec::decode<QList<CalendarEvent>>(fixture(u"payload-calendar-events.json"_s));
        // The size is checked before the list is indexed: QCOMPARE leaves the method on failure,
        // so the accesses below do not run past the end.
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].calendar, u"Team"_s);
        // Start and end are kept as the text that came in: one has no milliseconds and the other
        // has them, and neither is brought to the other's form.
        QCOMPARE(events[0].start, u"2024-03-05T09:00:00Z"_s);
        QCOMPARE(events[0].end, u"2024-03-05T09:15:00.000Z"_s);
        QCOMPARE(events[0].taskId, u"task-42"_s);
        // An absent optional has to be nullopt, not an empty text.
        QCOMPARE(events[1].location, std::nullopt);
        QCOMPARE(events[1].color, std::nullopt);
        QVERIFY(events[2].allDay);

        const DayPlan plan = DayPlan::fromJson(fixture(u"payload-day-plan.json"_s));
        QCOMPARE(plan.items.size(), 2);
        QCOMPARE(plan.items[0].start, u"2024-03-05T10:00:00"_s);
        QCOMPARE(plan.items[0].end, u"2024-03-05T11:30:00"_s);
        QCOMPARE(plan.items[1].taskId, u"task-2"_s);
        // Unlike operator[], value() gives a default element when the index is out of range, so a
        // list that is too short ends in a failed comparison instead of an assertion.
        QCOMPARE(plan.unplaced.value(0).minutes, 240);
        QCOMPARE(plan.freeMinutes, 45);

        const MorningBrief brief = MorningBrief::fromJson(fixture(u"payload-morning-brief.json"_s));
        QCOMPARE(brief.focus.value(1).id, u"task-7"_s);
        QCOMPARE(brief.late.value(0).id, u"task-9"_s);
        QCOMPARE(brief.waiting.value(0).who, u"Morgan"_s);
        QCOMPARE(brief.meetings.value(1).time, u"2:30 PM"_s);
        // The two counts differ in the fixture, so reading one into the other's place would be
        // seen. The same holds for the four counts of the review below.
        QCOMPARE(brief.inbox.emails, 4);
        QCOMPARE(brief.inbox.slack, 11);

        const PeriodReview review = PeriodReview::fromJson(fixture(u"payload-period-review.json"_s));
        QCOMPARE(review.from, u"2024-02-26"_s);
        QCOMPARE(review.to, u"2024-03-03"_s);
        QCOMPARE(review.stats.completed, 23);
        QCOMPARE(review.stats.created, 19);
        QCOMPARE(review.stats.emailsHandled, 12);
        QCOMPARE(review.stats.slackHandled, 30);
        // The fraction has to survive reading, whereas the counts beside it are integers.
        QCOMPARE(review.stats.meetingHours, 7.5);
        QCOMPARE(review.done.value(0).by, u"Assistant"_s);
        // The first entry names someone and the second does not, so both states of the optional
        // are covered by one fixture.
        QCOMPARE(review.done.value(1).by, std::nullopt);
        QCOMPARE(review.wins, QStringList{u"Invoices out on time"_s});
        QCOMPARE(review.notes, QStringList{u"Meetings took a day of the week."_s});

        const Article article = Article::fromJson(fixture(u"payload-article.json"_s));
        QCOMPARE(article.image, u"https://example.org/img/hero.jpg"_s);
        QCOMPARE(article.video, u"https://video.example.org/watch/123"_s);
        QCOMPARE(article.words, 1840);
        QCOMPARE(article.minutes, 8);
        QCOMPARE(article.blocks.value(2).x, u"https://example.org/img/coffee.jpg"_s);
    }

    // Each row changes one member of a good fixture (an empty replacement removes it); the whole
    // document must then fail, naming where.
    void documentsThatFail_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("replacement");
        // Where the DecodeError must point, counted from the root of the document; for events that
        // root is the array, so a path begins with an index.
        QTest::addColumn<QString>("failingPath");

        QTest::newRow("event without calendar") << u"events"_s << u"/1/calendar"_s << QByteArray() << u"[1].calendar"_s;
        // A required member that is null fails just like a missing one.
        QTest::newRow("event with a null start")
            << u"events"_s << u"/0/start"_s << QByteArray("null") << u"[0].start"_s;
        QTest::newRow("event allDay as text")
            << u"events"_s << u"/2/allDay"_s << QByteArray("\"true\"") << u"[2].allDay"_s;
        // Optional means that the member may be absent, not that it may have another type: a
        // number is not turned into text.
        QTest::newRow("event taskId as number") << u"events"_s << u"/0/taskId"_s << QByteArray("42") << u"[0].taskId"_s;
        QTest::newRow("plan without unplaced") << u"plan"_s << u"/unplaced"_s << QByteArray() << u"unplaced"_s;
        QTest::newRow("plan item minutes with a fraction")
            << u"plan"_s << u"/items/1/minutes"_s << QByteArray("15.5") << u"items[1].minutes"_s;
        QTest::newRow("plan item without end") << u"plan"_s << u"/items/0/end"_s << QByteArray() << u"items[0].end"_s;
        // This is 2^63, one more than the largest qint64; it must fail, not wrap to a negative
        // number.
        QTest::newRow("plan free minutes beyond 64 bits")
            << u"plan"_s << u"/freeMinutes"_s << QByteArray("9223372036854775808") << u"freeMinutes"_s;
        QTest::newRow("unplaced task without title")
            << u"plan"_s << u"/unplaced/0/title"_s << QByteArray() << u"unplaced[0].title"_s;
        QTest::newRow("brief without written") << u"brief"_s << u"/written"_s << QByteArray() << u"written"_s;
        QTest::newRow("brief without notes") << u"brief"_s << u"/notes"_s << QByteArray() << u"notes"_s;
        QTest::newRow("brief notes as text") << u"brief"_s << u"/notes"_s << QByteArray("\"none\"") << u"notes"_s;
        // One bad element fails the whole brief; it is not skipped, and the path gives its index.
        QTest::newRow("brief note that is a number") << u"brief"_s << u"/notes/1"_s << QByteArray("3") << u"notes[1]"_s;
        QTest::newRow("brief inbox null") << u"brief"_s << u"/inbox"_s << QByteArray("null") << u"inbox"_s;
        QTest::newRow("brief inbox slack with a fraction")
            << u"brief"_s << u"/inbox/slack"_s << QByteArray("1.5") << u"inbox.slack"_s;
        QTest::newRow("focus entry without title")
            << u"brief"_s << u"/focus/1/title"_s << QByteArray() << u"focus[1].title"_s;
        QTest::newRow("waiting entry without who")
            << u"brief"_s << u"/waiting/0/who"_s << QByteArray() << u"waiting[0].who"_s;
        QTest::newRow("meeting minutes as text")
            << u"brief"_s << u"/meetings/0/minutes"_s << QByteArray("\"15\"") << u"meetings[0].minutes"_s;
        // The number of meetings is a count and refuses a fraction, while the hours spent in them
        // accept one.
        QTest::newRow("review meetings with a fraction")
            << u"review"_s << u"/stats/meetings"_s << QByteArray("2.5") << u"stats.meetings"_s;
        QTest::newRow("review meeting hours as text")
            << u"review"_s << u"/stats/meetingHours"_s << QByteArray("\"7.5\"") << u"stats.meetingHours"_s;
        // Missing hours do not default to zero, so a quiet week has to state its 0 in the
        // document.
        QTest::newRow("review without meeting hours")
            << u"review"_s << u"/stats/meetingHours"_s << QByteArray() << u"stats.meetingHours"_s;
        QTest::newRow("review open now missing")
            << u"review"_s << u"/stats/openNow"_s << QByteArray() << u"stats.openNow"_s;
        QTest::newRow("done entry with a numeric by")
            << u"review"_s << u"/done/0/by"_s << QByteArray("7") << u"done[0].by"_s;
        QTest::newRow("slipping days with a fraction")
            << u"review"_s << u"/slipping/0/days"_s << QByteArray("1.25") << u"slipping[0].days"_s;
        QTest::newRow("review without wins") << u"review"_s << u"/wins"_s << QByteArray() << u"wins"_s;
        QTest::newRow("review without kind") << u"review"_s << u"/kind"_s << QByteArray() << u"kind"_s;
        QTest::newRow("article without words") << u"article"_s << u"/words"_s << QByteArray() << u"words"_s;
        // A single block that is well formed does not stand in for a list of one.
        QTest::newRow("article blocks as an object")
            << u"article"_s << u"/blocks"_s << QByteArray(R"({"t": "p", "x": "a"})") << u"blocks"_s;
        QTest::newRow("article block without text")
            << u"article"_s << u"/blocks/3/x"_s << QByteArray() << u"blocks[3].x"_s;
        QTest::newRow("article image as a number") << u"article"_s << u"/image"_s << QByteArray("5") << u"image"_s;
        // 7.9 is neither cut to 7 nor rounded to 8.
        QTest::newRow("article minutes with a fraction")
            << u"article"_s << u"/minutes"_s << QByteArray("7.9") << u"minutes"_s;
        // The empty pointer replaces the entire document with an array, so the failure is at the
        // root and its path is empty.
        QTest::newRow("reply that is not an object") << u"brief"_s << QString() << QByteArray("[]") << QString();
    }
    void documentsThatFail()
    {
        QFETCH(QString, kind);
        QFETCH(QString, member);
        QFETCH(QByteArray, replacement);
        QFETCH(QString, failingPath);

        Json document = fixture(fixtureOf(kind));
        const auto at = pointer(member);
        // Makes sure that the row alters something that exists; a mistyped pointer would otherwise
        // add a new member or leave the document as it was.
        QVERIFY2(document.contains(at), qPrintable(member));
        // An empty replacement stands for removal, so it cannot be confused with a JSON null,
        // which a row writes as the text null. Removal is by key, so the parent must be an object:
        // a row can replace a list element but not remove it.
        if (replacement.isEmpty())
            document[at.parent_pointer()].erase(at.back());
        else
            document[at] = JsonCodec::parse(replacement);

        // QFAIL normally returns from the method, so a document that reads by mistake ends the row
        // there. Only a DecodeError is caught; any other exception escapes and does not count as
        // the expected failure.
        try {
            readAndWrite(kind, document);
            QFAIL("the document was read");
        } catch (const DecodeError& error) {
            QCOMPARE(error.path(), failingPath);
        }
    }

    void planItemIsSentBackAsItCame()
    {
        const DayPlan plan = DayPlan::fromJson(fixture(u"payload-day-plan.json"_s));
        const Json written = plan.items[1].toJson();
        QStringList keys;
        for (const auto& [key, value] : written.items())
            keys.append(QString::fromStdString(key));
        // Sorted so that the check covers which keys are written and not their order.
        keys.sort();
        // Comparing the full list catches an extra key as well as a missing one.
        QCOMPARE(keys, (QStringList{u"end"_s, u"minutes"_s, u"start"_s, u"taskId"_s, u"title"_s}));
        // The server's own time texts go back untouched, offset and all.
        QVERIFY(written["start"] == "2024-03-05T13:00:00.000Z");
        // The start ends in Z with milliseconds and the end carries +01:00. Rewriting both through
        // one date format would change at least one of them.
        QVERIFY(written["end"] == "2024-03-05T13:15:00+01:00");
        // The minutes must go out as a JSON integer, 15 and not 15.0.
        QVERIFY(written["minutes"].is_number_integer());
    }

    void meetingHoursKeepTheirFraction()
    {
        PeriodReviewStats stats = PeriodReview::fromJson(fixture(u"payload-period-review.json"_s)).stats;
        // 2.25 is 9/4 and exact in binary, so writing and reading it brings in no rounding of its
        // own.
        stats.meetingHours = 2.25;
        const Json written = stats.toJson();
        // The value must still be a floating-point number in the JSON, not one cut down to an
        // integer.
        QVERIFY(written["meetingHours"].is_number_float());
        QCOMPARE(PeriodReviewStats::fromJson(written).meetingHours, 2.25);
        // A whole number of hours is a number like any other.
        QCOMPARE(PeriodReview::fromJson(fixture(u"payload-period-review-quiet.json"_s)).stats.meetingHours, 0.0);
    }

    // Both texts of a row are read as the same record type, and the two records are then compared.
    // Unequal rows are chosen close together, so that each turns on one difference.
    void sameRecords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<bool>("equal");

        // The members shared by the stats rows, without braces: each row opens the object, adds
        // the hours and closes it.
        const QByteArray stats = R"("completed": 1, "created": 2, "openNow": 3, "lateNow": 4, "delegatedDone": 5,
            "emailsHandled": 6, "slackHandled": 7, "meetings": 8)";
        // The two zeros are equal as doubles but have different bits, so a hash taken from the raw
        // bits would break the rule that equal records hash alike.
        QTest::newRow("stats, both zeros of meeting hours") << u"stats"_s << "{" + stats + R"(, "meetingHours": 0.0})"
                                                            << "{" + stats + R"(, "meetingHours": -0.0})" << true;
        // 2 parses as an integer and 2.0 as a floating-point number, but both become the same
        // double in the record.
        QTest::newRow("stats, whole and fractional hours") << u"stats"_s << "{" + stats + R"(, "meetingHours": 2})"
                                                           << "{" + stats + R"(, "meetingHours": 2.0})" << true;
        QTest::newRow("stats, hours apart") << u"stats"_s << "{" + stats + R"(, "meetingHours": 2.5})"
                                            << "{" + stats + R"(, "meetingHours": 2.25})" << false;
        // A missing day and an empty text are two different records.
        QTest::newRow("stats, busiest day absent or empty")
            << u"stats"_s << "{" + stats + R"(, "meetingHours": 1})"
            << "{" + stats + R"(, "meetingHours": 1, "busiestDay": ""})" << false;
        // Here null and missing are the same, because both leave the optional without a value.
        // This is unlike a JSONValue object, which keeps a null member apart from a missing one.
        QTest::newRow("stats, busiest day null or missing")
            << u"stats"_s << "{" + stats + R"(, "meetingHours": 1})"
            << "{" + stats + R"(, "meetingHours": 1, "busiestDay": null})" << true;

        const QByteArray event = R"("id": "e", "account": "a", "calendar": "c", "title": "t",
            "start": "2024-03-05T09:00:00Z", "end": "2024-03-05T10:00:00Z", "allDay": false)";
        QTest::newRow("event, location absent or present") << u"event"_s << "{" + event + "}"
                                                           << "{" + event + R"(, "location": "Room 4"})" << false;
        // The same text sits in two different optional fields, so the hash has to depend on which
        // field holds it and not just on the values present.
        QTest::newRow("event, colour and task swapped") << u"event"_s << "{" + event + R"(, "color": "x"})"
                                                        << "{" + event + R"(, "taskId": "x"})" << false;
        // Times are compared as text and not as instants, so adding .000 is enough to make the
        // events differ.
        QTest::newRow("event, same time written two ways")
            << u"event"_s << "{" + event + "}"
            << QByteArray(R"({"id": "e", "account": "a", "calendar": "c", "title": "t",
                   "start": "2024-03-05T09:00:00.000Z", "end": "2024-03-05T10:00:00Z", "allDay": false})")
            << false;
        // Once read into fields, the order of the keys in the document is gone.
        QTest::newRow("event, key order")
            << u"event"_s << "{" + event + R"(, "location": "L"})"
            << QByteArray(R"({"location": "L", "allDay": false, "end": "2024-03-05T10:00:00Z",
                   "start": "2024-03-05T09:00:00Z", "title": "t", "calendar": "c", "account": "a", "id": "e"})")
            << true;
        QTest::newRow("done, by absent or present") << u"done"_s << QByteArray(R"({"id": "1", "title": "t"})")
                                                    << QByteArray(R"({"id": "1", "title": "t", "by": "Kim"})") << false;
        QTest::newRow("plan items, minutes apart")
            << u"item"_s << QByteArray(R"({"taskId": "1", "title": "t", "start": "s", "end": "e", "minutes": 30})")
            << QByteArray(R"({"taskId": "1", "title": "t", "start": "s", "end": "e", "minutes": 31})") << false;
        QTest::newRow("blocks, kind differs in case")
            << u"block"_s << QByteArray(R"({"t": "h", "x": "a"})") << QByteArray(R"({"t": "H", "x": "a"})") << false;
    }
    void sameRecords()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QFETCH(bool, equal);

        // The record type is a template parameter that no argument reveals, hence the explicit
        // check.operator()<T>() calls below. A failing QCOMPARE inside returns from the lambda
        // only, but the failure is still recorded for the row.
        const auto check = [&]<typename T>() {
            const T a = T::fromJson(JsonCodec::parse(left));
            const T b = T::fromJson(JsonCodec::parse(right));
            QCOMPARE(a == b, equal);
            // Checked beside == so that the two operators cannot disagree.
            QCOMPARE(a != b, !equal);
            // Equal records must share a hash for any use in a hash container. Different hashes
            // for unequal records are not guaranteed in general; these rows ask for them to show
            // that the differing field is part of the hash.
            if (equal)
                QCOMPARE(qHash(a, 7), qHash(b, 7));
            else
                QVERIFY(qHash(a, 7) != qHash(b, 7));
        };
        // The last branch fails on an unknown kind, because a row that matched nothing would
        // otherwise pass without a check.
        if (kind == u"stats"_s)
            check.operator()<PeriodReviewStats>();
        else if (kind == u"event"_s)
            check.operator()<CalendarEvent>();
        else if (kind == u"done"_s)
            check.operator()<PeriodReviewDone>();
        else if (kind == u"item"_s)
            check.operator()<DayPlanItem>();
        else if (kind == u"block"_s)
            check.operator()<ArticleBlock>();
        else
            QFAIL("unknown kind");
    }

    // Equality has to reach down into lists and nested records: one small change deep in a
    // document must make the whole payloads differ.
    void wholePayloadsCompare()
    {
        const Json briefDocument = fixture(u"payload-morning-brief.json"_s);
        const MorningBrief brief = MorningBrief::fromJson(briefDocument);
        QCOMPARE(MorningBrief::fromJson(briefDocument), brief);
        Json reordered = briefDocument;
        // The entries stay the same and only trade places, so this shows that the order of the
        // list counts.
        std::swap(reordered["focus"][0], reordered["focus"][1]);
        QVERIFY(MorningBrief::fromJson(reordered) != brief);

        const Json reviewDocument = fixture(u"payload-period-review.json"_s);
        Json otherHours = reviewDocument;
        // The fixture has 7.5 here; a quarter of an hour inside the nested stats is enough to tell
        // two reviews apart.
        otherHours["stats"]["meetingHours"] = 7.25;
        QCOMPARE(PeriodReview::fromJson(reviewDocument), PeriodReview::fromJson(reviewDocument));
        QVERIFY(PeriodReview::fromJson(otherHours) != PeriodReview::fromJson(reviewDocument));

        const Json articleDocument = fixture(u"payload-article.json"_s);
        Json noVideo = articleDocument;
        // The article still reads without this member, which becomes an absent optional, and it
        // must then differ from the article that has it.
        noVideo.erase("video");
        QVERIFY(Article::fromJson(noVideo) != Article::fromJson(articleDocument));
    }

    // Four exact texts have a kind of their own. Anything else is a Paragraph, with no trimming
    // and no folding of case: " li" and "IMG" both end there, and so does an empty text.
    void blockKinds_data()
    {
        QTest::addColumn<QString>("t");
        QTest::addColumn<ArticleBlock::Kind>("kind");

        QTest::newRow("img") << u"img"_s << ArticleBlock::Kind::Image;
        QTest::newRow("h") << u"h"_s << ArticleBlock::Kind::Heading;
        QTest::newRow("q") << u"q"_s << ArticleBlock::Kind::Quote;
        QTest::newRow("li") << u"li"_s << ArticleBlock::Kind::ListItem;
        QTest::newRow("p") << u"p"_s << ArticleBlock::Kind::Paragraph;
        QTest::newRow("capital H") << u"H"_s << ArticleBlock::Kind::Paragraph;
        QTest::newRow("IMG") << u"IMG"_s << ArticleBlock::Kind::Paragraph;
        QTest::newRow("h2") << u"h2"_s << ArticleBlock::Kind::Paragraph;
        QTest::newRow("padded") << u" li"_s << ArticleBlock::Kind::Paragraph;
        QTest::newRow("empty") << QString() << ArticleBlock::Kind::Paragraph;
    }
    // The block is filled by hand without fromJson, so only the mapping from its text to the kind
    // is under test.
    void blockKinds()
    {
        QFETCH(QString, t);
        QFETCH(ArticleBlock::Kind, kind);
        ArticleBlock block;
        block.t = t;
        QCOMPARE(block.kind(), kind);
    }

    // The screens bind to these records: an absent optional must reach them as undefined, not as
    // an empty text that looks present.
    void propertiesForTheScreens()
    {
        const auto events = JsonCodec::decode<QList<CalendarEvent>>(fixture(u"payload-calendar-events.json"_s));
        const QMetaObject& meta = CalendarEvent::staticMetaObject;
        const QMetaProperty location = meta.property(meta.indexOfProperty("location"));
        // Reads by property name, as a binding would. This row also guards the next one: a
        // misspelt name gives an invalid property, which reads as an invalid QVariant and would
        // satisfy the check below by accident.
        QCOMPARE(location.readOnGadget(&events[0]), QVariant(u"Room 4"_s));
        // QML sees an invalid QVariant as undefined. One that held an empty QString would be valid
        // and would look like a location that is present.
        QVERIFY(!location.readOnGadget(&events[1]).isValid());

        const Article article = Article::fromJson(fixture(u"payload-article.json"_s));
        const QMetaObject& articleMeta = Article::staticMetaObject;
        const QVariant blocks = articleMeta.property(articleMeta.indexOfProperty("blocks")).readOnGadget(&article);
        // QVariant::value gives an empty list when the stored type does not convert, so the size
        // also shows that the property holds a typed list of blocks.
        QCOMPARE(blocks.value<QList<ArticleBlock>>().size(), 6);
    }
};

// These records need no display, so a QCoreApplication is enough. The .moc include below supplies
// the meta-object code for the class defined in this source file.
QTEST_GUILESS_MAIN(PayloadsTest)
#include "payloadstest.moc"
