// test-labels: integration
#include "model/article.h"
#include "model/calendarevent.h"
#include "model/captureresult.h"
#include "model/connection.h"
#include "model/dayplan.h"
#include "model/environment.h"
#include "model/linkpreview.h"
#include "model/morningbrief.h"
#include "model/periodreview.h"
#include "model/taskitem.h"
#include "testlib/serverprocess.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Json converts to too many types for QCOMPARE to pick an overload.
#define COMPARE_JSON(actual, expected)                                                                                 \
    QVERIFY2((actual) == (expected), (Json(actual).dump() + " != " + Json(expected).dump()).c_str())

namespace {
// Monday 10 March 2025, 09:00 in Paris.
const QDateTime start(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC);

// Builds one entry for push(). The id sits beside the patch, not in it, and the patch holds just
// the fields to set: upsert("late", {{"title", "Late one"}}) gives entity "task", id "late", op
// "upsert" and a patch with the title alone.
Json upsert(const char* id, const Json& patch)
{
    return Json{{"entity", "task"}, {"id", id}, {"op", "upsert"}, {"patch", patch}};
}

// The decoded list is dropped on purpose of the call: it is made for the exception a malformed
// record throws, which screensAreWellFormedAndSteady() turns into a failure.
template <typename Record> void decodeList(const Json& list)
{
    JsonCodec::decode<QList<Record>>(list);
}
} // namespace

// Qt Test calls init() before each test function and before each data row, so m_server is launched
// anew every time. The tests count on starting without tasks: captureBodies() expects none after a
// refused capture, and connectingAnAccount() expects exactly the one it fetched.
class ScreensTest : public QObject
{
    Q_OBJECT

private:
    // Signed with m_token, so it works once init() has signed in; requests that need another
    // account or no account go through m_server.request() directly.
    ServerProcess::Reply get(const QString& path) { return m_server.request("GET", path, QByteArray(), m_token); }
    ServerProcess::Reply post(const QString& path, const Json& body)
    {
        return m_server.request("POST", path, body, m_token);
    }
    // QCOMPARE returns from the function it stands in, here push() itself. When the server refuses
    // the mutations the test is marked as failed, but by default its remaining lines still run.
    void push(const Json& mutations) { QCOMPARE(post(u"api/sync"_s, Json{{"mutations", mutations}}).status, 200); }
    // Asks for changes since 0, that is for the whole set. Keyed by id, so callers need not rely
    // on the server's order; value() for an id that is not there gives a default Json.
    QHash<QString, Json> tasks()
    {
        QHash<QString, Json> byId;
        // Held in a local so that the array the loop refers into lives until the loop ends.
        const Json page = get(u"api/sync?since=0"_s).document();
        for (const Json& task : page["tasks"])
            byId.insert(JsonCodec::toQString(task["id"].get<std::string>()), task);
        return byId;
    }

    // Pins time and zone for this process. The server is a process of its own and gets the same
    // instant through setClock() in init().
    std::unique_ptr<Environment::Pin> m_pin;
    ServerProcess m_server;
    // Replaced by every init(). Tests that launch their own ServerProcess sign in there and use
    // that token instead.
    QString m_token;
    // The signed-in account as signIn() filled it in; its id is what a captured task's ownerId is
    // compared with.
    QJsonObject m_me;

private Q_SLOTS:
    // Runs once, before the first init(); the one pin then lasts as long as the test object.
    void initTestCase() { m_pin = std::make_unique<Environment::Pin>(start, QTimeZone("Europe/Paris")); }

    // The order matters: the clock and the sign-in need a running server, and the PATCH needs the
    // token. If a check fails here, Qt Test does not run the test function.
    void init()
    {
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
        QVERIFY(m_server.setClock(start));
        m_token = m_server.signIn(u"pia@example.com"_s, &m_me);
        // Without this the account would keep the zone of the server's machine, and expectations
        // such as the 09:30 stand-up would change with the computer running the tests.
        QCOMPARE(m_server.request("PATCH", u"api/me"_s, Json{{"timezone", "Europe/Paris"}}, m_token).status, 200);
    }

