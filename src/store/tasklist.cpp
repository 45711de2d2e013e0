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
    for (const TaskItem& task : std::as_const(owned->tasks))
        owned->rows.push_back(&task);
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
