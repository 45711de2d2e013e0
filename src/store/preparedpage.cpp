#include "preparedpage.h"

#include "store/listmembership.h"
#include "store/taskkeys.h"

PreparedPage PreparedPage::prepare(SyncPage page, const TaskMap& stored, const std::optional<QString>& userId)
{
    PreparedPage prepared;
    prepared.tasks.reserve(page.tasks.size());
    for (TaskItem& task : page.tasks) {
        Task entry;
        // An absent assignee equals an absent user: signed out, only unassigned tasks qualify.
        const bool ours = (userId && *userId == task.ownerId) || task.assigneeId == userId;
        entry.qualifies = !task.deletedAt && ours;
        entry.comparedWith = stored.record(task.id);
        entry.equal = entry.comparedWith && entry.comparedWith->task == task;
        // A task the store holds already keeps its record: nothing new is made for it.
        entry.record = entry.equal ? entry.comparedWith : TaskMap::makeRecord(std::move(task));
        prepared.tasks.append(std::move(entry));
    }
    page.tasks.clear();
    prepared.rest = std::move(page);
    return prepared;
}

PreparedPage PreparedPage::prepare(SyncPage page, PageBasis basis)
{
    PreparedPage prepared
        = prepare(std::move(page), basis.tasks, basis.me ? std::optional(basis.me->id) : std::nullopt);
    Merged merged;
    merged.tasks = basis.tasks;
    ListCache& lists = basis.lists;
    // The tasks this merge wrote so far; the others are still as they were compared.
    QSet<QString> written;
    for (const Task& entry : std::as_const(prepared.tasks)) {
        const QString& id = entry.record->task.id;
        if (basis.pending.contains(id))
            continue;
        // What the merge holds so far: a page naming a task twice merges both in turn.
        const TaskMap::Record before = written.contains(id) ? merged.tasks.record(id) : entry.comparedWith;
        if (entry.qualifies) {
            if (before && (before == entry.comparedWith ? entry.equal : before->task == entry.record->task))
                continue;
            merged.hashChange ^= (before ? before->hash : 0) ^ entry.record->hash;
            lists.noteChange(before, entry.record);
            merged.changes.append({before, entry.record});
            merged.tasks.insert(entry.record);
            written.insert(id);
        } else if (before) {
            merged.hashChange ^= before->hash;
            lists.noteChange(before, nullptr);
            merged.changes.append({before, nullptr});
            merged.tasks.remove(id);
            written.insert(id);
        } else {
            continue;
        }
        merged.touched = true;
    }
    if (merged.touched && lists.index()) {
        lists.membership(merged.tasks, basis.me, basis.now, basis.zone);
        merged.index = lists.index();
    }
    std::vector<TaskMap::Record> stored;
    for (const Task& entry : std::as_const(prepared.tasks)) {
        if (entry.qualifies && !entry.equal)
            stored.push_back(entry.record);
    }
    std::vector<const TaskItem*> replaced;
    for (const TaskChange& change : std::as_const(merged.changes)) {
        if (change.before)
            replaced.push_back(&change.before->task);
    }
    prepared.keys.push_back(std::make_shared<const PreparedKeys>(stored, std::move(replaced), basis.zone));
    // The lists cut from the basis's index go with it; only the collections stay to be compared.
    basis.lists = ListCache();
    merged.basis = std::move(basis);
    prepared.merged = std::move(merged);
    return prepared;
}

PreparedPage PreparedPage::prepare(SyncPage page, PreparedPage before)
{
    Merged& earlier = *before.merged;
    PageBasis after{
        earlier.tasks, ListCache(), earlier.basis.me, earlier.basis.pending, earlier.basis.now, earlier.basis.zone};
    if (earlier.index)
        after.lists.setIndex(earlier.index);
    PreparedPage next = prepare(std::move(page), std::move(after));
    const Merged& later = *next.merged;

    PreparedPage both = std::move(before);
    both.tasks.append(next.tasks);
    SyncPage& rest = both.rest;
    rest.comments.append(next.rest.comments);
    if (next.rest.notifications) {
        if (rest.notifications)
            rest.notifications->append(*next.rest.notifications);
        else
            rest.notifications = next.rest.notifications;
    }
    rest.users.append(next.rest.users);
    rest.cursor = next.rest.cursor;
    rest.hasMore = next.rest.hasMore;
    Merged& merged = *both.merged;
    merged.tasks = later.tasks;
    merged.hashChange ^= later.hashChange;
    merged.changes.append(later.changes);
    // An index that nothing wrote since is the earlier one still.
    if (later.touched)
        merged.index = later.index;
    merged.touched = merged.touched || later.touched;
    both.keys.insert(both.keys.end(), next.keys.begin(), next.keys.end());
    return both;
}
