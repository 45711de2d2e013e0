/*
 * Tests the date engine of RepeatRule: parsing and arithmetic of days, the candidate days of a
 * month, the next day of a rule, and the move of a reminder and deadline in a time zone. Rules are
 * written as JSON and decoded by ruleFrom(), and results are compared as text so that a failure
 * prints readable dates. Beside fixed tables, the Walk namespace holds a slow second
 * implementation built on QDate, and the engine must agree with it for every start day in two
 * ranges. A last slot feeds in out-of-range rules from a data file and checks only that results
 * are valid and do not go backwards.
 */
#include "model/environment.h"
#include "model/repeatrule.h"

#include <QFile>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using Day = RepeatRule::Day;
using Kind = RepeatRule::SetPos::Kind;

namespace {

// The ends of qint64, used where an addition or subtraction inside the engine could overflow.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

RepeatRule ruleFrom(const QByteArray& json)
{
    return JsonCodec::decodeDocument<RepeatRule>(json);
}

// For text that is known to parse. Q_ASSERT checks this in debug builds only, so a table must not
// pass unreadable text through here; parsesDays calls Day::parse directly for that reason.
Day day(const QString& text)
{
    const auto parsed = Day::parse(text);
    Q_ASSERT(parsed);
    return *parsed;
}

// Prints the three fields as they are, without turning them into a real date, so 2025-13-40 stays
// visible as such. A missing day becomes "none", the word the tables use.
QString text(const std::optional<Day>& day)
{
    return day ? QString::asprintf("%lld-%02lld-%02lld", day->y, day->m, day->d) : u"none"_s;
}

// Days are joined by a space in the order given, so the order is tested too. An empty list gives
// an empty string, not "none".
QString text(const QList<Day>& days)
{
    QStringList texts;
    for (const Day& day : days)
        texts.append(text(day));
    return texts.join(u' ');
}

// Converts to UTC so that the expected text does not depend on the zone of the instant.
// Qt::ISODate prints whole seconds.
QString utcText(const std::optional<QDateTime>& instant)
{
    return instant ? instant->toUTC().toString(Qt::ISODate) : u"none"_s;
}

// The rules stepped day by day, exactly as written down for the engine: calendar days through QDate,
// candidates compared field by field. Only meaningful for rules and days inside the data model.
namespace Walk {

// Starts from 1 January and adds months, then days. addMonths shortens a day that the target month
// lacks, which cannot happen from the 1st, and adding days lets a day past the end of the month
// roll over.
QDate toDate(const Day& day)
{
    return QDate(int(day.y), 1, 1).addMonths(int(day.m - 1)).addDays(day.d - 1);
}

Day fromDate(QDate date)
{
    return {date.year(), date.month(), date.day()};
}

// QDate counts Monday as 1 to Sunday as 7, while the rules count Sunday as 1 to Saturday as 7.
// Sunday: 7 % 7 + 1 = 1; Monday: 1 % 7 + 1 = 2.
int weekday(QDate date)
{
    return date.dayOfWeek() % 7 + 1;
}

qint64 length(qint64 year, qint64 month)
{
    return QDate(int(year), 1, 1).addMonths(int(month - 1)).daysInMonth();
}

// Monday to Friday are 2 to 6 in the rules' numbering, and the weekend is 7 and 1. A weekday
// number outside 1 to 7 matches no day.
bool accepts(const Kind& kind, int weekday)
{
    switch (kind.kind()) {
    case Kind::Case::Weekday:
        return weekday == kind.weekdayNumber();
    case Kind::Case::Day:
        return true;
    case Kind::Case::WeekdayAny:
        return weekday >= 2 && weekday <= 6;
    case Kind::Case::Weekend:
        return weekday == 1 || weekday == 7;
    }
    return false;
}

// Collects the matching days of the month in order and picks one. Ordinals count from 1, and -1
// means the last; another ordinal, or one past the end, gives no day. In February 2025 the Mondays
// are 3, 10, 17 and 24, so -1 gives the 24th and 5 gives none.
std::optional<Day> nth(qint64 year, qint64 month, qint64 ordinal, const Kind& kind)
{
    QList<Day> matches;
    for (qint64 d = 1; d <= length(year, month); ++d) {
        if (accepts(kind, weekday(toDate({year, month, d}))))
            matches.append({year, month, d});
    }
    if (ordinal == -1)
        return matches.isEmpty() ? std::nullopt : std::optional(matches.last());
    if (ordinal >= 1 && ordinal <= matches.size())
        return matches.at(ordinal - 1);
    return std::nullopt;
}

// Lists the days a rule allows in one month, in ascending order, which nextDay() relies on. A set
// position comes first, then a non-empty list of month days, and the anchor day is used when
// neither is there.
QList<Day> candidates(const RepeatRule& rule, qint64 year, qint64 month, qint64 anchor)
{
    if (rule.setPos) {
        const auto found = nth(year, month, rule.setPos->ordinal, rule.setPos->day);
        return found ? QList<Day>{*found} : QList<Day>{};
    }
    if (rule.monthDays && !rule.monthDays->isEmpty()) {
        QList<qint64> values = *rule.monthDays;
        std::sort(values.begin(), values.end());
        QList<Day> days;
        for (const qint64 value : values) {
            // Drops a day the month does not have instead of shortening it, so 31 gives nothing in
            // April. Values are expected to be 1 or more here, as they are in the rules that reach
            // this walk.
            if (value <= length(year, month))
                days.append({year, month, value});
        }
        return days;
    }
    // The anchor, unlike a listed month day, is shortened: 31 in February 2025 becomes 28.
    return {{year, month, std::min(anchor, length(year, month))}};
}

// Gives the first day after a that the rule allows, or nullopt when the bounded search finds none.
// The day a also serves as the anchor for the day of the month, the month and the weekday when the
// rule names none.
std::optional<Day> nextDay(const RepeatRule& rule, const Day& a)
{
    const qint64 i = std::max<qint64>(1, rule.interval);
    const QDate start = toDate(a);
    switch (rule.freq) {
    case RepeatRule::Freq::Hourly:
        // Counts whole days of 24 hours and moves at least one day: an interval of 5 or 30 moves
        // one day, and 49 moves two.
        return fromDate(start.addDays(rule.interval >= 24 ? rule.interval / 24 : 1));
    case RepeatRule::Freq::Daily:
        return fromDate(start.addDays(i));
    case RepeatRule::Freq::Weekly: {
        const int w = weekday(start);
        const QList<qint64> accepted = rule.weekdays && !rule.weekdays->isEmpty() ? *rule.weekdays : QList<qint64>{w};
        // Weeks start on Sunday, so (w - 1 + k) / 7 is the number of week starts passed after k
        // days, and only multiples of i are active. From Wednesday 2025-01-08 with interval 2 on
        // Mondays and Wednesdays, Monday the 13th gives (3 + 5) / 7 = 1 and is skipped, while
        // Monday the 20th gives (3 + 12) / 7 = 2 and is taken. The next active week ends within 7
        // * i + 7 days, so the loop need not go further.
        for (qint64 k = 1; k <= 7 * i + 7; ++k) {
            const QDate c = start.addDays(k);
            if (((w - 1 + k) / 7) % i == 0 && accepted.contains(weekday(c)))
                return fromDate(c);
        }
        return std::nullopt;
    }
    case RepeatRule::Freq::Monthly:
        // Starts at j = 0 because the current month may still hold a later day. The index counts
        // months from January of a.y: from 2025-11-30 with interval 3, j = 1 gives 3 + 10 = 13,
        // which is February 2026, and the anchor 30 becomes 28.
        for (qint64 j = 0; j <= 240; ++j) {
            const qint64 index = j * i + (a.m - 1);
            for (const Day& c : candidates(rule, a.y + index / 12, index % 12 + 1, a.d)) {
                if (c > a)
                    return c;
            }
        }
        return std::nullopt;
    case RepeatRule::Freq::Yearly: {
        // The months are sorted so that the first later day found is also the earliest one.
        QList<qint64> months = rule.months && !rule.months->isEmpty() ? *rule.months : QList<qint64>{a.m};
        std::sort(months.begin(), months.end());
        for (qint64 j = 0; j <= 100; ++j) {
            for (const qint64 month : months) {
                const qint64 year = a.y + j * i;
                // Without a set position the anchor day is used directly. Going through
                // candidates() would let the rule's month days take part, and a yearly rule
                // ignores them.
                const QList<Day> c = rule.setPos ? candidates(rule, year, month, a.d)
                                                 : QList<Day>{{year, month, std::min(a.d, length(year, month))}};
                if (!c.isEmpty() && c.first() > a)
                    return c.first();
            }
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace Walk

} // namespace

// The tables go from single days up to whole reminders, so when several slots fail, the earliest
// one is often closest to the cause.
class RecurrenceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(QDateTime(QDate(2025, 3, 10), QTime(10, 0), Qt::UTC),
            QTimeZone("Europe/Paris"), QLocale(QLocale::English, QLocale::UnitedStates));
        // An ID that the system's time zone data lacks gives an invalid QTimeZone. Failing here
        // stops the run at once, before the New York rows fail in less obvious ways.
        QVERIFY(QTimeZone("America/New_York").isValid());
    }
    // Ends the pin while the application object still exists, without waiting for the test object
    // to be destroyed.
    void cleanupTestCase() { m_pin.reset(); }

    // The rows fix one rule: the text is cut at each "-", pieces that are not 64-bit decimal
    // numbers are dropped, and exactly three numbers must be left. Ranges are not checked, so
    // month 13 and day 40 survive. A minus sign separates pieces and so cannot mark a negative
    // field.
    void parsesDays_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("day");
        QTest::newRow("plain") << u"2025-03-05"_s << u"2025-03-05"_s;
        QTest::newRow("out of range kept") << u"2025-13-40"_s << u"2025-13-40"_s;
        // The last piece, "05T10:00", is no number, which leaves two.
        QTest::newRow("with a time") << u"2025-03-05T10:00"_s << u"none"_s;
        QTest::newRow("leading word dropped") << u"x-2025-03-05"_s << u"2025-03-05"_s;
        QTest::newRow("empty pieces dropped") << u"2025--03-05-"_s << u"2025-03-05"_s;
        QTest::newRow("plus sign") << u"+2025-+3-05"_s << u"2025-03-05"_s;
        QTest::newRow("two pieces") << u"2025-03"_s << u"none"_s;
        QTest::newRow("four pieces") << u"2025-03-05-07"_s << u"none"_s;
        QTest::newRow("empty") << QString() << u"none"_s;
        QTest::newRow("space is not a digit") << u" 2025-03-05"_s << u"none"_s;
        QTest::newRow("hex") << u"2025-0x3-05"_s << u"none"_s;
        // The first piece is too large for qint64 and is dropped like a word, so the remaining
        // three form the day.
        QTest::newRow("beyond 64 bits dropped") << u"99999999999999999999-2025-03-05"_s << u"2025-03-05"_s;
        QTest::newRow("64-bit limit") << u"9223372036854775807-1-1"_s << u"9223372036854775807-01-01"_s;
        QTest::newRow("other digits") << u"\u0662\u0660\u0662\u0665-03-05"_s << u"none"_s;
    }
    void parsesDays()
    {
        QFETCH(QString, input);
        // This local name hides the helper day() inside the slot.
        QFETCH(QString, day);
        QCOMPARE(text(Day::parse(input)), day);
    }

    // "result" is the start moved by the days and brought back to real calendar fields; "midnight"
    // is the start itself, unmoved, at 00:00 UTC.
    void dayArithmetic_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("midnight");
        QTest::newRow("next month") << u"2025-01-31"_s << qint64(1) << u"2025-02-01"_s << u"2025-01-31T00:00:00Z"_s;
        // Month 13 of 2025 is January 2026, and its day 40 lies nine days past the 31st, on 9
        // February.
        QTest::newRow("month 13 rolls over")
            << u"2025-13-40"_s << qint64(0) << u"2026-02-09"_s << u"2026-02-09T00:00:00Z"_s;
        QTest::newRow("day 0") << u"2025-03-00"_s << qint64(0) << u"2025-02-28"_s << u"2025-02-28T00:00:00Z"_s;
        // Month 0 of 2025 is December 2024, and day 0 is the day before its 1st, so 30 November.
        QTest::newRow("month 0, day 0") << u"2025-00-00"_s << qint64(0) << u"2024-11-30"_s << u"2024-11-30T00:00:00Z"_s;
        QTest::newRow("back over a leap day")
            << u"2024-03-01"_s << qint64(-1) << u"2024-02-29"_s << u"2024-03-01T00:00:00Z"_s;
        // The Gregorian calendar repeats after 400 years: 400 * 365 + 97 leap days = 146097.
        QTest::newRow("four centuries") << u"2000-02-29"_s << qint64(146097) << u"2400-02-29"_s
                                        << u"2000-02-29T00:00:00Z"_s;
        QTest::newRow("before the epoch")
            << u"1969-12-31"_s << qint64(-365) << u"1968-12-31"_s << u"1969-12-31T00:00:00Z"_s;
    }
    void dayArithmetic()
    {
        QFETCH(QString, start);
        QFETCH(qint64, days);
        QFETCH(QString, result);
        QFETCH(QString, midnight);
        const Day from = day(start);
        QCOMPARE(text(from.adding(days)), result);
        QCOMPARE(from.date().toString(Qt::ISODate), midnight);
        // days() must undo adding(), for negative distances and for starts with out-of-range
        // fields as well.
        QCOMPARE(Day::days(from, from.adding(days)), days);
        // 86399 seconds after midnight is 23:59:59, still the same UTC day. The comparison uses
        // adding(0) because that gives normal fields, while the start itself may read 2025-13-40.
        QCOMPARE(Day::fromDate(from.date().addSecs(86399)), from.adding(0));
    }

