/*
 * Turns instants into grid points: layoutDay fixes the grid's top with topDate, span measures each
 * item from it and drops what lies outside, and frame makes a rectangle of the rest. Positions are
 * elapsed time from that top, so a clock change before it does not shift the rows. Nothing is kept
 * between calls.
 */
#include "timelinelayout.h"

#include "model/isodates.h"
#include "model/timeformat.h"
#include "planning/core/calendarday.h"

#include <QSet>
#include <algorithm>

namespace Timeline {

namespace {

qreal pointsBetween(const QDateTime& from, const QDateTime& to)
{
    // 45 minutes are 2,700,000 ms, so 0.75 hour or 42 points; the result is negative when `to`
    // comes first.
    return qreal(from.msecsTo(to)) / 3'600'000.0 * hourHeight;
}

// The time of day that the zone's clocks show at `instant`.
QTime wallTime(const QDateTime& instant, const QTimeZone& zone)
{
    return instant.addSecs(zone.offsetFromUtc(instant)).toUTC().time();
}

// Far beyond any day, yet safe to turn into seconds: what a task's length may add to its start.
constexpr qint64 longestTaskMinutes = 366LL * 24 * 60;

} // namespace

QDateTime topDate(const QDate& day, const QTimeZone& zone)
{
    return WallTime::toInstant(day, QTime(firstHour, 0), zone).value_or(CalendarDay::startOfDay(day, zone));
}

std::optional<Span> span(const QDateTime& top, const QDateTime& start, const QDateTime& end)
{
    const qreal top0 = pointsBetween(top, start);
    const qreal height = pointsBetween(start, end);
    if (top0 + height <= 0 || top0 >= gridHeight)
        return std::nullopt;
    // The part above the grid is cut off: 06:30 to 08:00 measures -28 and 84, which leaves 56
    // points from the top edge.
    if (top0 < 0)
        return Span{0, top0 + height};
    return Span{top0, height};
}

Block frame(Block::Kind kind, const Span& span, qreal width)
{
    const qreal column = std::max<qreal>(0, width - gutter);
    Block block;
    block.kind = kind;
    block.y = span.top;
    if (kind == Block::Kind::Event) {
        block.x = gutter;
        block.width = column;
        // The 2 points taken off leave a gap before a block that follows directly; 15 minutes, 14
        // points, are raised to the minimum of 22.
        block.height = std::max(minimumEventHeight, span.height - 2);
    } else {
        // At width 456 the column is 400, so a task starts at 208 and is 248 wide, ending at the
        // column's right edge.
        block.x = gutter + taskInset * column;
        block.width = (1 - taskInset) * column;
        block.height = std::max(minimumTaskHeight, span.height - 2);
    }
    return block;
}

qreal firstScrollY(const QDateTime& now, const QTimeZone& zone)
{
    // 14:20 gives 13, a scroll of 336 points; times before 09:00 stay at the first row.
    const int hour = std::max(firstHour, wallTime(now, zone).hour() - 1);
    return (hour - firstHour) * hourHeight;
}

DayLayout layoutDay(const DayInput& input)
{
    DayLayout layout;
    const QDateTime top = topDate(input.day, input.zone);
    const QList<CalendarEvent> noEvents;
    const QList<CalendarEvent>& events = input.events ? *input.events : noEvents;

    // Gathered before any event is skipped, so an all-day event or one on another day also
    // suppresses its task's block.
    QSet<QString> linked;
    for (const CalendarEvent& event : events) {
        if (event.taskId)
            linked.insert(*event.taskId);
    }

    for (const CalendarEvent& event : events) {
        if (event.allDay)
            continue;
        const auto times = CalendarDay::eventTimes(event);
        if (!times || !CalendarDay::overlapsDay(*times, input.day, input.zone))
            continue;
        // Overlapping the day is not enough: an event from 05:00 to 06:30 ends above the grid and
        // gets no place.
        const auto place = span(top, times->start, times->end);
        if (!place)
            continue;
        Block block = frame(Block::Kind::Event, *place, input.width);
        block.id = event.id;
        block.title = event.title;
        block.subtitle = event.location.value_or(event.calendar);
        block.accentBar = event.taskId.has_value();
        layout.events.append(std::move(block));
    }

    if (input.tasks) {
        const QString timeFormat = TimeFormat::hourMinute(input.locale);
        for (const TaskItem* task : *input.tasks) {
            // Reminders are instants: a wall time without a zone is not one.
            const auto start = parseISODate(task->remindAt);
            if (!start || WallTime::localDate(*start, input.zone) != input.day || linked.contains(task->id))
                continue;
            // Clamped before it is multiplied, so an extreme duration cannot overflow the seconds.
            const qint64 minutes
                = std::clamp(task->durationMin.value_or(defaultTaskMinutes), -longestTaskMinutes, longestTaskMinutes);
            const auto place = span(top, *start, start->addSecs(minutes * 60));
            if (!place)
                continue;
            Block block = frame(Block::Kind::Task, *place, input.width);
            block.id = task->id;
            block.title = task->title;
            block.subtitle = input.locale.toString(wallTime(*start, input.zone), timeFormat);
            block.accentBar = true;
            layout.tasks.append(std::move(block));
        }
    }

    if (input.now.isValid() && WallTime::localDate(input.now, input.zone) == input.day) {
        // A zero-length span reuses the grid's bounds check. The 4-point shifts centre the dot on
        // the column's left edge and on the time.
        if (const auto place = span(top, input.now, input.now))
            layout.nowMarker = Marker{gutter - 4, place->top - 4, std::max<qreal>(0, input.width - gutter) + 8};
    }
    return layout;
}

} // namespace Timeline
