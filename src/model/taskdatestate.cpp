/*
 * Works out a task's deadline state, lateness and reminder label from its date texts. The texts
 * are parsed on each call and compared with the clock and time zone that `Environment` gives, so
 * results change as time passes though the task does not. A missing or unreadable date counts as
 * no date.
 */
#include "environment.h"
#include "isodates.h"
#include "taskitem.h"
#include "timeformat.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

DueStatus dueStatusOn(const std::optional<QString>& dueDate, const QDate& today)
{
    if (!dueDate)
        return DueStatus::None;
    const auto due = WallTime::parseDayDate(*dueDate);
    if (!due)
        return DueStatus::None;
    if (*due < today)
        return DueStatus::Overdue;
    // With today the 10th, the limit is the 12th: the 9th is overdue, the 10th and 11th are soon,
    // the 12th is later.
    const QDate limit = today.addDays(2);
    if (!limit.isValid())
        return DueStatus::Later;
    return *due < limit ? DueStatus::Soon : DueStatus::Later;
}

} // namespace

std::optional<QString> TaskItem::reminderLabel() const
{
    const auto instant = parseISODate(remindAt);
    if (!instant)
        return std::nullopt;
    const QTime time = Environment::toLocal(*instant).time();
    return relativeDayLabel(*instant, true) + u' ' + TimeFormat::shortTime(time, Environment::locale());
}

DueStatus TaskItem::dueStatus() const
{
    return dueStatusOn(dueDate, WallTime::localDate(Environment::now(), Environment::timeZone()));
}

bool TaskItem::isLate() const
{
    if (status != TaskStatus::Open)
        return false;
    return isLate(Environment::now());
}

bool TaskItem::isLate(const QDateTime& at) const
{
    // The day is taken at the same instant as the reminder test, so one call cannot straddle midnight.
    if (dueStatusOn(dueDate, WallTime::localDate(at, Environment::timeZone())) == DueStatus::Overdue)
        return true;
    const auto reminder = parseISODate(remindAt);
    // Strictly before: a reminder due exactly at `at` is not late yet.
    return reminder && *reminder < at;
}