    void monthLengths_data()
    {
        QTest::addColumn<qint64>("year");
        QTest::addColumn<qint64>("month");
        QTest::addColumn<qint64>("length");
        QTest::newRow("leap February") << qint64(2024) << qint64(2) << qint64(29);
        QTest::newRow("century February") << qint64(2100) << qint64(2) << qint64(28);
        QTest::newRow("400-year February") << qint64(2000) << qint64(2) << qint64(29);
        QTest::newRow("April") << qint64(2025) << qint64(4) << qint64(30);
        QTest::newRow("month 13 is January") << qint64(2025) << qint64(13) << qint64(31);
        // Months outside 1 to 12 carry into the year before the leap rule applies: month 14 of
        // 2023 is February 2024, with 29 days. Likewise month -10 of 2025 is February 2024.
        QTest::newRow("month 14 is February") << qint64(2023) << qint64(14) << qint64(29);
        QTest::newRow("month 0 is December") << qint64(2025) << qint64(0) << qint64(31);
        QTest::newRow("month -10 is February") << qint64(2025) << qint64(-10) << qint64(29);
        // -2^63 leaves 4 when reduced modulo 12, hence April. Subtracting 1 from the month before
        // reducing it would overflow.
        QTest::newRow("extreme month is an April") << qint64(2025) << kMin << qint64(30);
    }
    void monthLengths()
    {
        QFETCH(qint64, year);
        QFETCH(qint64, month);
        QFETCH(qint64, length);
        QCOMPARE(Day::daysInMonth(year, month), length);
    }

