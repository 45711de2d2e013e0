/*
 * Builds the pointer rows behind a task list and copies ids or tasks out of them. Tasks and rows
 * share one block, so the last copy of a list frees both. Empty input gives a null pointer, which
 * reads as size zero.
 */
#include "tasklist.h"

namespace {

// The rows of a list that owns its tasks, in one allocation with them.
struct OwnedRows
{
    QList<TaskItem> tasks;
    TaskList::Rows rows;
};

std::shared_ptr<const TaskList::Rows> own(QList<TaskItem> tasks)
{
    if (tasks.isEmpty())
        return nullptr;
    auto owned = std::make_shared<OwnedRows>();
    owned->tasks = std::move(tasks);
    owned->rows.reserve(size_t(owned->tasks.size()));
    // Iterating as const avoids a detach, which would copy every task if the caller still shares
    // the list.
    for (const TaskItem& task : std::as_const(owned->tasks))
        owned->rows.push_back(&task);
    // The aliasing pointer points at the rows but counts references on the whole block.
    return std::shared_ptr<const TaskList::Rows>(owned, &owned->rows);
}

} // namespace

TaskList::TaskList(std::initializer_list<TaskItem> tasks)
    : m_rows(own(QList<TaskItem>(tasks)))
{ }

TaskList::TaskList(QList<TaskItem> tasks)
    : m_rows(own(std::move(tasks)))
{ }

TaskList::TaskList(std::shared_ptr<const Rows> rows)
    : m_rows(std::move(rows))
{ }

namespace {

// The rows of every task of a collection, with the collection that keeps them alive.
struct SharedRows
{
    TaskMap tasks;
    TaskList::Rows rows;
};

} // namespace

TaskList TaskList::of(const TaskMap& tasks)
{
    if (tasks.isEmpty())
        return {};
    auto shared = std::make_shared<SharedRows>();
    // Copying the map shares its records, so the addresses taken below outlast later writes to the
    // source.
    shared->tasks = tasks;
    shared->rows.reserve(size_t(tasks.size()));
    for (const TaskItem& task : tasks)
        shared->rows.push_back(&task);
    return TaskList(std::shared_ptr<const Rows>(shared, &shared->rows));
}

QStringList TaskList::ids() const
{
    QStringList ids;
    ids.reserve(size());
    for (const TaskItem& task : *this)
        ids.append(task.id);
    return ids;
}

QList<TaskItem> TaskList::toList() const
{
    QList<TaskItem> tasks;
    tasks.reserve(size());
    for (const TaskItem& task : *this)
        tasks.append(task);
    return tasks;
}
