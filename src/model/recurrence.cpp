// The next-occurrence engine of RepeatRule. Days are counted as plain integers (days since
// 1970-01-01 in the proleptic Gregorian calendar) instead of going through calendar objects: the
// arithmetic is exact, lenient with out-of-range months and days, and fast enough that a rule can be
// stepped from any start without walking day by day.

#include "repeatrule.h"
#include "zoneoffsets.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();
// Years beyond this are clamped so that no intermediate day count can overflow.
constexpr qint64 kMaxYear = 1'000'000'000'000;
constexpr qint64 kMaxSerial = 400'000'000'000'000;
// About ±273 million years: what a QDateTime can still hold in milliseconds. A day past it has no instant.
constexpr qint64 kMaxInstantSerial = 100'000'000'000;
// No day of a year past this one, from month 1 on, has an instant.
constexpr qint64 kBeyondInstantYear = 274'000'000;
constexpr qint64 kJulianDayOfEpoch = 2440588;
constexpr qint64 kMsecsPerDay = 86'400'000;

qint64 addSaturated(qint64 a, qint64 b)
{
    qint64 result;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? kInt64Max : kInt64Min;
    return result;
}

qint64 mulSaturated(qint64 a, qint64 b)
{
    qint64 result;
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) != (b < 0) ? kInt64Min : kInt64Max;
    return result;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a % b < 0) != (b < 0)) ? q - 1 : q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    const qint64 r = a % b;
    return (r != 0 && (r < 0) != (b < 0)) ? r + b : r;
}

bool isLeap(qint64 year)
{
    return floorMod(year, 4) == 0 && (floorMod(year, 100) != 0 || floorMod(year, 400) == 0);
}

qint64 monthLength(qint64 year, qint64 month)
{
    static constexpr std::array<qint64, 12> lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : lengths[size_t(month - 1)];
}

struct YearMonth
{
    qint64 year;
    qint64 month; // 1 to 12
};

// Month 13 is January of the next year, month 0 December of the previous one.
YearMonth normalized(qint64 year, qint64 month)
{
    const qint64 quotient = floorDiv(month, 12);
    const qint64 remainder = floorMod(month, 12);
    const qint64 carry = remainder >= 1 ? quotient : quotient - 1;
    const qint64 m = remainder >= 1 ? remainder : 12;
    return {std::clamp(addSaturated(year, carry), -kMaxYear, kMaxYear), m};
}

// Days from 1970-01-01 to the first of a normalised month (H. Hinnant's civil-date algorithm).
qint64 firstOfMonth(YearMonth ym)
{
    const qint64 y = ym.year - (ym.month <= 2 ? 1 : 0);
    const qint64 era = floorDiv(y, 400);
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (ym.month + (ym.month > 2 ? -3 : 9)) + 2) / 5;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

qint64 serialOf(qint64 y, qint64 m, qint64 d)
{
    const qint64 first = firstOfMonth(normalized(y, m));
    return std::clamp(addSaturated(first, addSaturated(d, -1)), -kMaxSerial, kMaxSerial);
}

qint64 serialOf(const RepeatRule::Day& day)
{
    return serialOf(day.y, day.m, day.d);
}

