#pragma once

#include "model/jsonvalue.h"
#include "model/me.h"
#include "model/repeatrule.h"
#include "model/taskitem.h"
#include "store/listfilter.h"
#include "store/tasklist.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTimeZone>
#include <memory>
#include <optional>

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

/// Every list of one task collection for one user at one instant. Built once: one walk that reads
/// each task's dates and routes it to its family, then one sort per family. A family list (All's
/// ordinary tasks, Repeating, Read later, Starred emails, Slack, Completed) is then shared as it
/// is, the other lists are cut from the ordinary family by flags kept per row, and every count is
/// known without cutting anything. Holds a shared copy of the collection, which every list taken
/// from it shares: later writes to the caller's collection reach neither. Copies share the index.
class ListMembership
{
public:
    /// No user: every list is empty.
    ListMembership(const QHash<QString, TaskItem>& tasks, const std::optional<Me>& me, const QDateTime& now,
        const QTimeZone& zone);

    /// The list's tasks in display order.
    TaskList tasks(const ListFilter& list) const;
    /// How many tasks the list holds, without cutting the list.
    qsizetype count(const ListFilter& list) const;
    /// The ids of the list's tasks in display order.
    QStringList ids(const ListFilter& list) const;

    /// Whether `tasks` was the collection this was built from (and nothing has written it since).
    bool builtFrom(const QHash<QString, TaskItem>& tasks) const;

private:
    struct Index;
    std::shared_ptr<const Index> m_index;
};

/// A list's tasks in display order, computed without any cache.
TaskList computeList(const QHash<QString, TaskItem>& tasks, const ListFilter& list, const std::optional<Me>& me,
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
