/*
 * Stores tasks as immutable shared records in two persistent maps and answers lookups, copies and
 * comparisons over both. insert() picks the map by comparing the key with the task's id and clears
 * the key from the other one. Lookups try m_records first and turn to m_foreign only on a miss.
 */
#include "taskmap.h"

#include "store/persistenthashimpl.h"

#include <QHashSeed>

// The member definitions come from the implementation header, so both maps are instantiated here,
// matching the extern declarations.
template class PersistentHash<QStringView, TaskMap::Record, TaskMap::IdHash, TaskMap::RecordId>;
template class PersistentHash<QString, TaskMap::Record, TaskMap::IdHash>;

// `task` is declared before `hash`, so it is already filled when the hash reads it; `item` has
// been moved from by then.
TaskMap::Entry::Entry(TaskItem item)
    : task(std::move(item))
    // The id is one of the task's fields, so hashing the record covers the entry.
    , hash(qHash(task, QHashSeed::globalSeed()))
{ }

size_t TaskMap::IdHash::operator()(QStringView id) const
{
    return qHash(id, QHashSeed::globalSeed());
}

TaskMap::Record TaskMap::makeRecord(TaskItem task)
{
    return std::make_shared<const Entry>(std::move(task));
}

TaskMap::TaskMap(const QHash<QString, TaskItem>& tasks)
{
    for (auto it = tasks.cbegin(); it != tasks.cend(); ++it)
        m_records.insert(it.key(), makeRecord(it.value()));
}

TaskMap::TaskMap(std::initializer_list<std::pair<QString, TaskItem>> tasks)
{
    for (const auto& [key, task] : tasks)
        m_records.insert(key, makeRecord(task));
}

void TaskMap::insert(const QString& key, Record record)
{
    if (record && key == record->task.id) {
        m_records.insert(key, std::move(record));
        if (!m_foreign.isEmpty())
            m_foreign.remove(key);
    } else {
        // A task with id "a" inserted under key "b" lands here. An older record left in m_records
        // under "b" would hide it, because found() looks there first.
        m_foreign.insert(key, std::move(record));
        m_records.remove(key);
    }
}

const TaskMap::Record* TaskMap::found(const QString& key) const
{
    if (const Records::Entry* own = m_records.find(key))
        return &own->value;
    if (m_foreign.isEmpty())
        return nullptr;
    const ForeignRecords::Entry* foreign = m_foreign.find(key);
    return foreign ? &foreign->value : nullptr;
}

TaskMap::const_iterator TaskMap::constFind(const QString& id) const
{
    // A hit is paired with the start of m_foreign, so stepping on from it still reaches the
    // foreign records.
    if (const auto own = m_records.constFind(id); own != m_records.end())
        return const_iterator(own, m_foreign.begin());
    if (m_foreign.isEmpty())
        return end();
    // The empty first half marks the own records as passed, so the iterator reads from m_foreign.
    return const_iterator({}, m_foreign.constFind(id));
}

TaskItem TaskMap::value(const QString& id) const
{
    const TaskItem* found = task(id);
    return found ? *found : TaskItem();
}

const TaskItem* TaskMap::task(const QString& id) const
{
    const Record* record = found(id);
    return record ? &(*record)->task : nullptr;
}

TaskMap::Record TaskMap::record(const QString& id) const
{
    const Record* record = found(id);
    // The copy shares ownership, so the record survives removal from the map, unlike the bare
    // pointer from task().
    return record ? *record : Record();
}

void TaskMap::erase(const_iterator at)
{
    // The key lives in the entry that goes.
    const QString id = at.key();
    remove(id);
}

QList<QString> TaskMap::keys() const
{
    QList<QString> ids;
    ids.reserve(size());
    for (auto it = begin(); it != end(); ++it)
        ids.append(it.key());
    return ids;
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
    // Equal sizes let one pass over `a` suffice: if both hold two keys and both of a's are found
    // in `b`, `b` has no third.
    if (a.size() != b.size())
        return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const TaskMap::Record* other = b.found(it.key());
        if (!other)
            return false;
        // The pointer test comes first, so only records made separately have their tasks compared.
        if (*other != it.record() && (*other)->task != it.value())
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
