#include "taskmap.h"

#include <QHashSeed>

TaskMap::Entry::Entry(TaskItem item)
    : task(std::move(item))
    // The id is one of the task's fields, so hashing the record covers the entry.
    , hash(qHash(task, QHashSeed::globalSeed()))
{ }

TaskMap::Record TaskMap::makeRecord(TaskItem task)
{
    return std::make_shared<const Entry>(std::move(task));
}

TaskMap::TaskMap(const QHash<QString, TaskItem>& tasks)
{
    m_records.reserve(tasks.size());
    for (auto it = tasks.cbegin(); it != tasks.cend(); ++it)
        m_records.insert(it.key(), makeRecord(it.value()));
}

TaskMap::TaskMap(std::initializer_list<std::pair<QString, TaskItem>> tasks)
{
    m_records.reserve(qsizetype(tasks.size()));
    for (const auto& [key, task] : tasks)
        m_records.insert(key, makeRecord(task));
}

TaskItem TaskMap::value(const QString& id) const
{
    const TaskItem* found = task(id);
    return found ? *found : TaskItem();
}

const TaskItem* TaskMap::task(const QString& id) const
{
    const auto found = m_records.constFind(id);
    return found == m_records.cend() ? nullptr : &found.value()->task;
}

QList<TaskItem> TaskMap::values() const
{
    QList<TaskItem> tasks;
    tasks.reserve(size());
    for (const TaskItem& task : *this)
        tasks.append(task);
    return tasks;
}

QHash<QString, TaskItem> TaskMap::toHash() const
{
    QHash<QString, TaskItem> tasks;
    tasks.reserve(size());
    for (auto it = begin(); it != end(); ++it)
        tasks.insert(it.key(), it.value());
    return tasks;
}

bool operator==(const TaskMap& a, const TaskMap& b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (auto it = a.m_records.cbegin(); it != a.m_records.cend(); ++it) {
        const auto other = b.m_records.constFind(it.key());
        if (other == b.m_records.cend())
            return false;
        if (other.value() != it.value() && other.value()->task != it.value()->task)
            return false;
    }
    return true;
}

bool operator==(const TaskMap& a, const QHash<QString, TaskItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        const TaskItem* task = a.task(it.key());
        if (!task || *task != it.value())
            return false;
    }
    return true;
}
