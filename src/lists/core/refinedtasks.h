#pragma once

#include "model/taskitem.h"
#include "store/listrefine.h"
#include "store/taskkeys.h"

#include <functional>
#include <span>

/// A list refinement applied to the tasks of a list: which tasks its filters keep, and in which
/// order it shows them. Read through each task's list keys, so a pass over 50,000 tasks compares
/// numbers.
namespace RefinedTasks {

/// Comment counts by task, read only when the "messages" filter asks.
using CommentCount = std::function<qint64(const TaskItem&)>;

/// Whether the task passes the one filter.
bool matches(ListRefine::Show filter, const TaskKeys::Keyed& task, const CommentCount& comments);
/// Whether the task passes every filter of the refinement (stopping at the first that fails).
bool keeps(const ListRefine& refine, const TaskKeys::Keyed& task, const CommentCount& comments);

/// The tasks that pass every filter, in their order, then stably ordered by the refinement's sort:
/// by date the reminder, else noon of the deadline day, else the far future.
TaskKeys::Tasks apply(
    const ListRefine& refine, std::span<const TaskKeys::Keyed> tasks, const CommentCount& comments, TaskKeys& keys);
/// Orders the rows in place by the refinement's sort; equal keys keep their order.
void order(const ListRefine& refine, TaskKeys::Tasks& rows, TaskKeys& keys);

} // namespace RefinedTasks