RepeatRule::Day dayOf(qint64 serial)
{
    const qint64 z = std::clamp(serial, -kMaxSerial, kMaxSerial) + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const qint64 d = dayOfYear - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    return {yearOfEra + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// 1 = Sunday … 7 = Saturday; 1970-01-01 was a Thursday.
int weekdayOf(qint64 serial)
{
    return int(floorMod(serial + 4, 7)) + 1;
}

// Bit n set: weekday n (1 to 7) is accepted.
using WeekdayMask = unsigned;

WeekdayMask maskOf(const RepeatRule::SetPos::Kind& kind)
{
    WeekdayMask mask = 0;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        if (kind.accepts(weekday))
            mask |= 1u << weekday;
    }
    return mask;
}

bool accepted(WeekdayMask mask, qint64 weekday)
{
    return weekday >= 1 && weekday <= 7 && (mask & (1u << weekday));
}

// The day of the month (1 to length) of the ordinal-th accepted day, or 0.
qint64 nthDayOfMonth(qint64 length, int weekdayOfFirst, qint64 ordinal, WeekdayMask mask)
{
    const int perWeek = __builtin_popcount(mask);
    if (perWeek == 0)
        return 0;
    const auto weekdayOfDay = [&](qint64 day) { return int(floorMod(weekdayOfFirst - 1 + day - 1, 7)) + 1; };
    if (ordinal == -1) {
        for (qint64 day = length; day > length - 7; --day) {
            if (accepted(mask, weekdayOfDay(day)))
                return day;
        }
        return 0;
    }
    if (ordinal < 1)
        return 0;
    // Every full week holds perWeek matches, so jump to the week of the wanted one.
    const qint64 week = (ordinal - 1) / perWeek;
    qint64 remaining = (ordinal - 1) % perWeek;
    if (week >= 5)
        return 0;
    for (qint64 day = 1 + 7 * week; day <= 7 * (week + 1) && day <= length; ++day) {
        if (accepted(mask, weekdayOfDay(day)) && remaining-- == 0)
            return day;
    }
    return 0;
}

std::optional<RepeatRule::Day> representable(qint64 serial)
{
    if (serial < -kMaxInstantSerial || serial > kMaxInstantSerial)
        return std::nullopt;
    return dayOf(serial);
}

QList<qint64> sortedList(const std::optional<QList<qint64>>& list)
{
    QList<qint64> values = list.value_or(QList<qint64>());
    std::sort(values.begin(), values.end());
    return values;
}

qint64 offsetAt(const QTimeZone& zone, qint64 msecs)
{
    return qint64(ZoneOffsets::offsetAt(zone, msecs)) * 1000;
}

// The date and time that the clock on the wall shows at `instant` in `zone`.
QDateTime wallClock(const QDateTime& instant, const QTimeZone& zone)
{
    const qint64 msecs = instant.toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(msecs + offsetAt(zone, msecs), Qt::UTC);
}

// The wall time `time` on `date` in `zone`. A wall time that a forward shift skips becomes the first
// existing time after the gap (02:30 on a 02:00→03:00 night gives 03:00); one that occurs twice gives
// the earlier of the two instants. QDateTime alone resolves both differently.
std::optional<QDateTime> wallTime(QDate date, QTime time, const QTimeZone& zone)
{
    if (!date.isValid() || !time.isValid() || !zone.isValid())
        return std::nullopt;
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    // Offsets never exceed a day, so the offsets in force a day either side bracket this wall time.
    const qint64 before = offsetAt(zone, wall - kMsecsPerDay);
    const qint64 after = offsetAt(zone, wall + kMsecsPerDay);
    if (before == after)
        return QDateTime::fromMSecsSinceEpoch(wall - before, Qt::UTC);
    std::optional<qint64> earliest;
    for (const qint64 offset : {before, after}) {
        const qint64 instant = wall - offset;
        if (offsetAt(zone, instant) == offset && (!earliest || instant < *earliest))
            earliest = instant;
    }
    if (earliest)
        return QDateTime::fromMSecsSinceEpoch(*earliest, Qt::UTC);
    // In a gap: the shift lies between the instants read with the larger and the smaller offset, and
    // the moment of the shift shows the first wall time after the gap.
    if (zone.hasTransitions()) {
        const QTimeZone::OffsetData shift
            = zone.nextTransition(QDateTime::fromMSecsSinceEpoch(wall - std::max(before, after) - 1, Qt::UTC));
        if (shift.atUtc.isValid() && shift.atUtc.toMSecsSinceEpoch() <= wall - std::min(before, after))
            return shift.atUtc.toUTC();
    }
    const QDateTime fallback(date, time, zone);
    return fallback.isValid() ? std::optional(fallback.toUTC()) : std::nullopt;
}

QString dayText(const RepeatRule::Day& day)
{
    return QString::asprintf("%04lld-%02lld-%02lld", day.y, day.m, day.d);
}

} // namespace

// Days

RepeatRule::Day RepeatRule::Day::fromDate(const QDateTime& instant)
{
    const QDate date = instant.toUTC().date();
    return {date.year(), date.month(), date.day()};
}

std::optional<RepeatRule::Day> RepeatRule::Day::parse(QStringView text)
{
    // A piece counts only when it is, in full, an optional sign and base-10 digits within 64 bits.
    const auto integer = [](QStringView piece) -> std::optional<qint64> {
        qsizetype at = 0;
        bool negative = false;
        if (piece.front() == u'+' || piece.front() == u'-') {
            negative = piece.front() == u'-';
            ++at;
        }
        if (at == piece.size())
            return std::nullopt;
        qint64 value = 0;
        for (; at < piece.size(); ++at) {
            const char16_t c = piece[at].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            const int digit = c - u'0';
            if (__builtin_mul_overflow(value, 10, &value)
                || __builtin_add_overflow(value, negative ? -digit : digit, &value))
                return std::nullopt;
        }
        return value;
    };
    std::array<qint64, 3> parts{};
    int count = 0;
    for (const QStringView piece : text.split(u'-', Qt::SkipEmptyParts)) {
        if (const auto value = integer(piece)) {
            if (count == 3)
                return std::nullopt;
            parts[size_t(count++)] = *value;
        }
    }
    if (count != 3)
        return std::nullopt;
    return Day{parts[0], parts[1], parts[2]};
}