    void captureMakesTheTaskWithTheGivenId()
    {
        // The reminder is the sentence's own, 09:00 in Paris at UTC+1. The due date (the 12th,
        // while tomorrow is the 11th) and the weekly repeat have no words in the sentence, so they
        // can come back only if the sent fields are kept.
        const Json body{{"source", "voice"}, {"id", "cap-1"}, {"text", "Call Quenlo tomorrow at 9"},
            {"remindAt", "2025-03-11T08:00:00Z"}, {"dueDate", "2025-03-12"}, {"area", "work"},
            {"repeat", {{"freq", "weekly"}, {"interval", 1}, {"weekdays", {3}}}}};
        const auto reply = post(u"api/capture"_s, body);
        QCOMPARE(reply.status, 200);
        const CaptureResult result = CaptureResult::fromJson(reply.document());
        QVERIFY(!result.message.isEmpty());
        QCOMPARE(result.task.id, u"cap-1"_s);
        // The title loses the day the sentence names; what the app sent wins over the sentence.
        QCOMPARE(result.task.title, u"Call Quenlo at 9"_s);
        QCOMPARE(result.task.source, u"voice"_s);
        QCOMPARE(result.task.remindAt, u"2025-03-11T08:00:00Z"_s);
        QCOMPARE(result.task.dueDate, u"2025-03-12"_s);
        QCOMPARE(result.task.area, Area::Work);
        QCOMPARE(result.task.repeat->weekdays, (QList<qint64>{3}));
        QCOMPARE(result.task.ownerId, m_me.value(u"id"_s).toString());
        // Compares the stored task with the reply after decoding and encoding it again, so this
        // also fails when TaskItem loses or changes a field on the way through.
        COMPARE_JSON(tasks().value(u"cap-1"_s), result.task.toJson());

        // The same capture again (its answer was lost) gives the same task, not a second one.
        const auto again = post(u"api/capture"_s, body);
        QCOMPARE(again.status, 200);
        QCOMPARE(CaptureResult::fromJson(again.document()).task, result.task);
        QCOMPARE(tasks().size(), 1);

        // Another account cannot take the id over.
        const QString stranger = m_server.signIn(u"quin@example.com"_s);
        // The body is the same as before and just the token differs, so the conflict comes from
        // the id: ids are unique across accounts, not within one.
        QCOMPARE(m_server.request("POST", u"api/capture"_s, body, stranger).status, 409);
    }

