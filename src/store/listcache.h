#pragma once

#include "store/tasklist.h"

#include <QHash>
#include <QString>
#include <memory>

class ListMembership;

/// The store's list cache: each list asked for since the cache was last emptied, under the list's
/// key (`ListFilter::identity`), and the membership index those lists were cut from. Every list
/// shares its tasks with the index, so the cache holds one copy of the collection however many
/// lists it keeps. Emptying the cache drops the lists and the index together.
class ListCache
{
public:
    using Lists = QHash<QString, TaskList>;

    /// Nothing cached: no list and no index.
    bool isEmpty() const { return m_lists.isEmpty() && !m_index; }
    bool contains(const QString& key) const { return m_lists.contains(key); }
    Lists::const_iterator constFind(const QString& key) const { return m_lists.constFind(key); }
    Lists::const_iterator cend() const { return m_lists.cend(); }
    void insert(const QString& key, const TaskList& list) { m_lists.insert(key, list); }
    TaskList& operator[](const QString& key) { return m_lists[key]; }
    void clear()
    {
        m_lists.clear();
        m_index.reset();
    }

    /// The index the cached lists were cut from; none until a list or a count is asked for.
    const std::shared_ptr<const ListMembership>& index() const { return m_index; }
    void setIndex(std::shared_ptr<const ListMembership> index) { m_index = std::move(index); }

private:
    Lists m_lists;
    std::shared_ptr<const ListMembership> m_index;
};
