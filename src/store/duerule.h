#pragma once

#include "model/me.h"
#include "model/taskitem.h"
#include "store/taskmap.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <map>
#include <optional>

class Store;

/// Which tasks are due at one moment for the signed-in user: open and canceled tasks of the user
/// (or of nobody) whose reminder is at or before the moment, or whose deadline is the moment's day
/// or earlier. Reads the zone and the day once for a whole walk over the tasks.
class DueRule
{
public:
    DueRule(const QDateTime& clock, const std::optional<Me>& me);
    /// The rule in `zone` rather than the zone of the moment; callable from any thread.
    DueRule(const QDateTime& clock, const std::optional<Me>& me, const QTimeZone& zone);

    /// The task's place among the due ones (the reminder whenever there is one, even when the
    /// deadline lies earlier), or none when it is not due.
    std::optional<QDateTime> key(const TaskItem& task) const;
    /// Whether the task is due and, when it is not, the reminder that makes it due later on the
    /// same day.
    struct Standing
    {
        bool due = false;
        std::optional<QDateTime> dueLater;
    };
    Standing standing(const TaskItem& task) const;

    const QDateTime& clock() const { return m_clock; }
    const std::optional<QString>& userId() const { return m_me; }
    const QTimeZone& zone() const { return m_zone; }
    /// The moment's day in the zone.
    QDate day() const { return m_day; }
    /// Whether every moment of the same day gives the same deadlines: the day's end is a time the
    /// zone can express.
    bool dayBounded() const { return m_dayBounded; }

private:
    struct Dates
    {
        std::optional<QDateTime> reminder;
        // The deadline, when it is the moment's day or earlier.
        std::optional<QDateTime> deadline;
    };
    // None for a task that is never due for the user (done, someone else's, undated).
    std::optional<Dates> dates(const TaskItem& task) const;

    QDateTime m_clock;
    std::optional<QString> m_me;
    QTimeZone m_zone;
    QDate m_day;
    QDateTime m_tomorrow;
    bool m_dayBounded = false;
};

/// How many of the store's `dueItems()` there are, without copying or ordering them.
qsizetype dueCount(const Store& store);

/// `dueCount` kept up to date from the store's writes (`Store::taskRecordsWritten`): a write costs
/// the tasks it wrote, and a new minute of the same day only the reminders it passes. Everything
/// is counted again on a new day, another user or zone, or a replaced collection.
class DueTally
{
public:
    /// A tally of `tasks` for `me` at `clock` in `zone`, counted on any thread; `count` takes it
    /// for a store that holds these tasks, and counts again if the user or the zone differ.
    static DueTally of(
        const TaskMap& tasks, const QDateTime& clock, const std::optional<Me>& me, const QTimeZone& zone);
    /// Takes writes of the store this tally counts, as the store announces them.
    void note(const QList<TaskChange>& changes, bool replaced);
    /// The store's `dueCount` now.
    qsizetype count(const Store& store);

private:
    void recount(const Store& store);
    void countAll(const TaskMap& tasks);
    void apply(const TaskChange& change);
    void add(const TaskItem& task, int sign);
    // Moves the clock forward within the day; false when only counting again can follow it.
    bool advance(const Store& store);

    std::optional<DueRule> m_rule;
    qsizetype m_due = 0;
    // How many tasks the tally has seen: a cheap check that no write went unannounced.
    qsizetype m_size = 0;
    // Tasks not due yet whose reminder falls later in the rule's day, by reminder.
    std::multimap<qint64, QString> m_later;
    QList<TaskChange> m_noted;
    bool m_replaced = false;
};