    void dayOrder()
    {
        QVERIFY(Day(day(u"2025-01-31"_s)) < day(u"2025-02-01"_s));
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        QVERIFY((Day{2025, 13, 1} > Day{2025, 12, 31}));
        QVERIFY((Day{2025, 2, 0} > Day{2025, 1, 31})); // field by field, not by date
        QCOMPARE(qHash(Day({2025, 1, 2}), 3), qHash(Day({2025, 1, 2}), 3));
        // The distance runs from the first day to the second and is signed: 31 days of January and
        // 28 of February, backwards.
        QCOMPARE(Day::days(day(u"2025-03-01"_s), day(u"2025-01-01"_s)), qint64(-59));
    }

    // Weekday numbers count from Sunday as 1, so Kind::weekday(2) is Monday. February 2025 starts
    // on a Saturday, which is what most of its rows depend on.
    void setPositions_data()
    {
        QTest::addColumn<qint64>("year");
        QTest::addColumn<qint64>("month");
        QTest::addColumn<qint64>("ordinal");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("day");
        QTest::newRow("last Monday of February")
            << qint64(2025) << qint64(2) << qint64(-1) << Kind::weekday(2) << u"2025-02-24"_s;
        QTest::newRow("no fifth Monday in February")
            << qint64(2025) << qint64(2) << qint64(5) << Kind::weekday(2) << u"none"_s;
        QTest::newRow("fifth Monday of March")
            << qint64(2025) << qint64(3) << qint64(5) << Kind::weekday(2) << u"2025-03-31"_s;
        QTest::newRow("first weekday after a weekend start")
            << qint64(2025) << qint64(2) << qint64(1) << Kind::weekdayAny() << u"2025-02-03"_s;
        // The weekdays are 3, 4, 5, 6, 7 and then 10 February, as the count runs on across the
        // weekend.
        QTest::newRow("sixth weekday") << qint64(2025) << qint64(2) << qint64(6) << Kind::weekdayAny()
                                       << u"2025-02-10"_s;
        QTest::newRow("last weekend day")
            << qint64(2025) << qint64(2) << qint64(-1) << Kind::weekend() << u"2025-02-23"_s;
        QTest::newRow("third weekend day")
            << qint64(2025) << qint64(3) << qint64(3) << Kind::weekend() << u"2025-03-08"_s;
        QTest::newRow("last day") << qint64(2024) << qint64(2) << qint64(-1) << Kind::day() << u"2024-02-29"_s;
        QTest::newRow("29th day of a short month")
            << qint64(2025) << qint64(2) << qint64(29) << Kind::day() << u"none"_s;
        QTest::newRow("31st day") << qint64(2025) << qint64(1) << qint64(31) << Kind::day() << u"2025-01-31"_s;
        QTest::newRow("ordinal 0") << qint64(2025) << qint64(2) << qint64(0) << Kind::day() << u"none"_s;
        QTest::newRow("ordinal -2") << qint64(2025) << qint64(2) << qint64(-2) << Kind::day() << u"none"_s;
        // The largest qint64 as an ordinal must give no day, without overflowing on the way to a
        // day number.
        QTest::newRow("huge ordinal") << qint64(2025) << qint64(2) << kMax << Kind::day() << u"none"_s;
        QTest::newRow("weekday 0") << qint64(2025) << qint64(2) << qint64(1) << Kind::weekday(0) << u"none"_s;
        QTest::newRow("weekday 8") << qint64(2025) << qint64(2) << qint64(-1) << Kind::weekday(8) << u"none"_s;
        // Month 13 of 2024 is January 2025, whose 1st is a Wednesday, number 4. The result keeps
        // the year and month it was asked for instead of becoming 2025-01-01.
        QTest::newRow("month 13 keeps its fields")
            << qint64(2024) << qint64(13) << qint64(1) << Kind::weekday(4) << u"2024-13-01"_s;
    }
    void setPositions()
    {
        QFETCH(qint64, year);
        QFETCH(qint64, month);
        QFETCH(qint64, ordinal);
        QFETCH(Kind, kind);
        QFETCH(QString, day);
        QCOMPARE(text(Day::nth(year, month, ordinal, kind)), day);
    }

