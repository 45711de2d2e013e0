/*
 * Answers what a sidebar list holds, how many tasks are in it and what it is called, and turns a
 * drop on a list into an edit of the task. Reads rest on a shared membership index that is given
 * the current tasks, user and time on each use, with finished lists cached under the filter's
 * identity. Edits go back through the store's own setters.
 */
#include "storelists.h"

#include "model/environment.h"
#include "store/listmembership.h"
#include "store/store.h"

#include <memory>

namespace {

// Can empty the list cache when it builds a new index, so do not hold an iterator into the cache
// across this call.
const ListMembership& membership(Store& store)
{
    return store.listCache().membership(store.tasks(), store.me(), Environment::now(), Environment::timeZone());
}

bool hasSource(Store& store, Origin::Provider provider)
{
    // A connected account settles the answer without needing the index.
    for (const Connection& connection : store.connections()) {
        if (connection.provider == provider)
            return true;
    }
    // The index keeps the count, so the sidebar's refresh walks no task.
    return membership(store).tasksFrom(provider) > 0;
}

} // namespace

namespace StoreLists {

TaskList listTasks(Store& store, const ListFilter& list)
{
    return readList(store, list).tasks;
}

ListRead readList(Store& store, const ListFilter& list)
{
    if (!store.me())
        return {};
    // Brought up to date first: a new index empties the cache, so a cached list is cut from it.
    const ListMembership& index = membership(store);
    const qsizetype late = index.counts(list).late;
    const QString key = list.identity();
    if (const auto cached = store.listCache().constFind(key); cached != store.listCache().cend())
        return {*cached, late};
    TaskList computed = index.tasks(list);
    // Stored under the filter's identity, so an equal filter asked later gets this list until the
    // cache is emptied.
    store.listCache().insert(key, computed);
    return {computed, late};
}

qsizetype listCount(Store& store, const ListFilter& list)
{
    if (!store.me())
        return 0;
    if (const auto cached = store.listCache().constFind(list.identity()); cached != store.listCache().cend())
        return cached->size();
    return membership(store).count(list);
}

ListMembership::Counts listCounts(Store& store, const ListFilter& list)
{
    if (!store.me())
        return {};
    return membership(store).counts(list);
}

TaskList computeList(const Store& store, const ListFilter& list, const std::optional<Me>& me)
{
    // The leading :: picks the global function over this one of the same name. `me` comes from the
    // caller and need not be the store's user.
    return ::computeList(store.tasks(), list, me, Environment::now(), Environment::timeZone());
}

QString listTitle(const Store& store, const ListFilter& list)
{
    if (list.kind() == ListFilter::Kind::Delegated) {
        if (const auto member = store.members().constFind(list.memberId()); member != store.members().cend())
            return member->name;
    }
    return list.title();
}

bool hasEmailSource(Store& store)
{
    return hasSource(store, Origin::Provider::Gmail);
}

bool hasSlackSource(Store& store)
{
    return hasSource(store, Origin::Provider::Slack);
}

// The task pointer is null when the id is not stored, and dropOnList decides what that means.
// Reminders and repeats go through their setters instead of a bare patch, so the notification
// permission is asked for and a repeat without dates gets its first reminder.
void dropTask(Store& store, const QString& id, const ListFilter& list)
{
    const auto stored = store.tasks().constFind(id);
    const TaskItem* task = stored != store.tasks().cend() ? &*stored : nullptr;
    const ListDrop drop = dropOnList(task, list);
    switch (drop.action) {
    case ListDrop::Action::Nothing:
        break;
    case ListDrop::Action::Reminder:
        store.setReminder(id, drop.reminder);
        break;
    case ListDrop::Action::Repeat:
        store.setRepeat(id, drop.rule);
        break;
    case ListDrop::Action::Patch:
        store.update(id, drop.patch);
        break;
    }
}

} // namespace StoreLists