    // Bodies are raw bytes, so that rows can hold wrong types and missing fields. The accepted
    // rows show where a title comes from: the trimmed text, else the url, else "New task". Refused
    // rows leave the title empty, as it is not compared.
    void captureBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::newRow("shortcut with text")
            << QByteArray("{\"source\":\"shortcut\",\"text\":\"  Pay rent \"}") << 200 << u"Pay rent"_s;
        QTest::newRow("link only") << QByteArray("{\"source\":\"shortcut\",\"url\":\"https://example.com/guide\"}")
                                   << 200 << u"https://example.com/guide"_s;
        QTest::newRow("nothing to say") << QByteArray("{\"source\":\"shortcut\"}") << 200 << u"New task"_s;
        QTest::newRow("no source") << QByteArray("{\"text\":\"Pay rent\"}") << 400 << QString();
        QTest::newRow("unknown area") << QByteArray("{\"source\":\"web\",\"text\":\"x\",\"area\":\"home\"}") << 400
                                      << QString();
        QTest::newRow("unreadable rule") << QByteArray(
            "{\"source\":\"web\",\"text\":\"x\",\"repeat\":{\"freq\":\"often\"}}")
                                         << 400 << QString();
        QTest::newRow("text not a string") << QByteArray("{\"source\":\"web\",\"text\":5}") << 400 << QString();
    }

    void captureBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, title);
        const auto reply = m_server.request("POST", u"api/capture"_s, body, m_token);
        QCOMPARE(reply.status, status);
        // A refused capture must leave nothing behind. Counting to zero works because init() has
        // started the server again for this very row.
        if (status == 200)
            QCOMPARE(CaptureResult::fromJson(reply.document()).task.title, title);
        else
            QCOMPARE(tasks().size(), 0);
    }

    // A capture is read in the time zone the user's app reported, never the server machine's. A
    // sentence the app did not read (the command line's) is read whole: its dates and repeat
    // fill what was not sent, and their phrases leave the title. A capture the app read keeps
    // its fields as sent, and the title loses only the phrases that gave them: a chip the user
    // removed leaves its words in the title and its part out of the task.
    void captureReadsTheSentence_data()
    {
        // The three expected values are JSON text rather than strings, so that a row can also
        // expect null; the test parses them before comparing.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("remindAt");
        QTest::addColumn<QByteArray>("dueDate");
        QTest::addColumn<QByteArray>("repeat");

        // Stands for a field the task must not have; the comparison accepts a missing key as well
        // as an explicit null.
        const QByteArray none = "null";
        const QByteArray paris = "Europe/Paris";
        // A "shortcut" capture is one the app did not read, so the server takes dates and repeat
        // from the sentence itself.
        auto text = [](const char* sentence) {
            return QByteArray::fromStdString(Json{{"source", "shortcut"}, {"text", sentence}}.dump());
        };
        // A "web" or "voice" capture is one the app has read. The fields are the parts the user
        // kept; nullptr means that every part was removed, and the body then carries the source
        // and the text alone.
        auto read = [](const char* source, const char* sentence, const Json& fields) {
            Json body = fields.is_null() ? Json::object() : fields;
            body["source"] = source;
            body["text"] = sentence;
            return QByteArray::fromStdString(body.dump());
        };
        const Json daily{{"freq", "daily"}, {"interval", 1}};
        // The clock: Monday 10 March 2025, 08:00 UTC; 04:00 in New York, 09:00 in Paris, 17:00 on
        // the server's machine in Tokyo.
        QTest::newRow("a reminder in New York")
            << QByteArray("America/New_York") << text("Call the dentist tomorrow at 9am") << u"Call the dentist"_s
            << QByteArray(R"("2025-03-11T13:00:00Z")") << none << none;
        // 09:00 in Paris, at UTC+1, is 08:00 UTC. New York is already on summer time on this date,
        // at UTC-4, which makes the same words 13:00 UTC in the row above.
        QTest::newRow("the same sentence in Paris")
            << paris << text("Call the dentist tomorrow at 9am") << u"Call the dentist"_s
            << QByteArray(R"("2025-03-11T08:00:00Z")") << none << none;
        // 22:00 on Sunday in Honolulu: its tomorrow is Monday.
        QTest::newRow("a deadline is the zone's day")
            << QByteArray("Pacific/Honolulu") << text("Send the deck by tomorrow") << u"Send the deck"_s << none
            << QByteArray(R"("2025-03-10")") << none;
        // The sentence names no hour, and the reminder is expected at 09:00 local time, 13:00 UTC.
        // It falls on the same day because it is still 04:00 in New York.
        QTest::newRow("a repeat and its first reminder")
            << QByteArray("America/New_York") << text("Water the plants every day") << u"Water the plants"_s
            << QByteArray(R"("2025-03-10T13:00:00Z")") << none << QByteArray(R"({"freq": "daily", "interval": 1})");
        // Two days after Monday the 10th is the 12th, and 15:00 in Paris is 14:00 UTC.
        QTest::newRow("French without accents")
            << paris << text("Relancer Quenlo apres-demain a 15h") << u"Relancer Quenlo"_s
            << QByteArray(R"("2025-03-12T14:00:00Z")") << none << none;
        // Taking the phrases out would leave an empty title, so the whole sentence stays, although
        // the reminder is still read from it.
        QTest::newRow("a sentence of phrases only keeps its words")
            << paris << text("tomorrow at 9am") << u"tomorrow at 9am"_s << QByteArray(R"("2025-03-11T08:00:00Z")")
            << none << none;
        // Spaces are trimmed at both ends and runs inside are reduced to one, even when there is
        // no phrase to remove.
        QTest::newRow("nothing to read") << paris << text("  Buy   milk ") << u"Buy milk"_s << none << none << none;

        // The first Friday after Monday the 10th is the 14th. The date sent equals what the words
        // give, so the words leave the title.
        QTest::newRow("kept deadline") << paris << read("web", "Send the deck by Friday", {{"dueDate", "2025-03-14"}})
                                       << u"Send the deck"_s << none << QByteArray(R"("2025-03-14")") << none;
        QTest::newRow("removed deadline") << paris << read("web", "Send the deck by Friday", nullptr)
                                          << u"Send the deck by Friday"_s << none << none << none;
        QTest::newRow("kept reminder") << paris
                                       << read("web", "Call the plumber tomorrow at 3pm",
                                              {{"remindAt", "2025-03-11T14:00:00Z"}})
                                       << u"Call the plumber"_s << QByteArray(R"("2025-03-11T14:00:00Z")") << none
                                       << none;
        QTest::newRow("removed reminder") << paris << read("web", "Call the plumber tomorrow at 3pm", nullptr)
                                          << u"Call the plumber tomorrow at 3pm"_s << none << none << none;
        // In Today a removed reminder is replaced by the next free slot, which the words do not give.
        QTest::newRow("removed reminder in Today")
            << paris << read("web", "Call the plumber tomorrow at 3pm", {{"remindAt", "2025-03-10T09:00:00Z"}})
            << u"Call the plumber tomorrow at 3pm"_s << QByteArray(R"("2025-03-10T09:00:00Z")") << none << none;
        // The two phrases share a day: Friday the 14th from the deadline and 15:00 from "at 3pm"
        // make 14:00 UTC. With no dueDate sent, "by Friday" stays in the title while "at 3pm"
        // goes.
        QTest::newRow("kept reminder, removed deadline")
            << paris << read("web", "Send the deck by Friday at 3pm", {{"remindAt", "2025-03-14T14:00:00Z"}})
            << u"Send the deck by Friday"_s << QByteArray(R"("2025-03-14T14:00:00Z")") << none << none;
        // The repeat accounts for "every day" alone. The hour belongs to the reminder that was not
        // sent, so "at 6pm" stays and the server must not fill remindAt from it.
        QTest::newRow("kept repeat, removed reminder")
            << paris << read("web", "Water the plants every day at 6pm", {{"repeat", daily}})
            << u"Water the plants at 6pm"_s << none << none << QByteArray(R"({"freq": "daily", "interval": 1})");
        // The reminder is kept as sent, 09:00 in Paris the next day, but it does not take "every
        // day" out of the title: those words belong to the repeat, which is missing.
        QTest::newRow("removed repeat") << paris
                                        << read("web", "Water the plants every day",
                                               {{"remindAt", "2025-03-11T08:00:00Z"}})
                                        << u"Water the plants every day"_s << QByteArray(R"("2025-03-11T08:00:00Z")")
                                        << none << none;
        QTest::newRow("dictated, all kept")
            << paris
            << read("voice", "Appeler Quenlo demain à 9h avant vendredi",
                   {{"remindAt", "2025-03-11T08:00:00Z"}, {"dueDate", "2025-03-14"}})
            << u"Appeler Quenlo"_s << QByteArray(R"("2025-03-11T08:00:00Z")") << QByteArray(R"("2025-03-14")") << none;
        // Each part differs from the words in its own way: the reminder is on the 20th instead of
        // the 11th, the repeat is monthly instead of daily, and the deadline is not sent at all.
        // No phrase may leave the title.
        QTest::newRow("values the words do not give keep the words")
            << paris
            << read("web", "Pay rent every day tomorrow at 9am by Friday",
                   {{"remindAt", "2025-03-20T10:00:00Z"}, {"repeat", {{"freq", "monthly"}, {"interval", 1}}}})
            << u"Pay rent every day tomorrow at 9am by Friday"_s << QByteArray(R"("2025-03-20T10:00:00Z")") << none
            << QByteArray(R"({"freq": "monthly", "interval": 1})");
        // 9am tomorrow in New York; in Tokyo, where the server runs, the words give another instant.
        QTest::newRow("read in the user's zone")
            << QByteArray("America/New_York")
            << read("web", "Call the dentist tomorrow at 9am", {{"remindAt", "2025-03-11T13:00:00Z"}})
            << u"Call the dentist"_s << QByteArray(R"("2025-03-11T13:00:00Z")") << none << none;
    }

    // Uses a server of its own, since the machine's zone has to be set before the process starts
    // and the one from init() is already running.
    void captureReadsTheSentence()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QByteArray, remindAt);
        QFETCH(QByteArray, dueDate);
        QFETCH(QByteArray, repeat);

        ServerProcess server;
        // Starts from the system's environment because setProcessEnvironment() replaces the whole
        // set; with TZ alone the server would lose variables such as the search path.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TZ"_s, u"Asia/Tokyo"_s);
        server.setProcessEnvironment(environment);
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        QVERIFY(server.setClock(start));
        const QString token = server.signIn(u"pia@example.com"_s);
        // The row's zone is the one that must count. It differs from Tokyo in every row, so a
        // sentence read in the machine's zone gives another instant or day.
        QCOMPARE(server.request("PATCH", u"api/me"_s, Json{{"timezone", zone.toStdString()}}, token).status, 200);

        const auto reply = server.request("POST", u"api/capture"_s, body, token);
        QCOMPARE(reply.status, 200);
        const Json task = reply.document().at("task");
        QCOMPARE(JsonCodec::required<QString>(task, "title"), title);
        // The default turns a missing key into null, which is what the rows without a value
        // expect.
        COMPARE_JSON(task.value("remindAt", Json()), JsonCodec::parse(remindAt));
        COMPARE_JSON(task.value("dueDate", Json()), JsonCodec::parse(dueDate));
        COMPARE_JSON(task.value("repeat", Json()), JsonCodec::parse(repeat));
    }

    // An account the app has not told its zone yet is read in the zone of the machine the
    // stand-in runs on, beside its user.
    void aNewAccountStartsInTheMachinesZone()
    {
        // There is no PATCH after the sign-in, so the zone seen is the one the account was created
        // with. The clock is left alone because nothing here depends on the time.
        ServerProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TZ"_s, u"America/New_York"_s);
        server.setProcessEnvironment(environment);
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        QJsonObject me;
        server.signIn(u"new@example.com"_s, &me);
        QCOMPARE(me.value(u"timezone"_s).toString(), u"America/New_York"_s);
    }

    void screensAreWellFormedAndSteady_data()
    {
        QTest::addColumn<QString>("path");
        // Each row carries its own decoder. The lambdas are wrapped in std::function because a
        // row's value must have exactly the type its column was declared with.
        QTest::addColumn<std::function<void(const Json&)>>("read");
        QTest::newRow("morning brief") << u"api/brief?kind=morning"_s
                                       << std::function([](const Json& json) { MorningBrief::fromJson(json); });
        QTest::newRow("refreshed brief") << u"api/brief?kind=morning&refresh=1"_s
                                         << std::function([](const Json& json) { MorningBrief::fromJson(json); });
        for (const char* kind : {"week", "month", "semester"}) {
            QTest::addRow("%s review", kind) << u"api/brief?kind="_s + QLatin1String(kind)
                                             << std::function([](const Json& json) { PeriodReview::fromJson(json); });
        }
        // From midnight to midnight in Paris: 23:00 UTC on Sunday the 9th starts Monday the 10th,
        // and the end closes Sunday the 16th.
        QTest::newRow("calendar") << u"api/calendar?from=2025-03-09T23:00:00Z&to=2025-03-16T23:00:00Z"_s
                                  << std::function([](const Json& json) {
                                         decodeList<CalendarEvent>(json.at("events"));
                                         JsonCodec::decode<QList<QString>>(json.at("needsReconnect"));
                                     });
        QTest::newRow("day plan") << u"api/calendar/plan?date=2025-03-10"_s
                                  << std::function([](const Json& json) { DayPlan::fromJson(json); });
        QTest::newRow("reader") << u"api/reader/linked"_s
                                << std::function([](const Json& json) { Article::fromJson(json); });
        QTest::newRow("connections") << u"api/connections"_s << std::function([](const Json& json) {
            decodeList<Connection>(json.at("connections"));
            JsonCodec::required<bool>(json.at("available"), "gmail");
            JsonCodec::required<bool>(json.at("available"), "slack");
        });
    }

    void screensAreWellFormedAndSteady()
    {
        QFETCH(QString, path);
        QFETCH(std::function<void(const Json&)>, read);
        // The tasks give the screens something to show: an overdue one, an important one, a
        // finished one and one with a link. The reader row asks for the id "linked", so that entry
        // has to keep its name and its link.
        push(Json::array({upsert("late", {{"title", "Late one"}, {"dueDate", "2025-03-07"}}),
            upsert("flagged", {{"title", "Flagged"}, {"important", true}}),
            upsert("done", {{"title", "Finished"}, {"status", "done"}}),
            upsert("linked",
                {{"title", "Read this"},
                    {"link",
                        {{"url", "https://www.youtube.com/watch?v=abc"}, {"title", "Talk"}, {"siteName", "YouTube"},
                            {"summary", "A talk"}, {"kind", "youtube"}}}})}));
        const auto first = get(path);
        QCOMPARE(first.status, 200);
        // Uncaught, the exception would leave the test function without saying which field was
        // wrong; QFAIL reports the decoder's own message against the row.
        try {
            read(first.document());
        } catch (const DecodeError& error) {
            QFAIL(error.what());
        }
        // Byte for byte, so a reply must not hold anything that differs between two reads, such as
        // a fresh random id or an unstable order. This covers the row with refresh=1 too.
        QCOMPARE(get(path).body, first.body);
    }

    // All of these must be refused rather than read as some default. "2025-02-30" has the right
    // shape but is no day of the calendar, so checking the format alone is not enough.
    void screenParameters_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown brief kind") << u"api/brief?kind=year"_s;
        QTest::newRow("no brief kind") << u"api/brief"_s;
        QTest::newRow("calendar without end") << u"api/calendar?from=2025-03-10T00:00:00Z"_s;
        QTest::newRow("calendar with a day for a time") << u"api/calendar?from=2025-03-10&to=2025-03-11"_s;
        QTest::newRow("plan for no day") << u"api/calendar/plan?date=tomorrow"_s;
        QTest::newRow("plan for an impossible day") << u"api/calendar/plan?date=2025-02-30"_s;
    }

    void screenParameters()
    {
        QFETCH(QString, path);
        QCOMPARE(get(path).status, 400);
    }

    void briefAndReviewFollowTheTasks()
    {
        QJsonObject assistant;
        // The second account joins the team and then signs in, which is how the test learns the id
        // that the delegated task is assigned to.
        post(u"api/team"_s, Json{{"name", "Rex Ode"}, {"email", "rex@example.com"}});
        m_server.signIn(u"rex@example.com"_s, &assistant);
        // The last two entries create and delete the same task in one push, so they must be
        // applied in order. Due on 1 March, it would show up as late if the deletion were lost.
        push(Json::array({upsert("late", {{"title", "Late one"}, {"dueDate", "2025-03-07"}}),
            upsert("flagged", {{"title", "Flagged"}, {"important", true}}),
            upsert("delegated",
                {{"title", "Delegated"}, {"assigneeId", assistant.value(u"id"_s).toString().toStdString()}}),
            upsert("done", {{"title", "Finished"}, {"important", true}, {"status", "done"}}),
            upsert("deleted", {{"title", "Deleted"}, {"dueDate", "2025-03-01"}}),
            {{"entity", "task"}, {"id", "deleted"}, {"op", "delete"}, {"patch", Json::object()}}}));

        const MorningBrief brief = MorningBrief::fromJson(get(u"api/brief?kind=morning"_s).document());
        QCOMPARE(brief.date, u"2025-03-10"_s);
        QCOMPARE(brief.meetings.size(), 1); // Monday: the stand-up only
        QCOMPARE(brief.meetings[0].time, u"09:30"_s);
        QCOMPARE(brief.late, (QList<MorningBrief::Ref>{{u"late"_s, u"Late one"_s}}));
        // The finished task is important as well, but the open one has to lead.
        QCOMPARE(brief.focus.first().id, u"flagged"_s);
        QCOMPARE(brief.waiting, (QList<MorningBrief::Waiting>{{u"delegated"_s, u"Delegated"_s, u"Rex Ode"_s}}));

        const PeriodReview week = PeriodReview::fromJson(get(u"api/brief?kind=week"_s).document());
        // The week runs from Monday to Sunday with both ends included.
        QCOMPARE(week.from, u"2025-03-10"_s);
        QCOMPARE(week.to, u"2025-03-16"_s);
        QCOMPARE(week.stats.completed, 1);
        // Late, flagged, delegated and done make four; the deleted task does not count. Taking
        // away the finished one leaves the three that are open.
        QCOMPARE(week.stats.created, 4);
        QCOMPARE(week.stats.openNow, 3);
        QCOMPARE(week.stats.lateNow, 1);
        // The test adds no events, so the meetings and their hours come from the calendar the
        // server itself provides.
        QCOMPARE(week.stats.meetings, 8);
        QCOMPARE(week.stats.meetingHours, 3.75);
        QCOMPARE(week.done, (QList<PeriodReview::Done>{{u"done"_s, u"Finished"_s, std::nullopt}}));
        // The last value is the days overdue: from 7 to 10 March is 3.
        QCOMPARE(week.slipping, (QList<PeriodReview::Slipping>{{u"late"_s, u"Late one"_s, 3}}));
        QCOMPARE(week.wins, QStringList{u"Finished"_s});
    }

    void dayPlanFillsTheFreeTime()
    {
        // Three tasks of four hours compete for one day, and the expected order is the important
        // one, the one due that day, then the plain one. The fourth is for reading later and must
        // appear neither in the plan nor among the unplaced.
        push(Json::array({upsert("a", {{"title", "First"}, {"important", true}, {"durationMin", 240}}),
            upsert("b", {{"title", "Second"}, {"dueDate", "2025-03-10"}, {"durationMin", 240}}),
            upsert("c", {{"title", "Third"}, {"durationMin", 240}}),
            upsert("d", {{"title", "Article"}, {"readLater", true}})}));
        const DayPlan plan = DayPlan::fromJson(get(u"api/calendar/plan?date=2025-03-10"_s).document());
        QCOMPARE(plan.date, u"2025-03-10"_s);
        // 09:00–09:30 is too short for four hours: the first block starts after the 09:30 stand-up.
        QCOMPARE(plan.items,
            (QList<DayPlanItem>{{u"a"_s, u"First"_s, u"2025-03-10T08:45:00Z"_s, u"2025-03-10T12:45:00Z"_s, 240},
                {u"b"_s, u"Second"_s, u"2025-03-10T12:45:00Z"_s, u"2025-03-10T16:45:00Z"_s, 240}}));
        // The second block ends at 16:45 UTC, 17:45 in Paris. In a nine-hour day from 09:00 that
        // leaves 15 minutes, too little for another 240.
        QCOMPARE(plan.unplaced, (QList<DayPlanUnplaced>{{u"c"_s, u"Third"_s, 240}}));
        // 540 minutes of day, less the 15-minute stand-up and two blocks of 240, leaves 45: the 30
        // before the stand-up and the 15 after the last block.
        QCOMPARE(plan.freeMinutes, 540 - 15 - 480);
    }

    void savedPlanSchedulesTasks()
    {
        push(Json::array({upsert("a", {{"title", "Write report"}})}));
        // The second item names a task that does not exist. It must be passed over without failing
        // the request, which is why "planned" is 1 and not 2.
        const Json items = Json::array({{{"taskId", "a"}, {"title", "Write report"}, {"start", "2025-03-11T13:00:00Z"},
                                            {"end", "2025-03-11T14:00:00Z"}, {"minutes", 60}},
            {{"taskId", "unknown"}, {"title", "?"}, {"start", "2025-03-11T15:00:00Z"}, {"end", "2025-03-11T16:00:00Z"},
                {"minutes", 60}}});
        const auto saved = post(u"api/calendar/plan"_s, Json{{"items", items}, {"addToCalendar", true}});
        QCOMPARE(saved.status, 200);
        COMPARE_JSON(saved.document(), (Json{{"planned", 1}}));
        const Json task = tasks().value(u"a"_s);
        COMPARE_JSON(task["scheduledAt"], Json("2025-03-11T13:00:00Z"));
        COMPARE_JSON(task["day"], Json("2025-03-11"));

        const Json events
            = get(u"api/calendar?from=2025-03-11T00:00:00Z&to=2025-03-12T00:00:00Z"_s).document()["events"];
        // The calendar also holds events that belong to no task, so blocks are told apart by their
        // taskId before being counted.
        QList<CalendarEvent> blocks;
        for (const CalendarEvent& event : JsonCodec::decode<QList<CalendarEvent>>(events)) {
            if (event.taskId)
                blocks.append(event);
        }
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks[0].taskId, u"a"_s);
        QCOMPARE(blocks[0].start, u"2025-03-11T13:00:00Z"_s);

        // An unknown task is skipped, but an item without its times makes the whole request
        // invalid.
        QCOMPARE(
            post(u"api/calendar/plan"_s, Json{{"items", Json::array({{{"taskId", "a"}}})}, {"addToCalendar", true}})
                .status,
            400);
    }

    void readerNeedsALink()
    {
        push(Json::array({upsert("plain", {{"title", "No link here"}}),
            upsert("in-notes", {{"title", "Article"}, {"notes", "see https://example.org/post and more"}})}));
        // A task without a link and a task that does not exist get the same answer.
        QCOMPARE(get(u"api/reader/plain"_s).status, 404);
        QCOMPARE(get(u"api/reader/missing"_s).status, 404);
        // This task has no link field; the address is found in the notes and must end at the
        // space, without the words that follow.
        const Article article = Article::fromJson(get(u"api/reader/in-notes"_s).document());
        QCOMPARE(article.url, u"https://example.org/post"_s);
        QVERIFY(article.words > 0);
        QVERIFY(article.minutes >= 1);
        QVERIFY(!article.video);
    }

    // The kind is expected to follow from the address: the short video host counts as "youtube",
    // and an ordinary page as "web". Refused rows leave it empty, since the test returns before
    // comparing it.
    void unfurl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::newRow("web page") << u"https://www.example.com/how-to-plan"_s << 200 << u"web"_s;
        QTest::newRow("video") << u"https://youtu.be/abc"_s << 200 << u"youtube"_s;
        QTest::newRow("post on x") << u"https://x.com/someone/status/1"_s << 200 << u"x"_s;
        QTest::newRow("not a link") << u"call mom"_s << 400 << QString();
        QTest::newRow("no web scheme") << u"ftp://example.com/file"_s << 400 << QString();
    }

    void unfurl()
    {
        QFETCH(QString, url);
        QFETCH(int, status);
        QFETCH(QString, kind);
        const auto reply = post(u"api/unfurl"_s, Json{{"url", url.toStdString()}});
        QCOMPARE(reply.status, status);
        // A refused reply has no link to decode.
        if (status != 200)
            return;
        const LinkPreview link = LinkPreview::fromJson(reply.document().at("link"));
        QCOMPARE(link.url, url);
        QCOMPARE(link.kind, kind);
        QVERIFY(!link.title.isEmpty());
    }

    void connectingAnAccount()
    {
        QCOMPARE(post(u"api/connections/start"_s, Json{{"provider", "outlook"}}).status, 400);
        const auto started = post(u"api/connections/start"_s, Json{{"provider", "gmail"}});
        QCOMPARE(started.status, 200);
        // The link leads back to the server under test, on the port this launch was given, so the
        // test can play the browser's part itself.
        const QUrl link(JsonCodec::toQString(started.document()["url"].get<std::string>()));
        QCOMPARE(link.host(), u"127.0.0.1"_s);
        QCOMPARE(link.port(), int(m_server.port()));

        // The browser opens the link without a token; the link works once.
        const QString path = link.path().mid(1);
        // The first visit completes the connection, as the list below shows. The path was cut
        // after its leading slash because request() takes paths without one.
        QCOMPARE(m_server.request("GET", path).status, 200);
        QCOMPARE(m_server.request("GET", path).status, 404);
        const auto list = JsonCodec::decode<QList<Connection>>(get(u"api/connections"_s).document()["connections"]);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].provider, Origin::Provider::Gmail);
        QCOMPARE(list[0].account, u"pia@example.com"_s);
        QVERIFY(!list[0].lastSyncAt);

        // Fetching starred items brings one task from that account, once.
        QCOMPARE(post(u"api/connections/sync"_s, Json::object()).status, 200);
        // The second fetch must recognise the item it brought before; otherwise two tasks would be
        // counted below.
        QCOMPARE(post(u"api/connections/sync"_s, Json::object()).status, 200);
        const QList<Json> fetched = tasks().values();
        QCOMPARE(fetched.size(), 1);
        const TaskItem starred = TaskItem::fromJson(fetched[0]);
        QCOMPARE(starred.origin->provider, Origin::Provider::Gmail);
        QCOMPARE(starred.origin->account, u"pia@example.com"_s);
        const auto synced = JsonCodec::decode<QList<Connection>>(get(u"api/connections"_s).document()["connections"]);
        // Equal to the start time down to the millisecond, so this relies on the server's clock
        // standing still after setClock().
        QCOMPARE(synced[0].lastSyncAt, u"2025-03-10T08:00:00.000Z"_s);

        const QString id = list[0].id;
        COMPARE_JSON(m_server.request("DELETE", u"api/connections?id="_s + id, QByteArray(), m_token).document(),
            (Json{{"ok", true}}));
        // Removing the same connection again is answered with false, not treated as an error in
        // the reply's form.
        COMPARE_JSON(m_server.request("DELETE", u"api/connections?id="_s + id, QByteArray(), m_token).document(),
            (Json{{"ok", false}}));
        QCOMPARE(get(u"api/connections"_s).document()["connections"].size(), 0u);
    }

    void devices()
    {
        QCOMPARE(post(u"api/devices"_s, Json{{"token", "abc"}, {"platform", "linux"}, {"sandbox", false}}).status, 200);
        // The same token without its platform and sandbox values is refused, although the device
        // is already registered.
        QCOMPARE(post(u"api/devices"_s, Json{{"token", "abc"}}).status, 400);
        // A device is registered by now, yet the results stay empty because sending is not
        // configured on this server.
        COMPARE_JSON(post(u"api/devices/test"_s, Json::object()).document(),
            (Json{{"configured", false}, {"results", Json::array()}}));
    }
};

// No window is needed, so the tests run without a display; the core application it creates is
// enough for processes and requests. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(ScreensTest)
#include "screenstest.moc"
