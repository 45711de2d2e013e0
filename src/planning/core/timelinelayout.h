#pragma once

#include "model/calendarevent.h"
#include "model/taskitem.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

/// The geometry of the calendar's hour grid: one row of 56 points per hour from 07:00 to the end
/// of 22:00, event cards across the column, task blocks in its right-hand 62 %, and the marker of
/// the current time. Positions are in points from the top-left corner of the grid; the column
/// starts after a 56-point gutter of hour labels.
namespace Timeline {

inline constexpr qreal hourHeight = 56;
inline constexpr int firstHour = 7;
inline constexpr int lastHour = 22;
/// (lastHour − firstHour + 1) rows.
inline constexpr qreal gridHeight = (lastHour - firstHour + 1) * hourHeight;
/// The width of the hour labels left of the column.
inline constexpr qreal gutter = 56;
inline constexpr qreal minimumEventHeight = 22;
inline constexpr qreal minimumTaskHeight = 26;
/// A task without a duration fills this much time.
inline constexpr qint64 defaultTaskMinutes = 30;
/// Task blocks leave this share of the column free on its left, so the event under them shows.
inline constexpr qreal taskInset = 0.38;

/// Where an item lies on the grid.
struct Span
{
    qreal top = 0;
    qreal height = 0;

    friend bool operator==(const Span&, const Span&) = default;
};

/// One drawn block: an event card or a task button.
struct Block
{
    enum class Kind
    {
        Event,
        Task,
    };

    Kind kind = Kind::Event;
    /// The event's or the task's id.
    QString id;
    QString title;
    /// Events: the location, else the calendar's name. Tasks: the start time.
    QString subtitle;
    /// Events made for a task carry the accent bar, like task blocks.
    bool accentBar = false;
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
    qreal height = 0;
};

/// The current-time marker: an 8-point dot centred on the time and a line across the column.
struct Marker
{
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;

    friend bool operator==(const Marker&, const Marker&) = default;
};

/// What one day of the grid shows.
struct DayLayout
{
    QList<Block> events;
    QList<Block> tasks;
    /// None unless the day is today and the time lies between 07:00 and the end of 22:00.
    std::optional<Marker> nowMarker;
};

/// What a day is laid out from.
struct DayInput
{
    QDate day;
    QTimeZone zone;
    QLocale locale;
    QDateTime now;
    /// The width of the grid, gutter included.
    qreal width = 0;
    /// The loaded week's events.
    const QList<CalendarEvent>* events = nullptr;
    /// The tasks the calendar may show (`CalendarDay::isCalendarTask`), in any order.
    const QList<const TaskItem*>* tasks = nullptr;
};

/// The top of the grid: `day` at 07:00 in `zone` (the first instant after the gap when a clock
/// change skips it, the first of the two when it occurs twice).
QDateTime topDate(const QDate& day, const QTimeZone& zone);

/// The span of an item from `start` to `end` on a grid whose top is `top`: none when it ends at or
/// before the top or starts at or after the grid's end. An item that starts above the grid is drawn
/// from the top edge down to its end; one that runs past the grid's end reaches below it.
std::optional<Span> span(const QDateTime& top, const QDateTime& start, const QDateTime& end);

/// The frame of an event card or a task block of `span` in a grid `width` wide.
Block frame(Block::Kind kind, const Span& span, qreal width);

/// The scroll position that puts the row of max(07:00, the hour before `now`) at the top.
qreal firstScrollY(const QDateTime& now, const QTimeZone& zone);

/// The day's blocks in drawing order (events in the order of the week, then tasks) and the marker.
/// Tasks reminded that day are placed for their duration (30 minutes without one), unless an event
/// of the loaded week was made for them.
DayLayout layoutDay(const DayInput& input);

} // namespace Timeline