    // The slot asks about 2025 in every row, so the month column alone chooses the month.
    void candidates_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<qint64>("month");
        QTest::addColumn<qint64>("anchor");
        QTest::addColumn<QString>("days");
        QTest::newRow("anchor clamped to the month")
            << R"({"freq":"monthly","interval":1})"_ba << qint64(2) << qint64(31) << u"2025-02-28"_s;
        // February 2025 has no 29th or 31st, and the other two come back in calendar order
        // although the rule lists 15 after 1 and 31 first.
        QTest::newRow("month days sorted, missing ones skipped")
            << R"({"freq":"monthly","interval":1,"monthDays":[31,1,15,29]})"_ba << qint64(2) << qint64(5)
            << u"2025-02-01 2025-02-15"_s;
        // Day 6 is Friday, and the first Friday of February 2025 is the 7th. The listed month day
        // 1 must not appear.
        QTest::newRow("set position wins over month days")
            << R"({"freq":"monthly","interval":1,"monthDays":[1],"setPos":{"ordinal":1,"day":6}})"_ba << qint64(2)
            << qint64(5) << u"2025-02-07"_s;
        // The Fridays are 7, 14, 21 and 28, so there is no fifth one and the list is empty. The
        // anchor must not step in.
        QTest::newRow("set position without a match")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":5,"day":6}})"_ba << qint64(2) << qint64(5)
            << QString();
        QTest::newRow("empty month days use the anchor")
            << R"({"freq":"monthly","interval":1,"monthDays":[]})"_ba << qint64(4) << qint64(12) << u"2025-04-12"_s;
        // Day 0 would be the last day of the previous month and could repeat a day already done.
        QTest::newRow("month days below 1 name no day") << R"({"freq":"monthly","interval":1,"monthDays":[0,-3,5]})"_ba
                                                        << qint64(3) << qint64(1) << u"2025-03-05"_s;
    }
    void candidates()
    {
        QFETCH(QByteArray, rule);
        QFETCH(qint64, month);
        QFETCH(qint64, anchor);
        QFETCH(QString, days);
        QCOMPARE(text(ruleFrom(rule).candidates(2025, month, anchor)), days);
    }

    // The "after" day is never a valid answer itself: the next day must be later. "none" means
    // that the rule gives no further day.
    void nextDay_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("next");

