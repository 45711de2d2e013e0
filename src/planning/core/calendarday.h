#pragma once

#include "model/calendarevent.h"
#include "model/taskitem.h"
#include "store/taskmap.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

/// The day and week rules of the calendar screen: which week a day belongs to and what the server
/// is asked for, which events and tasks belong to a shown day, and the day's title. Days are civil
/// dates in the user's time zone; instants are UTC.
namespace CalendarDay {

/// The instants of an event, read as ISO-8601 first and as a local wall time second.
struct EventTimes
{
    QDateTime start;
    QDateTime end;
};

/// The instants the server is asked for: the first moment of the week and of the week after it,
/// seven calendar days later (so 167 or 169 hours across a clock change).
struct WeekRange
{
    QDateTime from;
    QDateTime to;
};

/// The first moment of `day` in `zone`; the first instant after the gap when a clock change
/// skips midnight.
QDateTime startOfDay(const QDate& day, const QTimeZone& zone);
/// The day of the week that holds `day`, weeks starting on `firstDay`.
QDate weekStart(const QDate& day, Qt::DayOfWeek firstDay);
/// The seven days of the week that holds `day`, in order.
QList<QDate> weekDays(const QDate& day, Qt::DayOfWeek firstDay);
WeekRange weekRange(const QDate& day, Qt::DayOfWeek firstDay, const QTimeZone& zone);

/// Both times of the event, or none when either reads in neither form.
std::optional<EventTimes> eventTimes(const CalendarEvent& event);
/// Strict overlap with the day: it starts before the next day begins and ends after this one
/// began, so an event ending exactly at midnight belongs to the day before only.
bool overlapsDay(const EventTimes& times, const QDate& day, const QTimeZone& zone);
/// Whether the event's readable times overlap the day.
bool isOnDay(const CalendarEvent& event, const QDate& day, const QTimeZone& zone);

/// Whether the calendar may show the task: not done (canceled passes), not made from a starred
/// e-mail or Slack message, and assigned to nobody or to the signed-in user (`meId`; none when
/// nobody is signed in).
bool isCalendarTask(const TaskItem& task, const std::optional<QString>& meId);
/// Whether the task's deadline day is `day`. A deadline that does not read is on no day.
bool isDueOn(const TaskItem& task, const QDate& day);

/// Where the calendar shows a task on a day: in the all-day strip when it is a calendar task due
/// that day, as a block of the grid when it is one reminded that day (both can hold).
struct TaskPlace
{
    bool due = false;
    bool reminded = false;
    bool shown() const { return due || reminded; }
    friend bool operator==(const TaskPlace&, const TaskPlace&) = default;
};
TaskPlace placeOn(const TaskItem& task, const std::optional<QString>& meId, const QDate& day, const QTimeZone& zone);

/// The tasks a day of the calendar shows, pointing into the collection they were picked from.
struct DayTasks
{
    /// Due that day: the all-day strip.
    QList<const TaskItem*> due;
    /// Reminded that day: the blocks of the hour grid.
    QList<const TaskItem*> reminded;
};

/// Picks the calendar's tasks (`isCalendarTask`) that are due or reminded on `day`, in the
/// collection's order.
DayTasks dayTasks(
    const QHash<QString, TaskItem>& tasks, const std::optional<QString>& meId, const QDate& day, const QTimeZone& zone);
DayTasks dayTasks(const TaskMap& tasks, const std::optional<QString>& meId, const QDate& day, const QTimeZone& zone);

/// The day as its weekday, day of the month and month in full, in the locale's order and without
/// the year ("Friday, March 14", "vendredi 14 mars").
QString dayTitle(const QDate& day, const QLocale& locale);
/// The locale's long date format with its year and the text that joins the year removed.
QString dayTitleFormat(const QLocale& locale);

} // namespace CalendarDay
