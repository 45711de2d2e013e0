/*
 * Narrows a list's tasks and sorts what is left. `apply` copies the tasks that pass `keeps`, which
 * asks `matches` about each filter that is on, and then lets `order` sort the copy in place; the
 * span passed in is left as it was.
 */
#include "refinedtasks.h"

namespace RefinedTasks {

using Show = ListRefine::Show;
using Sort = ListRefine::Sort;

bool matches(Show filter, const TaskKeys::Keyed& task, const CommentCount& comments)
{
    switch (filter) {
    case Show::Flagged:
        return task.task->important;
    case Show::Reminder:
        return task.keys->reminder != TaskKeys::none;
    case Show::Deadline:
        return task.keys->deadline() != TaskKeys::none;
    // The exact opposite of having a reminder or a deadline, so combined with either of those
    // filters it keeps no task.
    case Show::Undated:
        return task.keys->reminder == TaskKeys::none && task.keys->deadline() == TaskKeys::none;
    case Show::Link:
        return task.task->link.has_value();
    case Show::Messages:
        // Without a count function each task counts as having no messages, and the filter keeps
        // nothing.
        return comments && comments(*task.task) > 0;
    case Show::Repeating:
        return task.task->repeat.has_value();
    }
    return false;
}

bool keeps(const ListRefine& refine, const TaskKeys::Keyed& task, const CommentCount& comments)
{
    // Filters that are off are skipped, so a refinement with none on keeps the task.
    for (Show filter : ListRefine::allShows) {
        if (refine.shows(filter) && !matches(filter, task, comments))
            return false;
    }
    return true;
}

TaskKeys::Tasks apply(
    const ListRefine& refine, std::span<const TaskKeys::Keyed> tasks, const CommentCount& comments, TaskKeys& keys)
{
    TaskKeys::Tasks rows;
    if (!refine.narrows()) {
        rows.assign(tasks.begin(), tasks.end());
    } else {
        for (const TaskKeys::Keyed& task : tasks) {
            if (keeps(refine, task, comments))
                rows.push_back(task);
        }
    }
    order(refine, rows, keys);
    return rows;
}

void order(const ListRefine& refine, TaskKeys::Tasks& rows, TaskKeys& keys)
{
    switch (refine.sort) {
    // Smart order is whatever order the rows came in, so the tasks must arrive already in the
    // list's own order.
    case Sort::Smart:
        return;
    case Sort::Newest:
        TaskKeys::sortByNewest(rows);
        return;
    case Sort::Date:
        TaskKeys::sortByKey(rows, [](const TaskKeys::Keys& task) { return task.dateKey(); });
        return;
    case Sort::Title:
        keys.sortByTitle(rows);
        return;
    }
}

} // namespace RefinedTasks