        const QByteArray weekly = R"({"freq":"weekly","interval":1})";
        const QByteArray biweekly = R"({"freq":"weekly","interval":2,"weekdays":[2,4]})";
        QTest::newRow("weekly on the same weekday") << weekly << u"2025-01-01"_s << u"2025-01-08"_s;
        QTest::newRow("every other week, same week") << biweekly << u"2025-01-06"_s << u"2025-01-08"_s;
        QTest::newRow("every other week, skips a week") << biweekly << u"2025-01-08"_s << u"2025-01-20"_s;
        // Saturday the 11th belongs to the same Sunday-first week as the 8th, so the next active
        // week is again the one with the 20th.
        QTest::newRow("every other week from a Saturday") << biweekly << u"2025-01-11"_s << u"2025-01-20"_s;
        QTest::newRow("weekday 9 never comes")
            << R"({"freq":"weekly","interval":1,"weekdays":[9]})"_ba << u"2025-01-01"_s << u"none"_s;
        QTest::newRow("Saturday to Sunday")
            << R"({"freq":"weekly","interval":1,"weekdays":[7,1]})"_ba << u"2025-01-04"_s << u"2025-01-05"_s;
        QTest::newRow("monthly anchor is the last day")
            << R"({"freq":"monthly","interval":1})"_ba << u"2025-01-31"_s << u"2025-02-28"_s;
        // The rule does not remember an earlier 31st. Once the date has become 28 February, 28 is
        // the anchor, and the series stays on it.
        QTest::newRow("monthly keeps the shortened anchor")
            << R"({"freq":"monthly","interval":1})"_ba << u"2025-02-28"_s << u"2025-03-28"_s;
        QTest::newRow("every 3 months across the year")
            << R"({"freq":"monthly","interval":3})"_ba << u"2025-11-30"_s << u"2026-02-28"_s;
        QTest::newRow("31st skips February")
            << R"({"freq":"monthly","interval":1,"monthDays":[31]})"_ba << u"2025-01-31"_s << u"2025-03-31"_s;
        QTest::newRow("1st and 15th, same month")
            << R"({"freq":"monthly","interval":1,"monthDays":[1,15]})"_ba << u"2025-03-10"_s << u"2025-03-15"_s;
        QTest::newRow("1st and 15th, next month")
            << R"({"freq":"monthly","interval":1,"monthDays":[15,1]})"_ba << u"2025-03-15"_s << u"2025-04-01"_s;
        // January and February 2025 have four Mondays each; March is the first month with a fifth.
        QTest::newRow("fifth Monday skips months")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":5,"day":2}})"_ba << u"2025-01-01"_s
            << u"2025-03-31"_s;
        // 31 May 2025 is a Saturday, so Friday the 30th is already May's last weekday and June
        // must answer.
        QTest::newRow("last weekday") << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":"weekday"}})"_ba
                                      << u"2025-05-30"_s << u"2025-06-30"_s;
        QTest::newRow("yearly from a leap day")
            << R"({"freq":"yearly","interval":1})"_ba << u"2024-02-29"_s << u"2025-02-28"_s;
        QTest::newRow("yearly keeps the 28th")
            << R"({"freq":"yearly","interval":1})"_ba << u"2025-02-28"_s << u"2026-02-28"_s;
        QTest::newRow("yearly in March and September")
            << R"({"freq":"yearly","interval":1,"months":[9,3]})"_ba << u"2025-03-10"_s << u"2025-09-10"_s;
        QTest::newRow("yearly ignores month days")
            << R"({"freq":"yearly","interval":1,"monthDays":[1]})"_ba << u"2025-03-10"_s << u"2026-03-10"_s;
        // Day 5 is Thursday: the fourth one falls on 27 November in 2025 and on 25 November in
        // 2027, two years on.
        QTest::newRow("yearly set position")
            << R"({"freq":"yearly","interval":2,"months":[11],"setPos":{"ordinal":4,"day":5}})"_ba << u"2025-11-27"_s
            << u"2027-11-25"_s;
        // An interval below 1 counts as 1. Taken literally, 0 would repeat the same day and -5
        // would go back.
        QTest::newRow("daily interval 0")
            << R"({"freq":"daily","interval":0})"_ba << u"2025-12-31"_s << u"2026-01-01"_s;
        QTest::newRow("daily interval -5")
            << R"({"freq":"daily","interval":-5})"_ba << u"2025-01-01"_s << u"2025-01-02"_s;
        QTest::newRow("hourly 5") << R"({"freq":"hourly","interval":5})"_ba << u"2025-01-01"_s << u"2025-01-02"_s;
        QTest::newRow("hourly 30") << R"({"freq":"hourly","interval":30})"_ba << u"2025-01-01"_s << u"2025-01-02"_s;
        QTest::newRow("hourly 48") << R"({"freq":"hourly","interval":48})"_ba << u"2025-01-01"_s << u"2025-01-03"_s;
        // 2025-01-40 is 9 February, and one day later is the 10th. The answer has normal fields
        // although the input has not.
        QTest::newRow("day from text out of range")
            << R"({"freq":"daily","interval":1})"_ba << u"2025-01-40"_s << u"2025-02-10"_s;

