/*
 * Checks the calendar's date arithmetic and its filters with plain values, without a server or a
 * store. Most tests are tables: a `_data` slot fills the rows and the slot of the same name runs
 * once for each. Instants are written in UTC while days are meant in a named zone, so the expected
 * texts show the zone's offset, and how it changes when the clocks do. The zone and the locale are
 * passed in as arguments, which keeps the results apart from the settings of the machine. The last
 * test covers the texts the calendar shows for days, hours and times.
 */
#include "planning/core/calendarday.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "model/timeformat.h"
#include "planning/calendarcontroller.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The text should end in "Z" or carry an offset: Qt::ISODate reads one without as local time, and
// the expected instant would then depend on the machine.
QDateTime utc(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

QTimeZone zone(const char* name)
{
    return QTimeZone(QByteArray(name));
}

// The times stay text, as an event carries them, so that rows can also pass forms that do not
// parse.
CalendarEvent timedEvent(const QString& start, const QString& end)
{
    CalendarEvent result;
    result.id = u"e"_s;
    result.start = start;
    result.end = end;
    return result;
}

} // namespace

// The week the calendar asks for, the days it shows, and which events and tasks belong to a day.
class CalendarDayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // From the first moment of the locale's week to the same moment seven calendar days later,
    // whatever the clocks do in between.
    void weekRange_data()
    {
        QTest::addColumn<QByteArray>("zoneName");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");

        const QLocale france(QLocale::French, QLocale::France);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // Friday 14 March lies in the week of Monday the 10th. Midnight in Paris is UTC+1 in
        // winter, hence 23:00Z on the 9th.
        QTest::newRow("Paris, ordinary week") << "Europe/Paris"_ba << france << QDate(2025, 3, 14)
                                              << u"2025-03-09T23:00:00Z"_s << u"2025-03-16T23:00:00Z"_s;
        // Monday 24 March starts at UTC+1 (23:00Z), Monday the 31st at UTC+2 (22:00Z). Adding a
        // fixed 168 hours to the start would end the week an hour too late.
        QTest::newRow("Paris, spring forward: 167 hours") << "Europe/Paris"_ba << france << QDate(2025, 3, 27)
                                                          << u"2025-03-23T23:00:00Z"_s << u"2025-03-30T22:00:00Z"_s;
        // The reverse case: the week starts at UTC+2 and ends at UTC+1, so a fixed 168 hours would
        // lose the last hour of Sunday the 26th.
        QTest::newRow("Paris, fall back: 169 hours") << "Europe/Paris"_ba << france << QDate(2025, 10, 22)
                                                     << u"2025-10-19T22:00:00Z"_s << u"2025-10-26T23:00:00Z"_s;
        QTest::newRow("Paris, the change day itself ends the Monday week")
            << "Europe/Paris"_ba << france << QDate(2025, 3, 30) << u"2025-03-23T23:00:00Z"_s
            << u"2025-03-30T22:00:00Z"_s;
        // The week runs from Sunday the 23rd to Sunday the 30th at midnight. The clocks change
        // later that night, so both ends are still at UTC+1 and the week has 168 hours.
        QTest::newRow("Paris, Sunday-first locale: the change falls inside the next week")
            << "Europe/Paris"_ba << us << QDate(2025, 3, 27) << u"2025-03-22T23:00:00Z"_s << u"2025-03-29T23:00:00Z"_s;
        // Midnight on Sunday 9 March is still at UTC-5, as the clocks change two hours later; a
        // week on it is UTC-4.
        QTest::newRow("New York, spring forward on the first day: 167 hours")
            << "America/New_York"_ba << us << QDate(2025, 3, 12) << u"2025-03-09T05:00:00Z"_s
            << u"2025-03-16T04:00:00Z"_s;
        // Saturday the 8th is the last day of its week, whose end is the same instant as the start
        // in the row above.
        QTest::newRow("New York, the week before the change: 168 hours")
            << "America/New_York"_ba << us << QDate(2025, 3, 8) << u"2025-03-02T05:00:00Z"_s
            << u"2025-03-09T05:00:00Z"_s;
        QTest::newRow("New York, fall back: 169 hours") << "America/New_York"_ba << us << QDate(2025, 11, 5)
                                                        << u"2025-11-02T04:00:00Z"_s << u"2025-11-09T05:00:00Z"_s;
        // The same day as in the row above, but the week starts on Monday the 3rd, after the
        // change, so both ends are at UTC-5.
        QTest::newRow("New York, Monday-first locale") << "America/New_York"_ba << france << QDate(2025, 11, 5)
                                                       << u"2025-11-03T05:00:00Z"_s << u"2025-11-10T05:00:00Z"_s;
        // On 8 September 2024 the clocks go from 00:00 to 01:00, so the day's first moment is
        // 01:00 at UTC-3, which is 04:00Z. The week's end is an ordinary midnight, 03:00Z.
        QTest::newRow("Santiago, midnight skipped: the week starts at 01:00")
            << "America/Santiago"_ba << us << QDate(2024, 9, 10) << u"2024-09-08T04:00:00Z"_s
            << u"2024-09-15T03:00:00Z"_s;
    }

    void weekRange()
    {
        QFETCH(QByteArray, zoneName);
        QFETCH(QLocale, locale);
        QFETCH(QDate, day);
        QFETCH(QString, from);
        QFETCH(QString, to);

        // The locale contributes nothing but its first day of the week.
        const CalendarDay::WeekRange range = CalendarDay::weekRange(day, locale.firstDayOfWeek(), QTimeZone(zoneName));
        QCOMPARE(range.from, utc(from));
        QCOMPARE(range.to, utc(to));
        // What the request carries: UTC with "Z" and no fraction.
        QCOMPARE(formatISOPlain(range.from), from);
    }

    void weekDaysFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("first");

        QTest::newRow("Sunday first") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2025, 3, 9);
        QTest::newRow("Monday first") << QLocale(QLocale::French, QLocale::France) << QDate(2025, 3, 10);
        QTest::newRow("Saturday first") << QLocale(QLocale::Arabic, QLocale::Egypt) << QDate(2025, 3, 8);
    }

    void weekDaysFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, first);

        // Any day of the week must give the same seven days, so the first, one further in and the
        // last are tried. With Saturday first the week is the 8th to the 14th, and 14 March is
        // itself the last day.
        for (const QDate& shown : {first, QDate(2025, 3, 14), first.addDays(6)}) {
            const QList<QDate> days = CalendarDay::weekDays(shown, locale.firstDayOfWeek());
            QCOMPARE(days.size(), 7);
            QCOMPARE(days.first(), first);
            QCOMPARE(days.last(), first.addDays(6));
        }
    }

    // Strict overlap: an event ending at the day's first moment is not on it, one starting at the
    // next day's first moment neither.
    void overlap_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("onDay");

        // In Paris this Friday runs from 23:00Z on the 13th to 23:00Z on the 14th; the rows below
        // are placed around those two instants.
        const QDate friday(2025, 3, 14);
        QTest::newRow("inside") << u"2025-03-14T09:00:00Z"_s << u"2025-03-14T10:00:00Z"_s << friday << true;
        QTest::newRow("from 22:00 the day before to 01:00")
            << u"2025-03-13T21:00:00Z"_s << u"2025-03-14T00:00:00Z"_s << friday << true;
        QTest::newRow("the same event on the day before")
            << u"2025-03-13T21:00:00Z"_s << u"2025-03-14T00:00:00Z"_s << friday.addDays(-1) << true;
        QTest::newRow("ends exactly at midnight")
            << u"2025-03-13T20:00:00Z"_s << u"2025-03-13T23:00:00Z"_s << friday << false;
        QTest::newRow("ending at midnight belongs to the day before")
            << u"2025-03-13T20:00:00Z"_s << u"2025-03-13T23:00:00Z"_s << friday.addDays(-1) << true;
        QTest::newRow("starts exactly at the next midnight")
            << u"2025-03-14T23:00:00Z"_s << u"2025-03-15T01:00:00Z"_s << friday << false;
        QTest::newRow("one minute before the next midnight")
            << u"2025-03-14T22:59:00Z"_s << u"2025-03-15T01:00:00Z"_s << friday << true;
        QTest::newRow("over several days") << u"2025-03-12T08:00:00Z"_s << u"2025-03-17T08:00:00Z"_s << friday << true;
        // Start and end both equal the day's first moment, and the end has to be later than that.
        // At noon, in the next row, a zero-length event meets both strict comparisons.
        QTest::newRow("zero length at the day's first moment")
            << u"2025-03-13T23:00:00Z"_s << u"2025-03-13T23:00:00Z"_s << friday << false;
        QTest::newRow("zero length at noon")
            << u"2025-03-14T11:00:00Z"_s << u"2025-03-14T11:00:00Z"_s << friday << true;
        QTest::newRow("local wall times") << u"2025-03-14T00:30:00"_s << u"2025-03-14T01:00:00"_s << friday << true;
        // This row tells the two readings of a time without offset apart: as Paris wall time it
        // ends at Friday's first moment, while as UTC it would run from 00:00 to 01:00 on Friday
        // and count.
        QTest::newRow("local wall time ending at midnight")
            << u"2025-03-13T23:00:00"_s << u"2025-03-14T00:00:00"_s << friday << false;
        // 22:30Z to 23:30Z: the first half hour is still Friday.
        QTest::newRow("with an offset") << u"2025-03-14T23:30:00+01:00"_s << u"2025-03-15T00:30:00+01:00"_s << friday
                                        << true;
        QTest::newRow("fractional seconds")
            << u"2025-03-14T09:00:00.000Z"_s << u"2025-03-14T10:00:00.500Z"_s << friday << true;
        QTest::newRow("a plain day reads in neither form") << u"2025-03-14"_s << u"2025-03-15"_s << friday << false;
        // A readable start on the day is not enough; both ends have to parse.
        QTest::newRow("unreadable end") << u"2025-03-14T09:00:00Z"_s << u"soon"_s << friday << false;
        // Sunday the 30th starts at 23:00Z on the 29th, still at UTC+1, so the event's second half
        // hour falls on it.
        QTest::newRow("over the spring change")
            << u"2025-03-29T22:30:00Z"_s << u"2025-03-29T23:30:00Z"_s << QDate(2025, 3, 30) << true;
    }

    void overlap()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QDate, day);
        QFETCH(bool, onDay);

        // Holds the environment to the same zone that is passed below, so that times without an
        // offset mean Paris wherever the test runs.
        const Environment::Pin pin(utc(u"2025-03-14T09:30:00Z"_s), zone("Europe/Paris"));
        QCOMPARE(CalendarDay::isOnDay(timedEvent(start, end), day, zone("Europe/Paris")), onDay);
    }

    void startOfDayAfterASkippedMidnight()
    {
        // The first moment is 01:00 local time. The next day starts at a normal midnight, so the
        // two instants are 23 hours apart.
        QCOMPARE(CalendarDay::startOfDay(QDate(2024, 9, 8), zone("America/Santiago")), utc(u"2024-09-08T04:00:00Z"_s));
        QCOMPARE(CalendarDay::startOfDay(QDate(2024, 9, 9), zone("America/Santiago")), utc(u"2024-09-09T03:00:00Z"_s));
    }

    void calendarTasks_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<bool>("fromEmail");
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("shown");

        QTest::newRow("open, nobody's") << u"open"_s << QString() << false << u"u-1"_s << true;
        QTest::newRow("canceled passes") << u"canceled"_s << QString() << false << u"u-1"_s << true;
        QTest::newRow("done never") << u"done"_s << QString() << false << u"u-1"_s << false;
        QTest::newRow("mine") << u"open"_s << u"u-1"_s << false << u"u-1"_s << true;
        QTest::newRow("another member's") << u"open"_s << u"u-2"_s << false << u"u-1"_s << false;
        QTest::newRow("from a starred e-mail") << u"open"_s << QString() << true << u"u-1"_s << false;
        // Without a user, a task nobody is assigned to still shows, but an assigned one matches no
        // one.
        QTest::newRow("signed out, nobody's") << u"open"_s << QString() << false << QString() << true;
        QTest::newRow("signed out, assigned") << u"open"_s << u"u-1"_s << false << QString() << false;
    }

    void calendarTasks()
    {
        QFETCH(QString, status);
        QFETCH(QString, assignee);
        QFETCH(bool, fromEmail);
        QFETCH(QString, me);
        QFETCH(bool, shown);

        TaskItem task;
        task.id = u"t"_s;
        task.status = status == u"done" ? TaskStatus::Done
            : status == u"canceled"     ? TaskStatus::Canceled
                                        : TaskStatus::Open;
        // An empty column has to leave the assignee unset: an empty id would be an assignee who is
        // not the user.
        if (!assignee.isEmpty())
            task.assigneeId = assignee;
        if (fromEmail) {
            Origin origin;
            origin.provider = Origin::Provider::Gmail;
            task.origin = origin;
        }
        // An empty `me` stands for being signed out and becomes nullopt, not an empty id.
        QCOMPARE(CalendarDay::isCalendarTask(task, me.isEmpty() ? std::nullopt : std::optional(me)), shown);
    }

    void dueOn_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("onFriday");

        QTest::newRow("that day") << u"2025-03-14"_s << true;
        QTest::newRow("one-digit month") << u"2025-3-14"_s << true;
        QTest::newRow("the day before") << u"2025-03-13"_s << false;
        // The day of the month may run past its end: February 2025 has 28 days, so day 42 is 14
        // days into March.
        QTest::newRow("rolled over from February") << u"2025-02-42"_s << true;
        QTest::newRow("not a day") << u"Friday"_s << false;
        QTest::newRow("none") << QString() << false;
    }

    void dueOn()
    {
        QFETCH(QString, due);
        QFETCH(bool, onFriday);

        TaskItem task;
        // Only the "none" row passes a null string, which leaves the due date unset; unreadable
        // text such as "Friday" does reach the task.
        if (!due.isNull())
            task.dueDate = due;
        QCOMPARE(CalendarDay::isDueOn(task, QDate(2025, 3, 14)), onFriday);
    }

    // The header's day in full without the year, the grid's hour labels and the times of plans and
    // task blocks, in the locale's forms.
    void localeTexts_data()
    {
        // Hour labels are taken at 7 and 13 because those show both the leading zero ("07" against
        // "7") and the 12-hour clock ("1 PM" against "13").
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("seven");
        QTest::addColumn<QString>("thirteen");
        QTest::addColumn<QString>("halfPast");

        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << u"Friday, March 14"_s << u"7 AM"_s
                               << u"1 PM"_s << u"9:30 AM"_s;
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << u"vendredi 14 mars"_s << u"07"_s
                               << u"13"_s << u"09:30"_s;
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << u"Freitag, 14. März"_s << u"07"_s
                               << u"13"_s << u"09:30"_s;
        QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << u"3月14日金曜日"_s << u"7"_s << u"13"_s
                               << u"9:30"_s;
        // The C locale writes its short time with seconds; the calendar leaves them out.
        QTest::newRow("C") << QLocale::c() << u"Friday, 14 March"_s << u"07"_s << u"13"_s << u"09:30"_s;
    }

    void localeTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, title);
        QFETCH(QString, seven);
        QFETCH(QString, thirteen);
        QFETCH(QString, halfPast);

        QCOMPARE(CalendarDay::dayTitle(QDate(2025, 3, 14), locale), title);
        QCOMPARE(CalendarController::hourLabel(7, locale), seven);
        QCOMPARE(CalendarController::hourLabel(13, locale), thirteen);
        QCOMPARE(TimeFormat::shortTime(QTime(9, 30), locale), halfPast);
    }
};

QTEST_GUILESS_MAIN(CalendarDayTest)
#include "calendardaytest.moc"
