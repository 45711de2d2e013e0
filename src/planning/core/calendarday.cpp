#include "calendarday.h"

#include "model/calendartime.h"
#include "model/isodates.h"
#include "model/timeformat.h"

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace CalendarDay {

QDateTime startOfDay(const QDate& day, const QTimeZone& zone)
{
    return WallTime::toInstant(day, QTime(0, 0), zone).value_or(day.startOfDay(zone).toUTC());
}

QDate weekStart(const QDate& day, Qt::DayOfWeek firstDay)
{
    const int back = (day.dayOfWeek() - int(firstDay) + 7) % 7;
    return day.addDays(-back);
}

QList<QDate> weekDays(const QDate& day, Qt::DayOfWeek firstDay)
{
    const QDate first = weekStart(day, firstDay);
    QList<QDate> days;
    days.reserve(7);
    for (int offset = 0; offset < 7; ++offset)
        days.append(first.addDays(offset));
    return days;
}

WeekRange weekRange(const QDate& day, Qt::DayOfWeek firstDay, const QTimeZone& zone)
{
    const QDate first = weekStart(day, firstDay);
    return {startOfDay(first, zone), startOfDay(first.addDays(7), zone)};
}

std::optional<EventTimes> eventTimes(const CalendarEvent& event)
{
    auto start = parseCalendarTime(event.start);
    if (!start)
        return std::nullopt;
    auto end = parseCalendarTime(event.end);
    if (!end)
        return std::nullopt;
    return EventTimes{*start, *end};
}

bool overlapsDay(const EventTimes& times, const QDate& day, const QTimeZone& zone)
{
    return times.start < startOfDay(day.addDays(1), zone) && times.end > startOfDay(day, zone);
}

bool isOnDay(const CalendarEvent& event, const QDate& day, const QTimeZone& zone)
{
    const auto times = eventTimes(event);
    return times && overlapsDay(*times, day, zone);
}

bool isCalendarTask(const TaskItem& task, const std::optional<QString>& meId)
{
    if (task.status == TaskStatus::Done || task.origin)
        return false;
    if (!task.assigneeId)
        return true;
    return meId && *task.assigneeId == *meId;
}

bool isDueOn(const TaskItem& task, const QDate& day)
{
    // A deadline reads as noon of its day wherever the user is, so its day is the civil date itself.
    return task.dueDate && WallTime::parseDayDate(*task.dueDate) == day;
}

namespace {

// The date a text starts with when it is written "yyyy-MM-dd…" with a real month and day; none
// otherwise. Reading it costs far less than reading the whole timestamp.
std::optional<QDate> leadingDate(QStringView text)
{
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const qsizetype starts[3] = {0, 5, 8};
    const qsizetype lengths[3] = {4, 2, 2};
    for (int part = 0; part < 3; ++part) {
        for (qsizetype i = starts[part]; i < starts[part] + lengths[part]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            parts[part] = parts[part] * 10 + (c - u'0');
        }
    }
    const QDate date(parts[0], parts[1], parts[2]);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// No time zone is more than 14 hours from UTC, so a timestamp's local day lies at most two days
// from the day it is written with.
constexpr qint64 widestDayShift = 2;

bool mayBeRemindedOn(const TaskItem& task, const QDate& day)
{
    if (!task.remindAt)
        return false;
    const auto written = leadingDate(*task.remindAt);
    return !written || std::abs(written->daysTo(day)) <= widestDayShift;
}

bool dueOn(const TaskItem& task, const QDate& day)
{
    if (!task.dueDate)
        return false;
    // A plain, valid deadline is its own day; anything else ("2025-3-14", "2025-02-42") is read whole.
    if (task.dueDate->size() == 10) {
        if (const auto written = leadingDate(*task.dueDate))
            return *written == day;
    }
    return isDueOn(task, day);
}

} // namespace

TaskPlace placeOn(const TaskItem& task, const std::optional<QString>& meId, const QDate& day, const QTimeZone& zone)
{
    TaskPlace place;
    if (!isCalendarTask(task, meId))
        return place;
    place.due = dueOn(task, day);
    // Reminders are instants: a wall time without a zone is not one.
    if (mayBeRemindedOn(task, day)) {
        const auto at = parseISODate(task.remindAt);
        place.reminded = at && WallTime::localDate(*at, zone) == day;
    }
    return place;
}

namespace {

// The rows point into `tasks`, which must outlive them: a store's task map, never a copy.
template <typename Tasks>
DayTasks collectDayTasks(
    const Tasks& tasks, const std::optional<QString>& meId, const QDate& day, const QTimeZone& zone)
{
    DayTasks result;
    for (const TaskItem& task : tasks) {
        const TaskPlace place = placeOn(task, meId, day, zone);
        if (place.due)
            result.due.append(&task);
        if (place.reminded)
            result.reminded.append(&task);
    }
    return result;
}

} // namespace

DayTasks dayTasks(
    const QHash<QString, TaskItem>& tasks, const std::optional<QString>& meId, const QDate& day, const QTimeZone& zone)
{
    return collectDayTasks(tasks, meId, day, zone);
}

DayTasks dayTasks(const TaskMap& tasks, const std::optional<QString>& meId, const QDate& day, const QTimeZone& zone)
{
    return collectDayTasks(tasks, meId, day, zone);
}

using TimeFormat::FormatPiece;
using TimeFormat::splitFormat;

QString dayTitleFormat(const QLocale& locale)
{
    QList<FormatPiece> pieces = splitFormat(locale.dateFormat(QLocale::LongFormat));
    qsizetype year = -1;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].field && pieces[i].letter == u'y')
            year = i;
    }
    if (year < 0)
        return locale.dateFormat(QLocale::LongFormat);

    const bool fieldBefore = [&] {
        for (qsizetype i = 0; i < year; ++i) {
            if (pieces[i].field)
                return true;
        }
        return false;
    }();
    if (!fieldBefore) {
        // The year leads ("yyyy年M月d日"): it goes with what joins it to the next field.
        const qsizetype end = year + 1 < pieces.size() && !pieces[year + 1].field ? year + 2 : year + 1;
        pieces.remove(0, end);
    } else {
        // The year ends the date or sits inside it: it goes with what joins it to the field before,
        // and when it is the last field, with what follows it too ("yyyy 'г'.").
        const bool lastField = [&] {
            for (qsizetype i = year + 1; i < pieces.size(); ++i) {
                if (pieces[i].field)
                    return false;
            }
            return true;
        }();
        const qsizetype begin = !pieces[year - 1].field ? year - 1 : year;
        const qsizetype end = lastField ? pieces.size() : year + 1;
        pieces.remove(begin, end - begin);
    }
    QString format;
    for (const FormatPiece& piece : std::as_const(pieces))
        format += piece.text;
    return format.trimmed();
}

QString dayTitle(const QDate& day, const QLocale& locale)
{
    return locale.toString(day, dayTitleFormat(locale));
}

} // namespace CalendarDay
