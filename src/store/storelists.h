#pragma once

#include "store/listfilter.h"
#include "store/listmembership.h"
#include "store/tasklist.h"

#include <QString>
#include <optional>

class Store;
class Me;

/// The sidebar's lists as the store answers them: each list's tasks in display order, kept in
/// the store's list cache until the tasks, the signed-in user or the minute change.
namespace StoreLists {

/// The list's tasks in display order, from the cache when it holds them. Empty when nobody is
/// signed in. Every list asked after one change shares one copy of the tasks.
TaskList listTasks(Store& store, const ListFilter& list);
/// A list's tasks with how many of them, at its head, are late.
struct ListRead
{
    TaskList tasks;
    /// The list's own order puts late tasks first: these many lead it.
    qsizetype late = 0;
};
/// `listTasks` with its late count, both read from the same state of the lists.
ListRead readList(Store& store, const ListFilter& list);
/// How many tasks the list holds (what the sidebar shows), without cutting the list itself.
qsizetype listCount(Store& store, const ListFilter& list);
/// How many tasks the list holds and how many of them are late, without cutting the list.
ListMembership::Counts listCounts(Store& store, const ListFilter& list);
/// The list computed afresh for `me`, bypassing the cache.
TaskList computeList(const Store& store, const ListFilter& list, const std::optional<Me>& me);
/// The header title: the assistant's name for a delegated list when the member is known,
/// otherwise the list's own title.
QString listTitle(const Store& store, const ListFilter& list);
/// Whether to offer Starred emails: a Gmail account is connected or any task came from Gmail.
bool hasEmailSource(Store& store);
/// Whether to offer Slack: a Slack account is connected or any task came from Slack.
bool hasSlackSource(Store& store);
/// Makes the task belong to the list where the user can set that (tag, flag, repeat, read later,
/// completion, assignee, a reminder today); a drop on All, Starred emails or Slack does nothing.
void dropTask(Store& store, const QString& id, const ListFilter& list);

} // namespace StoreLists
