#pragma once

#include "model/jsonvalue.h"
#include "model/me.h"
#include "model/repeatrule.h"
#include "model/taskitem.h"
#include "store/listfilter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTimeZone>
#include <optional>
#include <vector>

/// The family of lists an open task is routed to; the first rule that applies wins.
enum class TaskKind
{
    Slack,
    Email,
    ReadLater,
    Repeating,
    Ordinary
};

TaskKind taskKind(const TaskItem& task);

/// The order of the Completed list: latest completion first, tasks without one last.
bool completedAtDescending(const TaskItem& a, const TaskItem& b);

/// Every list of one task collection for one user at one instant. Built once (one walk, one
/// parse of each task's dates, one sort), then each list is a filtered walk of that order, so
/// the sidebar's eleven lists cost about one sort rather than eleven. Holds a shared copy of the
/// collection: later writes to the caller's collection do not reach it.
class ListMembership
{
public:
    /// No user: every list is empty.
    ListMembership(const QHash<QString, TaskItem>& tasks, const std::optional<Me>& me, const QDateTime& now,
        const QTimeZone& zone);

    /// The list's tasks in display order.
    QList<TaskItem> tasks(const ListFilter& list) const;
    qsizetype count(const ListFilter& list) const;
    /// The ids of the list's tasks in display order.
    QStringList ids(const ListFilter& list) const;

    /// Whether `tasks` was the collection this was built from (and nothing has written it since).
    bool builtFrom(const QHash<QString, TaskItem>& tasks) const { return m_source.isSharedWith(tasks); }

private:
    struct Entry
    {
        const TaskItem* task;
        TaskKind kind;
        bool today;
    };
    template <typename Visit> void walk(const ListFilter& list, Visit&& visit) const;

    QHash<QString, TaskItem> m_source;
    // Open tasks the user sees, in the smart order.
    std::vector<Entry> m_open;
    // Done tasks the user sees, latest completion first.
    std::vector<const TaskItem*> m_done;
};

/// A list's tasks in display order, computed without any cache.
QList<TaskItem> computeList(const QHash<QString, TaskItem>& tasks, const ListFilter& list, const std::optional<Me>& me,
    const QDateTime& now, const QTimeZone& zone);

/// Sorts `tasks` stably in the smart order of `taskOrder` at `now`, reading each task's dates
/// once instead of at every comparison.
void sortInTaskOrder(QList<TaskItem>& tasks, const QDateTime& now, const QTimeZone& zone);

/// What dropping a task on a list does to it.
struct ListDrop
{
    enum class Action
    {
        /// The drop changes nothing and queues nothing.
        Nothing,
        /// Set the reminder to `reminder`.
        Reminder,
        /// Give the task the repeat rule `rule`.
        Repeat,
        /// Apply `patch` as a task edit.
        Patch
    };
    Action action = Action::Nothing;
    QDateTime reminder;
    std::optional<RepeatRule> rule;
    JSONObject patch;
};

/// The edit that a drop on `list` makes to `task` (absent when the store does not hold the id).
/// Today's reminder is the default reminder slot at the current time.
ListDrop dropOnList(const TaskItem* task, const ListFilter& list);
