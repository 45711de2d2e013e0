/*
 * Checks the reading and writing of ISO timestamps, the cache behind parseISODate, and the day,
 * label and reminder rules that depend on the local zone. Most tests are tables whose expected
 * values are written as UTC texts and turned into instants by the utc helper. The cache is shared
 * by the whole program, so it is emptied before each run and its size can be counted from zero.
 * Functions that read the current time or zone run under an Environment::Pin, which has to live as
 * long as the calls that depend on it; the WallTime functions take their zone as an argument.
 */
#include "model/isodates.h"

#include "model/environment.h"

#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The cache's limit in isodates.cpp.
constexpr int cacheLimit = 1 << 16;

// Uses Qt's own parser, so expected values do not come from the code under test. In debug builds
// the assertion stops at a mistyped row.
QDateTime utc(const QString& text)
{
    const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
    Q_ASSERT(instant.isValid());
    return instant.toUTC();
}

QTimeZone zone(const char* id)
{
    return QTimeZone(QByteArray(id));
}

QLocale locale(const QString& name)
{
    return QLocale(name);
}

// Distinct, valid timestamps: one second apart from a fixed start.
QString distinctStamp(int index)
{
    // Index 42 gives 2020-01-01T00:00:42Z and index 65536 gives 2020-01-01T18:12:16Z. Different
    // indexes give different texts, so each one is a cache entry of its own.
    return formatISOPlain(utc(u"2020-01-01T00:00:00Z"_s).addSecs(index));
}

} // namespace

class IsoDatesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before each test function and each of its rows, so the cache counts below
    // do not depend on what ran earlier.
    void init() { IsoDateCache::clear(); }

    void parsesTheInternetForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: absent

        QTest::newRow("fraction, Z") << u"2024-03-05T09:00:00.000Z"_s << u"2024-03-05T09:00:00.000Z"_s;
        QTest::newRow("no fraction, Z") << u"2024-03-05T09:00:00Z"_s << u"2024-03-05T09:00:00.000Z"_s;
        QTest::newRow("milliseconds kept") << u"2024-03-05T09:00:00.042Z"_s << u"2024-03-05T09:00:00.042Z"_s;
        QTest::newRow("one fractional digit") << u"2024-03-05T09:00:00.5Z"_s << u"2024-03-05T09:00:00.500Z"_s;
        // Digits past the third are cut, not rounded: .123999 becomes .123 and not .124.
        QTest::newRow("microseconds cut to ms") << u"2024-03-05T09:00:00.123999Z"_s << u"2024-03-05T09:00:00.123Z"_s;
        QTest::newRow("positive offset") << u"2024-03-05T10:00:00+01:00"_s << u"2024-03-05T09:00:00.000Z"_s;
        QTest::newRow("negative offset") << u"2024-03-05T04:30:00-04:30"_s << u"2024-03-05T09:00:00.000Z"_s;
        // The offset is taken away from the local time: 09:00 minus 5:45 is 03:15, and the
        // fraction is untouched.
        QTest::newRow("offset with fraction") << u"2024-03-05T09:00:00.250+05:45"_s << u"2024-03-05T03:15:00.250Z"_s;
        // 00:30 on 1 March at +01:00 is 23:30 UTC the day before, which is 29 February in a leap
        // year.
        QTest::newRow("offset crosses into leap day")
            << u"2024-03-01T00:30:00+01:00"_s << u"2024-02-29T23:30:00.000Z"_s;
        QTest::newRow("minus zero offset") << u"2024-03-05T09:00:00-00:00"_s << u"2024-03-05T09:00:00.000Z"_s;
        QTest::newRow("before 1970") << u"1969-12-31T23:59:59.999Z"_s << u"1969-12-31T23:59:59.999Z"_s;
        QTest::newRow("leap day") << u"2024-02-29T12:00:00Z"_s << u"2024-02-29T12:00:00.000Z"_s;

        // From here on the rows must be refused. The date and time are near misses of the accepted
        // form, so a more lenient parser would let some through.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("day only") << u"2024-03-05"_s << QString();
        QTest::newRow("no seconds") << u"2024-03-05T09:00Z"_s << QString();
        QTest::newRow("no zone") << u"2024-03-05T09:00:00"_s << QString();
        QTest::newRow("no zone, fraction") << u"2024-03-05T09:00:00.000"_s << QString();
        QTest::newRow("comma fraction") << u"2024-03-05T09:00:00,5Z"_s << QString();
        QTest::newRow("point without digits") << u"2024-03-05T09:00:00.Z"_s << QString();
        QTest::newRow("offset without colon") << u"2024-03-05T09:00:00+0100"_s << QString();
        QTest::newRow("offset hours only") << u"2024-03-05T09:00:00+01"_s << QString();
        QTest::newRow("offset out of range") << u"2024-03-05T09:00:00+24:00"_s << QString();
        QTest::newRow("space for T") << u"2024-03-05 09:00:00Z"_s << QString();
        QTest::newRow("lower-case letters") << u"2024-03-05t09:00:00z"_s << QString();
        QTest::newRow("trailing space") << u"2024-03-05T09:00:00Z "_s << QString();
        QTest::newRow("leading space") << u" 2024-03-05T09:00:00Z"_s << QString();
        QTest::newRow("trailing text") << u"2024-03-05T09:00:00Zjunk"_s << QString();
        QTest::newRow("one-digit month") << u"2024-3-05T09:00:00Z"_s << QString();
        QTest::newRow("five-digit year") << u"+2024-03-05T09:00:00Z"_s << QString();
        QTest::newRow("month 13") << u"2024-13-05T09:00:00Z"_s << QString();
        QTest::newRow("February 29 of a common year") << u"2023-02-29T12:00:00Z"_s << QString();
        QTest::newRow("April 31") << u"2024-04-31T12:00:00Z"_s << QString();
        // No rolling over here: hour 24, minute 60 and second 60 are refused, while parseDay
        // further down does carry extra months and days forward.
        QTest::newRow("hour 24") << u"2024-03-05T24:00:00Z"_s << QString();
        QTest::newRow("minute 60") << u"2024-03-05T09:60:00Z"_s << QString();
        QTest::newRow("second 60") << u"2024-03-05T09:00:60Z"_s << QString();
        // These are digits by Unicode, but only the ASCII ones are accepted.
        QTest::newRow("non-ASCII digits") << u"٢٠٢٤-03-05T09:00:00Z"_s << QString();
        QTest::newRow("week date") << u"2024-W10-2T09:00:00Z"_s << QString();
    }
    void parsesTheInternetForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto instant = parseISODate(text);
        if (expected.isEmpty()) {
            QVERIFY2(!instant, qPrintable(instant ? instant->toString(Qt::ISODateWithMs) : QString()));
            // A refused text must leave no entry behind.
            QCOMPARE(IsoDateCache::size(), 0);
            return;
        }
        QVERIFY(instant);
        QCOMPARE(*instant, utc(expected));
        // QDateTime compares instants and ignores how they are expressed, so the UTC form needs a
        // check of its own.
        QCOMPARE(instant->timeSpec(), Qt::UTC);
        QCOMPARE(IsoDateCache::size(), 1);
    }

    void eachReaderTakesOnlyItsForm_data()
    {
        // The two readers split the accepted texts between them: each row is taken by exactly one,
        // depending on whether there is a fraction and not on the offset.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fractional");
        QTest::addColumn<bool>("plain");
        QTest::newRow("with fraction") << u"2024-03-05T09:00:00.000Z"_s << true << false;
        QTest::newRow("without fraction") << u"2024-03-05T09:00:00Z"_s << false << true;
        QTest::newRow("offset, fraction") << u"2024-03-05T09:00:00.000+02:00"_s << true << false;
        QTest::newRow("offset, no fraction") << u"2024-03-05T09:00:00+02:00"_s << false << true;
    }
    void eachReaderTakesOnlyItsForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, fractional);
        QFETCH(bool, plain);
        QCOMPARE(readISOFractional(text).has_value(), fractional);
        QCOMPARE(readISOPlain(text).has_value(), plain);
    }

    void bothFormsOfOneSecondAreOneInstant()
    {
        // The instants must be equal although the texts differ, so they can be compared without
        // regard to spelling.
        QCOMPARE(parseISODate(u"2024-03-05T09:00:00.000Z"_s), parseISODate(u"2024-03-05T09:00:00Z"_s));
        QCOMPARE(parseISODate(u"2024-03-05T10:00:00.000+01:00"_s), parseISODate(u"2024-03-05T09:00:00Z"_s));
    }

    void writesUtcWithTheLetterZ_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("fractional");
        QTest::addColumn<QString>("plain");
        // 45 ms is padded to .045, and the plain form drops the fraction.
        QTest::newRow("utc") << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 45), Qt::UTC)
                             << u"2024-03-05T09:07:03.045Z"_s << u"2024-03-05T09:07:03Z"_s;
        // Paris is at UTC+2 in July, so half past midnight on 1 July is written as 22:30 on 30
        // June.
        QTest::newRow("zoned instant is written in utc")
            << QDateTime(QDate(2024, 7, 1), QTime(0, 30), zone("Europe/Paris")) << u"2024-06-30T22:30:00.000Z"_s
            << u"2024-06-30T22:30:00Z"_s;
        QTest::newRow("offset instant") << QDateTime(QDate(2024, 1, 1), QTime(1, 0), Qt::OffsetFromUTC, -3600)
                                        << u"2024-01-01T02:00:00.000Z"_s << u"2024-01-01T02:00:00Z"_s;
        // This is -1 ms from the epoch. The plain form must go back to the start of that second,
        // 23:59:59; dividing toward zero would give midnight of 1970.
        QTest::newRow("before 1970") << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)
                                     << u"1969-12-31T23:59:59.999Z"_s << u"1969-12-31T23:59:59Z"_s;
        // The year is padded to four digits, which the readers above require.
        QTest::newRow("small year") << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5), Qt::UTC)
                                    << u"0999-01-02T03:04:05.000Z"_s << u"0999-01-02T03:04:05Z"_s;
        // An invalid instant is written as an empty string.
        QTest::newRow("invalid") << QDateTime() << QString() << QString();
    }
    void writesUtcWithTheLetterZ()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QString, fractional);
        QFETCH(QString, plain);
        QCOMPARE(formatISOFractional(instant), fractional);
        QCOMPARE(formatISOPlain(instant), plain);
        if (instant.isValid()) {
            QCOMPARE(parseISODate(fractional), instant);
            // The plain form has lost the milliseconds, so the instant read back equals the
            // original less its milliseconds.
            QCOMPARE(parseISODate(plain), instant.addMSecs(-instant.time().msec()));
        }
    }

    void cacheKeepsOnlySuccesses()
    {
        QVERIFY(!parseISODate(std::nullopt));
        QCOMPARE(IsoDateCache::size(), 0);
        QVERIFY(!parseISODate(u"not a date"_s));
        // The same bad text is tried twice, to show that a repeat is refused again and still adds
        // nothing.
        QVERIFY(!parseISODate(u"not a date"_s));
        QCOMPARE(IsoDateCache::size(), 0);

        const auto first = parseISODate(u"2024-03-05T09:00:00Z"_s);
        const auto again = parseISODate(u"2024-03-05T09:00:00Z"_s);
        QCOMPARE(first, again);
        // The second reading was served from the entry of the first, so the count stays at one.
        QCOMPARE(IsoDateCache::size(), 1);
        // The key is the exact text: another spelling of the same instant is its own entry.
        QVERIFY(parseISODate(u"2024-03-05T09:00:00.000Z"_s));
        QCOMPARE(IsoDateCache::size(), 2);
    }

    void cacheEmptiesWhenPastItsLimit()
    {
        // The loop includes the limit, so it adds 65,537 texts. The last insertion finds exactly
        // 65,536 entries, which is not yet past the limit.
        for (int i = 0; i <= cacheLimit; ++i)
            QVERIFY(parseISODate(distinctStamp(i)));
        QCOMPARE(IsoDateCache::size(), cacheLimit + 1);
        // A text already there is served without an insertion, so it does not empty the cache.
        QVERIFY(parseISODate(distinctStamp(42)));
        QCOMPARE(IsoDateCache::size(), cacheLimit + 1);
        // This text is new and finds 65,537 entries, past the limit, so the cache is emptied
        // before it goes in. It is then the only entry.
        QCOMPARE(parseISODate(distinctStamp(cacheLimit + 1)), utc(u"2020-01-01T00:00:00Z"_s).addSecs(cacheLimit + 1));
        QCOMPARE(IsoDateCache::size(), 1);
    }

    void readsFromManyThreadsAtOnce()
    {
        // Overlapping texts across threads, more than the limit in all, so that lookups,
        // insertions and emptying race each other.
        constexpr int threads = 8;
        // Eight threads with 30,000 readings each make 240,000 readings in all.
        constexpr int perThread = 30000;
        std::atomic<int> wrong = 0;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // The thread number is captured by value because the loop goes on changing it. The
            // counter is shared by reference and outlives the threads, which are joined below.
            workers.emplace_back([t, &wrong] {
                const QDateTime start = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
                for (int i = 0; i < perThread; ++i) {
                    // The modulus is 74,536, a multiple of 7, so a thread goes round 10,648 texts
                    // and meets each of them two or three times. As 911 leaves 1 when divided by
                    // 7, the first seven threads take different texts, and the eighth takes the
                    // same ones as the first. Together they cover all 74,536 texts, more than the
                    // limit.
                    const int index = (i * 7 + t * 911) % (cacheLimit + 9000);
                    const auto instant = parseISODate(formatISOPlain(start.addSecs(index)));
                    // Errors are counted in an atomic because the QTest macros return from the
                    // function they are in, which here would only end the worker's lambda.
                    if (!instant || *instant != start.addSecs(index))
                        ++wrong;
                }
            });
        }
        // Every thread has to be finished before the counter is read and before it goes out of
        // scope.
        for (auto& worker : workers)
            worker.join();
        QCOMPARE(wrong.load(), 0);
        // The size depends on how the threads interleave, so only the upper bound is checked: the
        // limit plus the one entry that goes past it.
        QVERIFY(IsoDateCache::size() <= cacheLimit + 1);
    }

    void parseDayReadsThreeIntegers_data()
    {
        // parseDay splits at the hyphens, drops the pieces that are no integers and needs exactly
        // three to remain. The rows show what that accepts and what it refuses.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("expectedDay"); // empty: absent

        QTest::newRow("plain day") << std::optional(u"2024-03-05"_s) << u"2024-03-05"_s;
        QTest::newRow("one-digit month and day") << std::optional(u"2024-3-5"_s) << u"2024-03-05"_s;
        // Doubled hyphens give empty pieces, which are skipped, so 2024, 03 and 05 are left.
        QTest::newRow("doubled hyphens") << std::optional(u"2024--03--05"_s) << u"2024-03-05"_s;
        QTest::newRow("leading and trailing hyphens") << std::optional(u"-2024-03-05-"_s) << u"2024-03-05"_s;
        QTest::newRow("plus sign") << std::optional(u"2024-+03-05"_s) << u"2024-03-05"_s;
        // The x is dropped and three numbers remain, so the day is still read.
        QTest::newRow("a word among the numbers") << std::optional(u"2024-x-03-05"_s) << u"2024-03-05"_s;
        // Months and days out of range are carried over: month 13 of 2024 is January 2025.
        QTest::newRow("month 13 rolls into next year") << std::optional(u"2024-13-01"_s) << u"2025-01-01"_s;
        QTest::newRow("April 31 rolls into May") << std::optional(u"2024-04-31"_s) << u"2024-05-01"_s;
        QTest::newRow("February 30 of a leap year") << std::optional(u"2024-02-30"_s) << u"2024-03-01"_s;
        // Counting goes backwards as well: day 0 of March is the last day of February, the 29th in
        // 2024.
        QTest::newRow("day 0 is the day before") << std::optional(u"2024-03-00"_s) << u"2024-02-29"_s;
        QTest::newRow("month 0 is December before") << std::optional(u"2024-00-10"_s) << u"2023-12-10"_s;

        QTest::newRow("absent") << std::optional<QString>() << QString();
        QTest::newRow("empty") << std::optional(QString()) << QString();
        // The last piece is "05T10:00:00Z", which is no integer, so only two numbers are left and
        // the text is refused.
        QTest::newRow("with a time") << std::optional(u"2024-03-05T10:00:00Z"_s) << QString();
        QTest::newRow("two pieces") << std::optional(u"2024-03"_s) << QString();
        QTest::newRow("four pieces") << std::optional(u"2024-03-05-06"_s) << QString();
        // The space makes " 03" no integer, leaving two pieces.
        QTest::newRow("spaces are not digits") << std::optional(u"2024- 03-05"_s) << QString();
        QTest::newRow("slashes") << std::optional(u"2024/03/05"_s) << QString();
        // The first piece is one more than the largest signed 64-bit number, so it is skipped and
        // two are left. The row below is the largest one: it is read, but no date can be formed
        // from it.
        QTest::newRow("piece beyond 64 bits is skipped") << std::optional(u"9223372036854775808-03-05"_s) << QString();
        QTest::newRow("year too far to form") << std::optional(u"9223372036854775807-03-05"_s) << QString();
    }
    void parseDayReadsThreeIntegers()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, expectedDay);
        // The pin covers the parsing and the conversion back to local time, so both use the same
        // zone.
        const Environment::Pin pin(utc(u"2024-03-05T08:00:00Z"_s), zone("Europe/Paris"));
        const auto noon = parseDay(text);
        if (expectedDay.isEmpty()) {
            QVERIFY(!noon);
            return;
        }
        QVERIFY(noon);
        const QDateTime local = Environment::toLocal(*noon);
        QCOMPARE(local.date(), QDate::fromString(expectedDay, Qt::ISODate));
        // The time is noon, which leaves half a day on both sides before the calendar day could
        // change.
        QCOMPARE(local.time(), QTime(12, 0));
        QCOMPARE(dayKey(*noon), expectedDay);
    }

    void parseDayIsNoonInTheUsersZone_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("instant");
        QTest::newRow("Paris, winter") << "Europe/Paris"_ba << u"2024-01-15"_s << u"2024-01-15T11:00:00Z"_s;
        QTest::newRow("Paris, summer") << "Europe/Paris"_ba << u"2024-07-15"_s << u"2024-07-15T10:00:00Z"_s;
        // The clocks go forward during the night, so noon is already at UTC+2, which is 10:00 UTC.
        // Adding 12 hours to local midnight would give 13:00 instead.
        QTest::newRow("Paris, day clocks go forward")
            << "Europe/Paris"_ba << u"2024-03-31"_s << u"2024-03-31T10:00:00Z"_s;
        QTest::newRow("New York") << "America/New_York"_ba << u"2024-01-15"_s << u"2024-01-15T17:00:00Z"_s;
        // Auckland is at UTC+13 in January, so its noon falls on the day before in UTC.
        QTest::newRow("Auckland") << "Pacific/Auckland"_ba << u"2024-01-15"_s << u"2024-01-14T23:00:00Z"_s;
    }
    void parseDayIsNoonInTheUsersZone()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(QString, day);
        QFETCH(QString, instant);
        const Environment::Pin pin(utc(u"2024-03-05T08:00:00Z"_s), QTimeZone(zoneId));
        QCOMPARE(parseDay(day), utc(instant));
    }

    void dayKeyIsTheLocalDay_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("key");
        // 23:30 UTC is 00:30 the next day in Paris; in New York, in the next row, it is still
        // 18:30 on the 5th.
        QTest::newRow("Paris, before midnight UTC")
            << "Europe/Paris"_ba << u"2024-03-05T23:30:00Z"_s << u"2024-03-06"_s;
        QTest::newRow("New York, same instant")
            << "America/New_York"_ba << u"2024-03-05T23:30:00Z"_s << u"2024-03-05"_s;
        // With an offset of 5:45, 18:15 UTC is exactly midnight in Kathmandu. The row after it is
        // one second earlier and still belongs to the old day.
        QTest::newRow("Kathmandu, quarter-hour offset")
            << "Asia/Kathmandu"_ba << u"2024-03-05T18:15:00Z"_s << u"2024-03-06"_s;
        QTest::newRow("Kathmandu, just before") << "Asia/Kathmandu"_ba << u"2024-03-05T18:14:59Z"_s << u"2024-03-05"_s;
        QTest::newRow("small year is padded") << "UTC"_ba << u"0999-01-02T03:04:05Z"_s << u"0999-01-02"_s;
    }
    void dayKeyIsTheLocalDay()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(QString, instant);
        QFETCH(QString, key);
        const Environment::Pin pin(utc(u"2024-03-05T08:00:00Z"_s), QTimeZone(zoneId));
        // The result is dereferenced without a check, so each row needs an instant that
        // parseISODate accepts.
        QCOMPARE(dayKey(*parseISODate(instant)), key);
    }

    void relativeDayLabel_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("instant");
        QTest::addColumn<bool>("shortForm");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("label");

        // Tuesday 5 March 2024, 10:00 in Paris.
        const QString now = u"2024-03-05T09:00:00Z"_s;
        // 22:59 UTC is 23:59 in Paris, the last minute of today; one minute later the label must
        // say tomorrow.
        QTest::newRow("today") << now << u"2024-03-05T22:59:00Z"_s << true << u"en_US"_s << u"Today"_s;
        QTest::newRow("tomorrow, just after midnight")
            << now << u"2024-03-05T23:00:00Z"_s << true << u"en_US"_s << u"Tomorrow"_s;
        QTest::newRow("yesterday") << now << u"2024-03-04T08:00:00Z"_s << false << u"en_US"_s << u"Yesterday"_s;
        QTest::newRow("two days ahead, short") << now << u"2024-03-07T09:00:00Z"_s << true << u"en_US"_s << u"Thu"_s;
        QTest::newRow("two days ahead, full")
            << now << u"2024-03-07T09:00:00Z"_s << false << u"en_US"_s << u"Thursday"_s;
        QTest::newRow("six days ahead") << now << u"2024-03-11T09:00:00Z"_s << false << u"en_US"_s << u"Monday"_s;
        // Seven days ahead is a Tuesday again, like today, so the weekday would be ambiguous and
        // the date is shown instead.
        QTest::newRow("seven days ahead") << now << u"2024-03-12T09:00:00Z"_s << true << u"en_US"_s << u"Mar 12"_s;
        // Weekday names are used for coming days only: two days back already gives a date.
        QTest::newRow("two days ago") << now << u"2024-03-03T09:00:00Z"_s << true << u"en_US"_s << u"Mar 3"_s;
        QTest::newRow("next year has no year") << now << u"2025-01-20T09:00:00Z"_s << true << u"en_US"_s << u"Jan 20"_s;
        QTest::newRow("French weekday") << now << u"2024-03-07T09:00:00Z"_s << false << u"fr_FR"_s << u"jeudi"_s;
        QTest::newRow("French day and month") << now << u"2024-03-12T09:00:00Z"_s << true << u"fr_FR"_s << u"12 mars"_s;
        QTest::newRow("German day and month")
            << now << u"2024-03-12T09:00:00Z"_s << true << u"de_DE"_s << u"12. März"_s;
        QTest::newRow("Spanish drops the joining word")
            << now << u"2024-03-12T09:00:00Z"_s << true << u"es_ES"_s << u"12 mar"_s;
        QTest::newRow("Japanese keeps its markers")
            << now << u"2024-03-12T09:00:00Z"_s << true << u"ja_JP"_s << u"3月12日"_s;
        QTest::newRow("Hungarian month first")
            << now << u"2024-03-12T09:00:00Z"_s << true << u"hu_HU"_s << u"márc. 12."_s;
        // 23:30 in Paris: the next local day starts in half an hour.
        QTest::newRow("late evening, next local day")
            << u"2024-03-05T22:30:00Z"_s << u"2024-03-05T23:10:00Z"_s << true << u"en_US"_s << u"Tomorrow"_s;
        QTest::newRow("late evening, six days means the weekday")
            << u"2024-03-05T22:30:00Z"_s << u"2024-03-11T22:59:00Z"_s << true << u"en_US"_s << u"Mon"_s;
    }
    void relativeDayLabel()
    {
        QFETCH(QString, now);
        QFETCH(QString, instant);
        QFETCH(bool, shortForm);
        QFETCH(QString, localeName);
        QFETCH(QString, label);
        const Environment::Pin pin(utc(now), zone("Europe/Paris"), locale(localeName));
        // The leading :: is needed because this test slot has the same name as the free function
        // and would hide it.
        QCOMPARE(::relativeDayLabel(utc(instant), shortForm), label);
    }

    void relativeDayLabelAcrossTheClockChange()
    {
        // Sunday 31 March 2024 has 23 hours in Paris; days are still counted as calendar days.
        const Environment::Pin pin(utc(u"2024-03-30T23:30:00Z"_s), zone("Europe/Paris"));
        QCOMPARE(::relativeDayLabel(utc(u"2024-03-31T21:59:00Z"_s), true), u"Today"_s);
        // At 00:30 local time, the next midnight is 22.5 hours away and already belongs to
        // tomorrow.
        QCOMPARE(::relativeDayLabel(utc(u"2024-03-31T22:00:00Z"_s), true), u"Tomorrow"_s);
        QCOMPARE(::relativeDayLabel(utc(u"2024-04-06T21:59:00Z"_s), true), u"Sat"_s);
        // Less than seven times 24 hours have passed, yet this is the seventh calendar day and
        // gets a date. Dividing the elapsed time by 24 hours would give six and a weekday.
        QCOMPARE(::relativeDayLabel(utc(u"2024-04-06T22:00:00Z"_s), true), u"Apr 7"_s);
    }

    void nextReminderSlot_data()
    {
        // The rows follow three cases: before nine the slot is nine o'clock, later it is the next
        // whole hour, and when that hour falls on tomorrow it is half an hour from now.
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("slot");

        // Paris is UTC+1 in March.
        QTest::newRow("before nine") << "Europe/Paris"_ba << u"2024-03-05T07:59:00Z"_s << u"2024-03-05T08:00:00Z"_s;
        QTest::newRow("a millisecond before nine")
            << "Europe/Paris"_ba << u"2024-03-05T07:59:59.999Z"_s << u"2024-03-05T08:00:00Z"_s;
        QTest::newRow("just after midnight")
            << "Europe/Paris"_ba << u"2024-03-04T23:05:00Z"_s << u"2024-03-05T08:00:00Z"_s;
        // At exactly nine the slot has to move on to ten, as a reminder is set for a later time
        // and not for now.
        QTest::newRow("exactly nine") << "Europe/Paris"_ba << u"2024-03-05T08:00:00Z"_s << u"2024-03-05T09:00:00Z"_s;
        QTest::newRow("afternoon") << "Europe/Paris"_ba << u"2024-03-05T13:20:10Z"_s << u"2024-03-05T14:00:00Z"_s;
        QTest::newRow("22:30") << "Europe/Paris"_ba << u"2024-03-05T21:30:00Z"_s << u"2024-03-05T22:00:00Z"_s;
        QTest::newRow("23:10, next hour is tomorrow")
            << "Europe/Paris"_ba << u"2024-03-05T22:10:00Z"_s << u"2024-03-05T22:40:00Z"_s;
        // At 23:00 the next whole hour is midnight, which is already tomorrow, so the slot is
        // 23:30.
        QTest::newRow("exactly 23:00") << "Europe/Paris"_ba << u"2024-03-05T22:00:00Z"_s << u"2024-03-05T22:30:00Z"_s;
        // Local whole hours fall at a quarter past in UTC here.
        QTest::newRow("Kathmandu afternoon")
            << "Asia/Kathmandu"_ba << u"2024-03-05T08:00:00Z"_s << u"2024-03-05T08:15:00Z"_s;
        // 22:45 local time goes to 23:00, which is still today. Half an hour from now would give
        // 23:15, so this row keeps the two rules apart.
        QTest::newRow("Kolkata 22:45") << "Asia/Kolkata"_ba << u"2024-03-05T17:15:00Z"_s << u"2024-03-05T17:30:00Z"_s;
        // New York is at UTC-4 in July: it is 07:00 there, and nine o'clock is 13:00 UTC.
        QTest::newRow("New York, summer morning")
            << "America/New_York"_ba << u"2024-07-01T11:00:00Z"_s << u"2024-07-01T13:00:00Z"_s;
    }
    void nextReminderSlot()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(QString, now);
        QFETCH(QString, slot);
        const Environment::Pin pin(utc(now), QTimeZone(zoneId));
        // Qualified for the same reason as the label function: the slot's own name would hide it.
        QCOMPARE(::nextReminderSlot(), utc(slot));
    }

    void wallTimesAcrossClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("instant");

        QTest::newRow("Paris, ordinary") << "Europe/Paris"_ba << QDate(2024, 3, 5) << QTime(9, 0)
                                         << u"2024-03-05T08:00:00Z"_s;
        // 02:30 does not exist on this day. The answer is the first instant after the gap, 03:00
        // local time, and not 02:30 moved on by an hour, which would be 03:30.
        QTest::newRow("Paris, skipped 02:30 is 03:00")
            << "Europe/Paris"_ba << QDate(2024, 3, 31) << QTime(2, 30) << u"2024-03-31T01:00:00Z"_s;
        QTest::newRow("Paris, skipped 02:00 is 03:00")
            << "Europe/Paris"_ba << QDate(2024, 3, 31) << QTime(2, 0) << u"2024-03-31T01:00:00Z"_s;
        QTest::newRow("Paris, 03:00 after the gap")
            << "Europe/Paris"_ba << QDate(2024, 3, 31) << QTime(3, 0) << u"2024-03-31T01:00:00Z"_s;
        // 02:30 happens twice, at 00:30 UTC and again at 01:30 UTC. The earlier one is taken.
        QTest::newRow("Paris, repeated 02:30 is the first")
            << "Europe/Paris"_ba << QDate(2024, 10, 27) << QTime(2, 30) << u"2024-10-27T00:30:00Z"_s;
        QTest::newRow("Paris, 03:00 after the repeat")
            << "Europe/Paris"_ba << QDate(2024, 10, 27) << QTime(3, 0) << u"2024-10-27T02:00:00Z"_s;
        QTest::newRow("New York, skipped 02:30")
            << "America/New_York"_ba << QDate(2024, 3, 10) << QTime(2, 30) << u"2024-03-10T07:00:00Z"_s;
        // The first 01:30 is still on summer time, UTC-4, so it is 05:30 UTC; the second would be
        // 06:30.
        QTest::newRow("New York, repeated 01:30 is the first")
            << "America/New_York"_ba << QDate(2024, 11, 3) << QTime(1, 30) << u"2024-11-03T05:30:00Z"_s;
        // Clocks there went from midnight straight to 01:00: the day starts at 01:00.
        QTest::newRow("Santiago, skipped midnight")
            << "America/Santiago"_ba << QDate(2024, 9, 8) << QTime(0, 0) << u"2024-09-08T04:00:00Z"_s;
        QTest::newRow("fixed zone") << "UTC"_ba << QDate(2024, 3, 31) << QTime(2, 30) << u"2024-03-31T02:30:00Z"_s;
    }
    void wallTimesAcrossClockChanges()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, instant);
        // The zone is passed in, so no pin is needed here.
        QCOMPARE(WallTime::toInstant(date, time, QTimeZone(zoneId)), utc(instant));
    }

    void nextWholeHourAcrossClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("next");

        // From 01:30 the next hour would be 02:00, but the clock jumps over it, so 03:00 comes
        // next, half an hour later.
        QTest::newRow("Paris, 01:30 before the gap: 03:00")
            << "Europe/Paris"_ba << u"2024-03-31T00:30:00Z"_s << u"2024-03-31T01:00:00Z"_s;
        // The next whole hour is the second 02:00 on the clock, so the local time seems to go back
        // while the instant goes forward.
        QTest::newRow("Paris, first 02:30: the repeated 02:00 comes next")
            << "Europe/Paris"_ba << u"2024-10-27T00:30:00Z"_s << u"2024-10-27T01:00:00Z"_s;
        QTest::newRow("Paris, second 02:30: 03:00")
            << "Europe/Paris"_ba << u"2024-10-27T01:30:00Z"_s << u"2024-10-27T02:00:00Z"_s;
        // Lord Howe moves its clocks by half an hour, from 02:00 to 02:30: the change itself is not
        // a whole hour, 03:00 is.
        QTest::newRow("Lord Howe, half-hour change")
            << "Australia/Lord_Howe"_ba << u"2024-10-05T15:15:00Z"_s << u"2024-10-05T16:00:00Z"_s;
        // The result is strictly later than the input, so an exact hour gives the one after it.
        QTest::newRow("exact hour moves on")
            << "Europe/Paris"_ba << u"2024-03-05T08:00:00Z"_s << u"2024-03-05T09:00:00Z"_s;
    }
    void nextWholeHourAcrossClockChanges()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(QString, from);
        QFETCH(QString, next);
        QCOMPARE(WallTime::nextWholeHour(utc(from), QTimeZone(zoneId)), utc(next));
    }
};

QTEST_GUILESS_MAIN(IsoDatesTest)
#include "isodatestest.moc"