QDateTime RepeatRule::Day::date() const
{
    const qint64 serial = serialOf(*this);
    if (serial < -kMaxInstantSerial || serial > kMaxInstantSerial)
        return {};
    return QDateTime(QDate::fromJulianDay(serial + kJulianDayOfEpoch), QTime(0, 0), Qt::UTC);
}

RepeatRule::Day RepeatRule::Day::adding(qint64 days) const
{
    return dayOf(addSaturated(serialOf(*this), days));
}

int RepeatRule::Day::weekday() const
{
    return weekdayOf(serialOf(*this));
}

qint64 RepeatRule::Day::daysInMonth(qint64 year, qint64 month)
{
    const YearMonth ym = normalized(year, month);
    return monthLength(ym.year, ym.month);
}

qint64 RepeatRule::Day::days(const Day& a, const Day& b)
{
    return serialOf(b) - serialOf(a);
}

std::optional<RepeatRule::Day> RepeatRule::Day::nth(qint64 year, qint64 month, qint64 ordinal, const SetPos::Kind& kind)
{
    const YearMonth ym = normalized(year, month);
    const qint64 day
        = nthDayOfMonth(monthLength(ym.year, ym.month), weekdayOf(firstOfMonth(ym)), ordinal, maskOf(kind));
    if (day == 0)
        return std::nullopt;
    return Day{year, month, day};
}

// Occurrences

namespace {

// Walks the candidate days of one month in ascending order, stopping when `visit` returns true.
template <typename Visit>
bool forEachCandidate(const RepeatRule& rule, const QList<qint64>& sortedMonthDays, qint64 year, qint64 month,
    qint64 anchor, Visit&& visit)
{
    if (rule.setPos) {
        const auto day = RepeatRule::Day::nth(year, month, rule.setPos->ordinal, rule.setPos->day);
        return day && visit(*day);
    }
    const qint64 length = RepeatRule::Day::daysInMonth(year, month);
    if (!sortedMonthDays.isEmpty()) {
        for (const qint64 value : sortedMonthDays) {
            // A month that lacks the day is skipped; day 0 and below name no day of the month at all.
            if (value >= 1 && value <= length && visit(RepeatRule::Day{year, month, value}))
                return true;
        }
        return false;
    }
    return visit(RepeatRule::Day{year, month, std::min(anchor, length)});
}

} // namespace

QList<RepeatRule::Day> RepeatRule::candidates(qint64 year, qint64 month, qint64 anchor) const
{
    QList<Day> days;
    forEachCandidate(*this, sortedList(monthDays), year, month, anchor, [&](const Day& day) {
        days.append(day);
        return false;
    });
    return days;
}

