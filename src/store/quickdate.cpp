/*
 * Turns a named preset into its menu text or a concrete instant. The short form of date() reads
 * the clock and zone from Environment and hands them to the long form, which depends only on the
 * preset and its arguments. That one picks a day, then lets atHour place a wall-clock hour on it,
 * with nextWeekday finding the Mondays and Fridays. Weekday numbers here run from 1 for Sunday,
 * unlike Qt's own.
 */
#include "quickdate.h"

#include "model/environment.h"
#include "model/isodates.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace {

constexpr qint64 dayLength = 86400;

} // namespace

QList<QuickDate> QuickDate::reminderPresets()
{
    return {Case::LaterToday, Case::Tonight, Case::TomorrowMorning, Case::NextWeek};
}

QList<QuickDate> QuickDate::deadlinePresets()
{
    return {Case::Today, Case::Tomorrow, Case::EndOfWeek, Case::NextMonday};
}

QString QuickDate::label() const
{
    switch (m_value) {
    case Case::LaterToday:
        return QCoreApplication::translate("QuickDate", "In 3 hours");
    case Case::Tonight:
        return QCoreApplication::translate("QuickDate", "Tonight (7 PM)");
    case Case::TomorrowMorning:
        return QCoreApplication::translate("QuickDate", "Tomorrow morning (9 AM)");
    case Case::NextWeek:
        return QCoreApplication::translate("QuickDate", "Next Monday (9 AM)");
    case Case::Today:
        return QCoreApplication::translate("QuickDate", "Today");
    case Case::Tomorrow:
        return QCoreApplication::translate("QuickDate", "Tomorrow");
    case Case::EndOfWeek:
        return QCoreApplication::translate("QuickDate", "This Friday");
    case Case::NextMonday:
        return QCoreApplication::translate("QuickDate", "Next Monday");
    }
    return {};
}

QDateTime QuickDate::date() const
{
    return date(Environment::now(), Environment::timeZone());
}

QDateTime QuickDate::date(const QDateTime& now, const QTimeZone& zone) const
{
    using namespace QuickDates;
    // The next day is exactly 24 hours on, not the next calendar day.
    const QDateTime nextDay = now.addSecs(dayLength);
    switch (m_value) {
    case Case::LaterToday:
        return now.addSecs(3 * 3600);
    case Case::Tonight: {
        const QDateTime tonight = atHour(now, 19, zone);
        // Strictly later, so at 18:59 this is 19:00 today, but at exactly 19:00 it is already
        // tomorrow's.
        return tonight > now ? tonight : atHour(nextDay, 19, zone);
    }
    case Case::TomorrowMorning:
        return atHour(nextDay, 9, zone);
    case Case::NextWeek:
        return atHour(nextWeekday(2, zone, now), 9, zone);
    case Case::Today:
        // Noon even when it has passed: picked at 15:00, the result lies three hours back.
        return atHour(now, 12, zone);
    case Case::Tomorrow:
        return atHour(nextDay, 12, zone);
    case Case::EndOfWeek:
        // nextWeekday never answers with the day it starts from, so on a Friday it would skip to
        // the one a week away.
        if (weekday(now, zone) == 6)
            return atHour(now, 12, zone);
        return atHour(nextWeekday(6, zone, now), 12, zone);
    case Case::NextMonday:
        return atHour(nextWeekday(2, zone, now), 12, zone);
    }
    return now;
}

size_t qHash(const QuickDate& date, size_t seed)
{
    return qHash(static_cast<int>(date.value()), seed);
}

namespace QuickDates {

QDateTime atHour(const QDateTime& instant, int hour, const QTimeZone& zone)
{
    const auto at = WallTime::toInstant(WallTime::localDate(instant, zone), QTime(hour, 0), zone);
    return at ? *at : instant;
}

// The remainder wraps Sunday round to the front: 7 % 7 + 1 = 1, while Monday gives 2 and Saturday
// 7.
int weekday(const QDateTime& instant, const QTimeZone& zone)
{
    // Qt counts Monday = 1 … Sunday = 7.
    return WallTime::localDate(instant, zone).dayOfWeek() % 7 + 1;
}

QDateTime nextWeekday(int weekday, const QTimeZone& zone, const QDateTime& start)
{
    if (weekday < 1 || weekday > 7)
        return start;
    const QDate day = WallTime::localDate(start, zone);
    // Starting at 1 leaves out the day of `start`, and seven days in a row hold each weekday once,
    // so exactly one candidate matches.
    for (int ahead = 1; ahead <= 7; ++ahead) {
        const QDate candidate = day.addDays(ahead);
        if (candidate.dayOfWeek() % 7 + 1 != weekday)
            continue;
        const auto begins = WallTime::toInstant(candidate, QTime(0, 0), zone);
        return begins && *begins > start ? *begins : start;
    }
    return start;
}

} // namespace QuickDates
