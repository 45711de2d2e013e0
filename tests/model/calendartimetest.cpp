/*
 * Checks how calendar text becomes an instant, both for timestamps that carry a zone and for local
 * times that take the user's. A table gives zone, text and expected UTC instant; the test pins
 * clock and zone, parses the text and compares the result in UTC. The zone is shared state held by
 * Environment, so it must be set before a text is parsed. A second test changes it between two
 * reads of the same text to show that no earlier zone is kept.
 */
#include "model/calendartime.h"

#include "model/environment.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

class CalendarTimeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Expected instants are UTC; an empty expectation means the text is not a calendar time.
    void calendarTimes_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("timestamp in UTC")
            << QByteArray("Europe/Paris") << u"2024-03-05T09:00:00Z"_s << u"2024-03-05T09:00:00.000Z"_s;
        QTest::newRow("timestamp with a fraction")
            << QByteArray("Europe/Paris") << u"2024-03-05T09:00:00.250Z"_s << u"2024-03-05T09:00:00.250Z"_s;
        // 09:00 at five and a half hours ahead of UTC is 03:30 UTC; the pinned Paris zone plays no
        // part.
        QTest::newRow("timestamp with an offset keeps it")
            << QByteArray("Europe/Paris") << u"2024-03-05T09:00:00+05:30"_s << u"2024-03-05T03:30:00.000Z"_s;
        // Paris is one hour ahead of UTC in March and two in July, so the same 09:00 gives 08:00
        // here and 07:00 in the next row.
        QTest::newRow("local, winter") << QByteArray("Europe/Paris") << u"2024-03-05T09:00:00"_s
                                       << u"2024-03-05T08:00:00.000Z"_s;
        QTest::newRow("local, summer") << QByteArray("Europe/Paris") << u"2024-07-05T09:00:00"_s
                                       << u"2024-07-05T07:00:00.000Z"_s;
        QTest::newRow("local, other zone")
            << QByteArray("America/New_York") << u"2024-07-05T09:00:00"_s << u"2024-07-05T13:00:00.000Z"_s;
        QTest::newRow("local, last second before the spring change")
            << QByteArray("Europe/Paris") << u"2024-03-31T01:59:59"_s << u"2024-03-31T00:59:59.000Z"_s;
        // The clock jumps from 02:00 to 03:00, so 02:30 does not exist. It is read with the offset
        // before the change, one hour, giving 01:30 UTC, which Paris clocks show as 03:30.
        QTest::newRow("local, skipped by the spring change")
            << QByteArray("Europe/Paris") << u"2024-03-31T02:30:00"_s << u"2024-03-31T01:30:00.000Z"_s;
        QTest::newRow("local, first hour after the spring change")
            << QByteArray("Europe/Paris") << u"2024-03-31T03:00:00"_s << u"2024-03-31T01:00:00.000Z"_s;
        QTest::newRow("local, skipped, other zone")
            << QByteArray("America/New_York") << u"2024-03-10T02:30:00"_s << u"2024-03-10T07:30:00.000Z"_s;
        // Sydney's offset before its change is ten hours, so the instant falls on the previous UTC
        // day.
        QTest::newRow("local, skipped, southern spring")
            << QByteArray("Australia/Sydney") << u"2024-10-06T02:30:00"_s << u"2024-10-05T16:30:00.000Z"_s;
        // 02:30 happens twice, at 00:30 UTC in summer time and at 01:30 UTC in winter time. The
        // later one is expected.
        QTest::newRow("local, repeated by the autumn change")
            << QByteArray("Europe/Paris") << u"2024-10-27T02:30:00"_s << u"2024-10-27T01:30:00.000Z"_s;
        QTest::newRow("local, before the autumn change")
            << QByteArray("Europe/Paris") << u"2024-10-27T01:59:59"_s << u"2024-10-26T23:59:59.000Z"_s;
        // The same choice in New York: the second 01:30, five hours behind UTC, and not the first
        // at 05:30 UTC.
        QTest::newRow("local, repeated, other zone")
            << QByteArray("America/New_York") << u"2024-11-03T01:30:00"_s << u"2024-11-03T06:30:00.000Z"_s;
        QTest::newRow("local, quarter-hour zone")
            << QByteArray("Asia/Kathmandu") << u"2024-01-01T00:00:00"_s << u"2023-12-31T18:15:00.000Z"_s;
        QTest::newRow("local, leap day") << QByteArray("UTC") << u"2024-02-29T23:59:59"_s
                                         << u"2024-02-29T23:59:59.000Z"_s;

        // From here on the text must be refused. The format is exact: a date, a capital T and a
        // time with seconds, without trimming or repair.
        QTest::newRow("a day alone") << QByteArray("Europe/Paris") << u"2024-03-05"_s << QString();
        QTest::newRow("no seconds") << QByteArray("Europe/Paris") << u"2024-03-05T09:00"_s << QString();
        QTest::newRow("one-digit month") << QByteArray("Europe/Paris") << u"2024-3-05T09:00:00"_s << QString();
        QTest::newRow("space for T") << QByteArray("Europe/Paris") << u"2024-03-05 09:00:00"_s << QString();
        QTest::newRow("lower-case t") << QByteArray("Europe/Paris") << u"2024-03-05t09:00:00"_s << QString();
        // A fraction is accepted only together with a zone, as in the second row of the table.
        QTest::newRow("fraction without zone") << QByteArray("Europe/Paris") << u"2024-03-05T09:00:00.5"_s << QString();
        QTest::newRow("trailing text") << QByteArray("Europe/Paris") << u"2024-03-05T09:00:00 "_s << QString();
        QTest::newRow("30 February") << QByteArray("Europe/Paris") << u"2024-02-30T10:00:00"_s << QString();
        QTest::newRow("29 February of a common year")
            << QByteArray("Europe/Paris") << u"2023-02-29T10:00:00"_s << QString();
        // Out-of-range fields are refused, not carried over into the next day or, below, the next
        // minute.
        QTest::newRow("hour 24") << QByteArray("Europe/Paris") << u"2024-03-05T24:00:00"_s << QString();
        QTest::newRow("second 60") << QByteArray("Europe/Paris") << u"2024-03-05T09:00:60"_s << QString();
        // "-9" fills the two places of the hour, so checking the length alone would let it
        // through.
        QTest::newRow("sign in a field") << QByteArray("Europe/Paris") << u"2024-03-05T-9:00:00"_s << QString();
        QTest::newRow("non-ASCII digits") << QByteArray("Europe/Paris") << u"٢٠٢٤-03-05T09:00:00"_s << QString();
        QTest::newRow("empty") << QByteArray("Europe/Paris") << QString() << QString();
    }
    void calendarTimes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(QString, expected);

        const QTimeZone timeZone(zone);
        // A zone missing from the system's data fails here, instead of showing up as a wrong
        // instant below.
        QVERIFY(timeZone.isValid());
        // The pinned date is in June, yet the winter rows expect winter offsets: the offset must
        // come from the date in the text, not from the current one.
        Environment::Pin pin(QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC), timeZone);

        const std::optional<QDateTime> read = parseCalendarTime(text);
        if (expected.isEmpty()) {
            // When the row passes there is no value to print, hence the check before read is used
            // in the message.
            QVERIFY2(!read, qPrintable(read ? read->toString(Qt::ISODateWithMs) : QString()));
            return;
        }
        QVERIFY(read);
        QVERIFY(read->isValid());
        // Converting to UTC first makes results of different zones comparable as text; this format
        // always writes milliseconds, so whole seconds are expected as ".000Z".
        QCOMPARE(read->toUTC().toString(Qt::ISODateWithMs), expected);
    }

    // Local times follow the user's zone as it is at each read, not as it was at the first.
    void localTimesFollowTheCurrentZone()
    {
        Environment::Pin pin(QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC), QTimeZone("Europe/Paris"));
        const QString text = u"2024-03-05T09:00:00"_s;
        QCOMPARE(parseCalendarTime(text), QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC));
        // Changes the zone while the pin is still in force. Tokyo is nine hours ahead of UTC, so
        // the same 09:00 now means midnight UTC.
        Environment::setTimeZoneOverride(QTimeZone("Asia/Tokyo"));
        QCOMPARE(parseCalendarTime(text), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));
        QCOMPARE(parseLocalDateTime(text), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));
        // A timestamp carries its own zone and does not move.
        QCOMPARE(parseCalendarTime(u"2024-03-05T09:00:00Z"_s), QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
        // The local reader takes only text without a zone, so it refuses the timestamp that
        // parseCalendarTime() has just accepted.
        QVERIFY(!parseLocalDateTime(u"2024-03-05T09:00:00Z"_s));
    }
};

QTEST_GUILESS_MAIN(CalendarTimeTest)
#include "calendartimetest.moc"
