/*
 * Folds the writes made since the index was built into one change per task id. The next reader
 * applies those changes, or builds the index afresh once too many tasks were written.
 */
#include "listcache.h"

#include "store/listmembership.h"

void ListCache::noteChange(const TaskMap::Record& before, const TaskMap::Record& after)
{
    if (!m_index || m_overflow)
        return;
    const QString& id = after ? after->task.id : before->task.id;
    const auto noted = m_changes.find(id);
    // The first `before` stays, as the index still holds that state: A to B, then B to C, is kept
    // as A to C.
    if (noted != m_changes.end()) {
        noted->after = after;
        return;
    }
    if (m_changes.size() >= maxChanges) {
        m_overflow = true;
        m_changes.clear();
        return;
    }
    m_changes.insert(id, TaskChange{before, after});
}

void ListCache::setIndex(std::shared_ptr<const ListMembership> index)
{
    m_index = std::move(index);
    m_lists.clear();
    m_changes.clear();
    m_overflow = false;
}

const ListMembership& ListCache::membership(
    const TaskMap& tasks, const std::optional<Me>& me, const QDateTime& now, const QTimeZone& zone)
{
    if (!m_index || m_overflow)
        setIndex(std::make_shared<const ListMembership>(tasks, me, now, zone));
    else if (!m_index->isCurrent(tasks, now, zone))
        setIndex(std::make_shared<const ListMembership>(m_index->updated(tasks, changes(), now, zone)));
    return *m_index;
}