        // Out-of-range values from other clients: never the same date again, never a crash.
        QTest::newRow("month day 0 alone")
            << R"({"freq":"monthly","interval":1,"monthDays":[0]})"_ba << u"2025-01-31"_s << u"none"_s;
        QTest::newRow("month day 0 beside 20")
            << R"({"freq":"monthly","interval":1,"monthDays":[0,20]})"_ba << u"2025-01-20"_s << u"2025-02-20"_s;
        // Month 0 of 2026 is December 2025, so its day 31 is the very date the rule starts from,
        // even though its fields compare as later. The engine has to notice this by date and go on
        // to the following year, which gives 2026-12-31.
        QTest::newRow("month 0 after New Year's Eve")
            << R"({"freq":"yearly","interval":1,"months":[0]})"_ba << u"2025-12-31"_s << u"2026-12-31"_s;
        // Month 13 of 2025 is January 2026, and the anchor day 10 is kept.
        QTest::newRow("month 13") << R"({"freq":"yearly","interval":1,"months":[13]})"_ba << u"2025-03-10"_s
                                  << u"2026-01-10"_s;
        QTest::newRow("weekdays 0, 8 and -1")
            << R"({"freq":"weekly","interval":1,"weekdays":[0,8,-1]})"_ba << u"2025-01-01"_s << u"none"_s;
        QTest::newRow("set position weekday 0")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":0}})"_ba << u"2025-01-01"_s << u"none"_s;
        QTest::newRow("set position ordinal -2")
            << R"({"freq":"yearly","interval":1,"setPos":{"ordinal":-2,"day":"day"}})"_ba << u"2025-01-01"_s
            << u"none"_s;
        // Huge intervals: no overflow, no endless scan; a day beyond what an instant can hold is no day.
        QTest::newRow("weekly, huge interval, rest of the week")
            << R"({"freq":"weekly","interval":9223372036854775807,"weekdays":[2]})"_ba << u"2025-01-05"_s
            << u"2025-01-06"_s;
        // The rule names no weekday, so only Sundays count, and the next active one is 7 times the
        // interval away. That product does not fit in 64 bits.
        QTest::newRow("weekly, huge interval")
            << R"({"freq":"weekly","interval":9223372036854775807})"_ba << u"2025-01-05"_s << u"none"_s;
        QTest::newRow("daily, huge interval")
            << R"({"freq":"daily","interval":9223372036854775807})"_ba << u"2025-01-05"_s << u"none"_s;
        QTest::newRow("hourly, huge interval")
            << R"({"freq":"hourly","interval":9223372036854775807})"_ba << u"2025-01-05"_s << u"none"_s;
        QTest::newRow("monthly, huge interval")
            << R"({"freq":"monthly","interval":9223372036854775807})"_ba << u"2025-01-05"_s << u"none"_s;
        QTest::newRow("yearly, huge interval")
            << R"({"freq":"yearly","interval":9223372036854775807})"_ba << u"2025-01-05"_s << u"none"_s;
        // 12,000,000 months are exactly 1,000,000 years, a large step that still gives a real day,
        // so big intervals may not simply be refused.
        QTest::newRow("monthly, a million years")
            << R"({"freq":"monthly","interval":12000000})"_ba << u"2025-01-05"_s << u"1002025-01-05"_s;
        QTest::newRow("day at the 64-bit limit")
            << R"({"freq":"daily","interval":1})"_ba << u"9223372036854775807-1-1"_s << u"none"_s;
    }
    void nextDay()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QString, after);
        QFETCH(QString, next);
        // Runs the rule through the JSON decoder too, so these rows also show that out-of-range
        // numbers are accepted on reading.
        QCOMPARE(text(ruleFrom(rule).nextDay(day(after))), next);
    }

    // The engine jumps straight to the weeks and days that can match; stepping day by day must agree.
    void agreesWithADayByDayWalk_data()
    {
        QTest::addColumn<QByteArray>("rule");
        // Each rule stays inside what the walk supports: intervals from 1, month days 1 to 31,
        // real months and weekdays. The list covers every frequency, with and without set
        // positions.
        const char* rules[] = {
            R"({"freq":"hourly","interval":1})",
            R"({"freq":"hourly","interval":49})",
            R"({"freq":"daily","interval":1})",
            R"({"freq":"daily","interval":10})",
            R"({"freq":"weekly","interval":1})",
            R"({"freq":"weekly","interval":3})",
            R"({"freq":"weekly","interval":1,"weekdays":[2,3,4,5,6]})",
            R"({"freq":"weekly","interval":2,"weekdays":[7,1]})",
            R"({"freq":"weekly","interval":2,"weekdays":[4,2]})",
            R"({"freq":"weekly","interval":5,"weekdays":[1]})",
            R"({"freq":"weekly","interval":53,"weekdays":[3,7]})",
            R"({"freq":"monthly","interval":1})",
            R"({"freq":"monthly","interval":5})",
            R"({"freq":"monthly","interval":1,"monthDays":[31]})",
            R"({"freq":"monthly","interval":2,"monthDays":[30,1,15]})",
            R"({"freq":"monthly","interval":12,"monthDays":[29]})",
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":5,"day":2}})",
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":"weekday"}})",
            R"({"freq":"monthly","interval":3,"setPos":{"ordinal":2,"day":"weekend"}})",
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":"day"}})",
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":31,"day":"day"}})",
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":23,"day":"weekday"}})",
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":9,"day":"weekend"}})",
            R"({"freq":"yearly","interval":1})",
            R"({"freq":"yearly","interval":4})",
            R"({"freq":"yearly","interval":1,"months":[2,8,5]})",
            R"({"freq":"yearly","interval":2,"months":[2],"setPos":{"ordinal":5,"day":6}})",
            R"({"freq":"yearly","interval":1,"setPos":{"ordinal":-1,"day":1}})",
            R"({"freq":"yearly","interval":3,"months":[1,12],"setPos":{"ordinal":1,"day":"weekday"}})",
        };
        // The rule text doubles as the row name, so a failure shows which rule disagreed.
        for (const char* rule : rules)
            QTest::newRow(rule) << QByteArray(rule);
    }
    void agreesWithADayByDayWalk()
    {
        QFETCH(QByteArray, rule);
        const RepeatRule parsed = ruleFrom(rule);
        // Over a leap year, both ends of it and a change of century's kind of February.
        for (QDate start(2023, 12, 1); start <= QDate(2025, 3, 31); start = start.addDays(1)) {
            const Day after = Walk::fromDate(start);
            QCOMPARE(text(parsed.nextDay(after)), text(Walk::nextDay(parsed, after)));
        }
        // 2100 is divisible by 100 but not by 400, so its February has 28 days although 2096 and
        // 2104 are leap years.
        for (QDate start(2099, 12, 20); start <= QDate(2100, 3, 10); start = start.addDays(1)) {
            const Day after = Walk::fromDate(start);
            QCOMPARE(text(parsed.nextDay(after)), text(Walk::nextDay(parsed, after)));
        }
    }

    // The reminder column is wall time in the row's zone, while the expected reminder is in UTC. A
    // row with "over" set expects no result at all, and its expected dates are then not looked at.
    // "none" as the new reminder means that the rule goes on with a deadline only.
    void advance_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("reminder"); // local wall time in the zone, or empty
        QTest::addColumn<QString>("deadline"); // null: none
        QTest::addColumn<QString>("newReminder"); // UTC
        QTest::addColumn<QString>("newDeadline"); // null: none
        QTest::addColumn<bool>("over");

        const QString paris = u"Europe/Paris"_s;
        const QString newYork = u"America/New_York"_s;
        const QByteArray daily = R"({"freq":"daily","interval":1})";
        const QByteArray weekly = R"({"freq":"weekly","interval":1})";
        const QByteArray hourly = R"({"freq":"hourly","interval":2})";

        QTest::newRow("seconds are dropped") << paris << daily << u"2025-01-10T09:15:42.250"_s << QString()
                                             << u"2025-01-11T08:15:00Z"_s << QString() << false;
        // The hourly step goes from 23:30 to 01:30 local time, crossing one date, and the deadline
        // moves by that one day.
        QTest::newRow("hourly into the next day") << paris << hourly << u"2025-01-10T23:30:00"_s << u"2025-01-10"_s
                                                  << u"2025-01-11T00:30:00Z"_s << u"2025-01-11"_s << false;
        // Hours are counted as elapsed time: 01:30 in Paris is 00:30 UTC, and one hour later is
        // 01:30 UTC, which the clocks there show as 03:30.
        QTest::newRow("hourly over the spring shift")
            << paris << R"({"freq":"hourly","interval":1})"_ba << u"2025-03-30T01:30:00"_s << QString()
            << u"2025-03-30T01:30:00Z"_s << QString() << false;
        QTest::newRow("hourly, interval 0 is one hour")
            << paris << R"({"freq":"hourly","interval":0})"_ba << u"2025-01-10T10:00:00"_s << QString()
            << u"2025-01-10T10:00:00Z"_s << QString() << false;
        // The deadline is two days after the reminder and must still be so after the move: the
        // 13th and the 15th.
        QTest::newRow("deadline keeps its distance") << paris << weekly << u"2025-01-06T10:00:00"_s << u"2025-01-08"_s
                                                     << u"2025-01-13T09:00:00Z"_s << u"2025-01-15"_s << false;
        QTest::newRow("deadline before the reminder")
            << paris << R"({"freq":"monthly","interval":1})"_ba << u"2025-01-31T08:00:00"_s << u"2025-01-30"_s
            << u"2025-02-28T07:00:00Z"_s << u"2025-02-27"_s << false;
        // The until day itself is still allowed; the row after this one ends a day earlier and is
        // over.
        QTest::newRow("until is the next day")
            << paris << R"({"freq":"daily","interval":1,"until":"2025-01-11"})"_ba << u"2025-01-10T09:00:00"_s
            << QString() << u"2025-01-11T08:00:00Z"_s << QString() << false;
        QTest::newRow("until is a day earlier")
            << paris << R"({"freq":"daily","interval":1,"until":"2025-01-10"})"_ba << u"2025-01-10T09:00:00"_s
            << QString() << QString() << QString() << true;
        // An until text that does not parse sets no limit.
        QTest::newRow("until unreadable")
            << paris << R"({"freq":"daily","interval":1,"until":"soon"})"_ba << u"2025-01-10T09:00:00"_s << QString()
            << u"2025-01-11T08:00:00Z"_s << QString() << false;
        // The step of two hours from 23:30 lands on the 11th, past the until day, so the rule is
        // over even though it started on that day.
        QTest::newRow("until with the hourly day")
            << paris << R"({"freq":"hourly","interval":2,"until":"2025-01-10"})"_ba << u"2025-01-10T23:30:00"_s
            << QString() << QString() << QString() << true;
        // Without a reminder there is no time to add hours to, so the deadline moves by whole
        // days, at least one.
        QTest::newRow("deadline only, hourly moves a day")
            << paris << R"({"freq":"hourly","interval":5})"_ba << QString() << u"2025-01-10"_s << u"none"_s
            << u"2025-01-11"_s << false;
        QTest::newRow("deadline only, monthly") << paris << R"({"freq":"monthly","interval":1})"_ba << QString()
                                                << u"2025-01-31"_s << u"none"_s << u"2025-02-28"_s << false;
        // 30 February 2025 is read as 2 March, and the daily step then gives the 3rd.
        QTest::newRow("deadline only, out of range text")
            << paris << daily << QString() << u"2025-02-30"_s << u"none"_s << u"2025-03-03"_s << false;
        QTest::newRow("neither date") << paris << daily << QString() << QString() << QString() << QString() << true;
        // An unreadable deadline counts as none. With no reminder either, there is nothing to
        // move; with one, as in the row below, the reminder moves and the deadline is left out.
        QTest::newRow("deadline unreadable, no reminder")
            << paris << daily << QString() << u"tomorrow"_s << QString() << QString() << true;
        QTest::newRow("deadline unreadable, with a reminder")
            << paris << daily << u"2025-01-10T09:00:00"_s << u"2025/01/10"_s << u"2025-01-11T08:00:00Z"_s << QString()
            << false;
        QTest::newRow("no further occurrence")
            << paris << R"({"freq":"weekly","interval":1,"weekdays":[9]})"_ba << u"2025-01-10T09:00:00"_s
            << u"2025-01-10"_s << QString() << QString() << true;
        // The local day counts, not the UTC one: 00:30 on Monday in Paris is still Sunday in UTC.
        QTest::newRow("local Monday just after midnight")
            << paris << R"({"freq":"weekly","interval":1,"weekdays":[2]})"_ba << u"2025-01-06T00:30:00"_s << QString()
            << u"2025-01-12T23:30:00Z"_s << QString() << false;
        // The wall time is kept and not the 24-hour distance: 09:00 is 08:00 UTC before the shift
        // and 07:00 UTC after it.
        QTest::newRow("weekly keeps the wall time over the shift")
            << paris << weekly << u"2025-03-23T09:00:00"_s << QString() << u"2025-03-30T07:00:00Z"_s << QString()
            << false;
        // A time the clocks skip becomes the first time after the gap; a time they repeat, the first of the two.
        QTest::newRow("Paris, skipped time") << paris << daily << u"2025-03-29T02:30:00"_s << QString()
                                             << u"2025-03-30T01:00:00Z"_s << QString() << false;
        QTest::newRow("Paris, repeated time") << paris << daily << u"2025-10-25T02:30:00"_s << QString()
                                              << u"2025-10-26T00:30:00Z"_s << QString() << false;
        QTest::newRow("New York, skipped time") << newYork << daily << u"2025-03-08T02:30:00"_s << QString()
                                                << u"2025-03-09T07:00:00Z"_s << QString() << false;
        QTest::newRow("New York, repeated time") << newYork << daily << u"2025-11-01T01:30:00"_s << QString()
                                                 << u"2025-11-02T05:30:00Z"_s << QString() << false;
        // 03:00 is the first time after the gap on the 9th. The next day it must simply be 03:00
        // again, with the summer offset.
        QTest::newRow("New York, the day after the shift") << newYork << daily << u"2025-03-09T03:00:00"_s << QString()
                                                           << u"2025-03-10T07:00:00Z"_s << QString() << false;
    }
    void advance()
    {
        QFETCH(QString, zone);
        QFETCH(QByteArray, rule);
        QFETCH(QString, reminder);
        QFETCH(QString, deadline);
        QFETCH(QString, newReminder);
        QFETCH(QString, newDeadline);
        QFETCH(bool, over);

        const QTimeZone timeZone(zone.toUtf8());
        std::optional<QDateTime> at;
        if (!reminder.isEmpty()) {
            // The parsed value only lends its date and time; the instant is then built in the
            // row's zone, whatever zone the parser assumed.
            const QDateTime wall = QDateTime::fromString(reminder, Qt::ISODateWithMs);
            at = QDateTime(wall.date(), wall.time(), timeZone);
            QVERIFY(at->isValid());
        }
        // A null deadline column becomes nullopt, whereas text is passed on even when it is
        // unreadable, since that is a case under test.
        const auto result
            = ruleFrom(rule).advance(at, deadline.isNull() ? std::nullopt : std::optional(deadline), timeZone);
        QCOMPARE(!result, over);
        // The rows that are over stop here, before the empty result would be dereferenced.
        if (!result)
            return;
        QCOMPARE(utcText(result->reminder), newReminder);
        QCOMPARE(result->deadline.value_or(QString()), newDeadline);
    }

    // The default time is 09:00 in the given zone. The first instant must be strictly later than
    // now, and for a weekly rule it must also fall on an accepted weekday.
    void firstFire_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("now"); // UTC
        QTest::addColumn<QString>("fire"); // UTC

        const QString paris = u"Europe/Paris"_s;
        const QByteArray daily = R"({"freq":"daily","interval":1})";
        const QByteArray mondays = R"({"freq":"weekly","interval":1,"weekdays":[2]})";
        QTest::newRow("08:59 gives 09:00 the same day")
            << paris << daily << u"2025-03-10T07:59:00Z"_s << u"2025-03-10T08:00:00Z"_s;
        // 08:00 UTC is 09:00 in Paris, so now equals today's instant and does not count as later.
        QTest::newRow("09:00 itself gives tomorrow")
            << paris << daily << u"2025-03-10T08:00:00Z"_s << u"2025-03-11T08:00:00Z"_s;
        QTest::newRow("Mondays, asked on a Tuesday")
            << paris << mondays << u"2025-03-11T09:00:00Z"_s << u"2025-03-17T08:00:00Z"_s;
        QTest::newRow("Mondays, asked on a Monday morning")
            << paris << mondays << u"2025-03-10T06:00:00Z"_s << u"2025-03-10T08:00:00Z"_s;
        QTest::newRow("Mondays, asked on a Monday at 10:00")
            << paris << mondays << u"2025-03-10T09:00:00Z"_s << u"2025-03-17T08:00:00Z"_s;
        // When no day matches, the answer is the same time one day after now, 10:00 in Paris, and
        // not 09:00.
        QTest::newRow("weekday 9 falls back a day later")
            << paris << R"({"freq":"weekly","interval":1,"weekdays":[9]})"_ba << u"2025-03-10T09:00:00Z"_s
            << u"2025-03-11T09:00:00Z"_s;
        // The month day 20 and the interval play no part in the first instant of this monthly
        // rule; it is simply the next 09:00.
        QTest::newRow("monthly at 10:00 gives tomorrow")
            << paris << R"({"freq":"monthly","interval":3,"monthDays":[20]})"_ba << u"2025-03-10T09:00:00Z"_s
            << u"2025-03-11T08:00:00Z"_s;
        // 09:00 on 30 March is already summer time, hence 07:00 UTC and not 08:00.
        QTest::newRow("over the spring shift")
            << paris << daily << u"2025-03-29T09:00:00Z"_s << u"2025-03-30T07:00:00Z"_s;
        // 01:00 UTC on the 9th is still 20:00 on the 8th in New York, so the next 09:00 falls on
        // the local 9th. Starting from the UTC date would also have to get the shift of that
        // morning right.
        QTest::newRow("local evening is a day behind UTC")
            << u"America/New_York"_s << daily << u"2025-03-09T01:00:00Z"_s << u"2025-03-09T13:00:00Z"_s;
        // It is exactly 09:00 on the 11th in Auckland, so the answer is 09:00 on the 12th, which
        // is still the 11th in UTC.
        QTest::newRow("local morning is a day ahead of UTC")
            << u"Pacific/Auckland"_s << daily << u"2025-03-10T20:00:00Z"_s << u"2025-03-11T20:00:00Z"_s;
    }
    void firstFire()
    {
        QFETCH(QString, zone);
        QFETCH(QByteArray, rule);
        QFETCH(QString, now);
        QFETCH(QString, fire);
        const QDateTime at = QDateTime::fromString(now, Qt::ISODate);
        QCOMPARE(utcText(ruleFrom(rule).firstFire(at, QTimeZone(zone.toUtf8()))), fire);
    }

    // Rules as other clients may send them, with every number out of range: each step finishes, and
    // whatever comes out is a later day, never the same one again.
    void outOfRangeRulesStayHarmless()
    {
        QFile file(QStringLiteral(VELNOR_TEST_DATA_DIR "/repeat-rules-out-of-range.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto rules = JsonCodec::decodeDocument<QList<RepeatRule>>(file.readAll());
        // With an empty list the loops below would check nothing and the slot would still pass.
        QVERIFY(!rules.isEmpty());
        const QTimeZone zone("Europe/Paris");
        // In Paris this is already 00:30 on 1 January 2026, so the local day, month and year all
        // differ from the UTC ones.
        const QDateTime now(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC);
        // Besides ordinary days, the starts include out-of-range fields and both ends of qint64,
        // where careless arithmetic on a field would overflow.
        const QList<Day> starts{{2025, 12, 31}, {2024, 2, 29}, {2025, 1, 1}, {2025, 13, 0}, {kMax, kMax, kMax},
            {kMin, kMin, kMin}, {0, 0, 0}};
        for (const RepeatRule& rule : rules) {
            QVERIFY(!rule.summary().isEmpty());
            for (const Day& start : starts) {
                if (const auto next = rule.nextDay(start)) {
                    // The distance is measured by date and not by fields, as 2026-00-31 would
                    // compare as later than 2025-12-31 while naming the same day.
                    QVERIFY2(Day::days(start, *next) > 0, qPrintable(text(start) + u" → "_s + text(next)));
                    QVERIFY(next->date().isValid());
                }
            }
            if (const auto moved = rule.advance(now, u"2025-12-31"_s, zone)) {
                if (moved->reminder)
                    QVERIFY(*moved->reminder > now);
                // The deadline passed in is readable, so a result must carry a moved one.
                QVERIFY(moved->deadline);
                QVERIFY(Day::days({2025, 12, 31}, day(*moved->deadline)) >= 0); // hourly may stay on the day
            }
            // Unlike nextDay() and advance(), the first instant must exist for every rule, because
            // a rule without a matching day falls back to a later time.
            QVERIFY(rule.firstFire(now, zone) > now);
        }
    }
};

// Runs without a GUI, as the engine needs only dates, time zones and a locale.
QTEST_GUILESS_MAIN(RecurrenceTest)
#include "recurrencetest.moc"