std::optional<RepeatRule::Day> RepeatRule::nextDay(const Day& after) const
{
    const qint64 step = std::max<qint64>(1, interval);
    const qint64 from = serialOf(after);
    // Candidates are compared as calendar dates, so a day written out of range (the 0th, the 13th month)
    // can never come out as a "later" day that is really the same date or an earlier one.
    std::optional<qint64> found;
    const auto laterThanAfter = [&](const Day& candidate) {
        const qint64 serial = serialOf(candidate);
        if (serial <= from)
            return false;
        found = serial;
        return true;
    };

    switch (freq) {
    case Freq::Hourly:
        return representable(addSaturated(from, interval >= 24 ? interval / 24 : 1));
    case Freq::Daily:
        return representable(addSaturated(from, step));
    case Freq::Weekly: {
        const int weekday = weekdayOf(from);
        WeekdayMask mask = 0;
        if (weekdays && !weekdays->isEmpty()) {
            for (const qint64 value : *weekdays) {
                if (value >= 1 && value <= 7)
                    mask |= 1u << value;
            }
        } else {
            mask = 1u << weekday;
        }
        if (mask == 0)
            return std::nullopt;
        // Weeks run Sunday to Saturday; only the rest of this week and the week `step` weeks on can hold
        // an occurrence, which is what a day-by-day scan over 7·step + 7 days would find.
        for (int k = 1; k <= 7 - weekday; ++k) {
            if (accepted(mask, weekday + k))
                return representable(from + k);
        }
        const qint64 sunday = addSaturated(addSaturated(from, mulSaturated(step, 7)), 1 - weekday);
        for (int k = 0; k < 7; ++k) {
            if (accepted(mask, k + 1))
                return representable(addSaturated(sunday, k));
        }
        return std::nullopt;
    }
    case Freq::Monthly: {
        const QList<qint64> days = sortedList(monthDays);
        const qint64 firstMonth = addSaturated(after.m, -1);
        for (qint64 j = 0; j <= 240; ++j) {
            const qint64 index = addSaturated(mulSaturated(j, step), firstMonth);
            const qint64 year = addSaturated(after.y, index / 12);
            const qint64 month = index % 12 + 1;
            if (month >= 1 && year > kBeyondInstantYear)
                return std::nullopt; // every later month lies beyond as well
            if (forEachCandidate(*this, days, year, month, after.d, laterThanAfter))
                return representable(*found);
        }
        return std::nullopt;
    }
    case Freq::Yearly: {
        QList<qint64> yearMonths = sortedList(months);
        if (yearMonths.isEmpty())
            yearMonths.append(after.m);
        for (qint64 j = 0; j <= 100; ++j) {
            const qint64 year = addSaturated(after.y, mulSaturated(j, step));
            if (yearMonths.front() >= 1 && year > kBeyondInstantYear)
                return std::nullopt;
            for (const qint64 month : yearMonths) {
                const bool hit = setPos
                    ? forEachCandidate(*this, {}, year, month, after.d, laterThanAfter)
                    : laterThanAfter(Day{year, month, std::min(after.d, Day::daysInMonth(year, month))});
                if (hit)
                    return representable(*found);
            }
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

std::optional<RepeatRule::Advance> RepeatRule::advance(
    const std::optional<QDateTime>& reminder, const std::optional<QString>& deadline, const QTimeZone& zone) const
{
    Day oldDay;
    Day newDay;
    std::optional<QDateTime> newReminder;
    if (reminder && reminder->isValid()) {
        const QDateTime local = wallClock(*reminder, zone);
        oldDay = {local.date().year(), local.date().month(), local.date().day()};
        if (freq == Freq::Hourly) {
            qint64 msecs;
            if (__builtin_mul_overflow(std::max<qint64>(1, interval), qint64(3'600'000), &msecs)
                || __builtin_add_overflow(reminder->toMSecsSinceEpoch(), msecs, &msecs)
                || msecs > kMaxInstantSerial * kMsecsPerDay)
                return std::nullopt;
            newReminder = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
            const QDate moved = wallClock(*newReminder, zone).date();
            newDay = {moved.year(), moved.month(), moved.day()};
        } else {
            const auto next = nextDay(oldDay);
            if (!next)
                return std::nullopt;
            newDay = *next;
            const QDate date = QDate::fromJulianDay(serialOf(newDay) + kJulianDayOfEpoch);
            // Seconds are dropped on purpose: a series keeps its minute, not the second it was set at.
            newReminder = wallTime(date, QTime(local.time().hour(), local.time().minute()), zone);
        }
    } else {
        const auto deadlineDay = deadline ? Day::parse(*deadline) : std::nullopt;
        if (!deadlineDay)
            return std::nullopt;
        oldDay = *deadlineDay;
        RepeatRule daily = *this;
        if (daily.freq == Freq::Hourly) {
            daily.freq = Freq::Daily;
            daily.interval = 1;
        }
        const auto next = daily.nextDay(oldDay);
        if (!next)
            return std::nullopt;
        newDay = *next;
    }

    if (const auto lastDay = until ? Day::parse(*until) : std::nullopt) {
        if (serialOf(*lastDay) < serialOf(newDay))
            return std::nullopt;
    }

    Advance result;
    result.reminder = newReminder;
    if (const auto deadlineDay = deadline ? Day::parse(*deadline) : std::nullopt)
        result.deadline = dayText(deadlineDay->adding(Day::days(oldDay, newDay)));
    return result;
}

QDateTime RepeatRule::firstFire(const QDateTime& now, const QTimeZone& zone) const
{
    const QDate today = wallClock(now, zone).date();
    const bool onWeekdays = freq == Freq::Weekly && weekdays && !weekdays->isEmpty();
    for (int i = 0; i <= 7; ++i) {
        const QDate day = today.addDays(i);
        const auto nine = wallTime(day, QTime(9, 0), zone);
        if (!nine || *nine <= now)
            continue;
        if (onWeekdays && !weekdays->contains(qint64(day.dayOfWeek() % 7 + 1)))
            continue;
        return *nine;
    }
    return now.addSecs(86400);
}
