#pragma once

#include "model/jsonvalue.h"
#include "model/me.h"
#include "model/repeatrule.h"
#include "model/taskitem.h"
#include "store/listfilter.h"
#include "store/tasklist.h"
#include "store/taskmap.h"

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
/// is, the other lists are cut from the ordinary family by flags kept per row, and every count
/// (late tasks included) is known without cutting anything. Holds a shared copy of the
/// collection, which every list taken from it shares: later writes to the caller's collection
/// reach neither. Copies share the index.
///
/// A few writes, or the passing of time within the same day, are applied by `updated`: only the
/// tasks written, and those whose reminder has passed, are taken out and put back in their place.
class ListMembership
{
public:
    /// How many tasks a list holds, and how many of them are late.
    struct Counts
    {
        qsizetype total = 0;
        qsizetype late = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };

    /// No user: every list is empty.
    ListMembership(const TaskMap& tasks, const std::optional<Me>& me, const QDateTime& now, const QTimeZone& zone);

    /// The same lists for `tasks`, which is the collection this was built from with `changes`
    /// applied, at `now`. The result is what building afresh gives, except that tasks whose order
    /// ties keep no particular order.
    ListMembership updated(
        const TaskMap& tasks, const QList<TaskChange>& changes, const QDateTime& now, const QTimeZone& zone) const;
    /// Built from `tasks` and still exact at `now`: the day has not changed and no reminder has
    /// passed since.
    bool isCurrent(const TaskMap& tasks, const QDateTime& now, const QTimeZone& zone) const;

    /// The list's tasks in display order.
    TaskList tasks(const ListFilter& list) const;
    /// How many tasks the list holds, without cutting the list.
    qsizetype count(const ListFilter& list) const;
    /// The list's total and late counts, without cutting the list. Completed tasks are never late.
    Counts counts(const ListFilter& list) const;
    /// The ids of the list's tasks in display order.
    QStringList ids(const ListFilter& list) const;
    /// How many tasks of the whole collection, whatever their state or assignee, came from the
    /// provider.
    qsizetype tasksFrom(Origin::Provider provider) const;

    /// Whether `tasks` was the collection this was built from (and nothing has written it since).
    bool builtFrom(const TaskMap& tasks) const;

private:
    struct Index;
    explicit ListMembership(std::shared_ptr<const Index> index);
    std::shared_ptr<const Index> m_index;
};

/// A list's tasks in display order, computed without any cache.
TaskList computeList(const TaskMap& tasks, const ListFilter& list, const std::optional<Me>& me, const QDateTime& now,
    const QTimeZone& zone);

/// Sorts `tasks` in the lists' order: the smart order of `taskOrder` at `now`, tasks it cannot tell
/// apart by id. Reads each task's dates once instead of at every comparison.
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
