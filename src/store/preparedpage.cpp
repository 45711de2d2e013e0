#include "preparedpage.h"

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
