#pragma once

#include "model/me.h"
#include "store/tasklist.h"
#include "store/taskmap.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class ListMembership;
class QTimeZone;

/// The store's list cache: each list asked for since the cache was last emptied, under the list's
/// key (`ListFilter::identity`), and the membership index those lists were cut from. Every list
/// shares its tasks with the index, so the cache holds one copy of the collection however many
/// lists it keeps.
///
/// Emptying the cache drops the lists. The index outlives them with the writes made since it was
/// built, so its next reader can bring it up to date from those writes instead of building it
/// afresh; only `clear()` (a new collection or a new user) drops it.
class ListCache
{
public:
    using Lists = QHash<QString, TaskList>;

    /// No list is cached.
    bool isEmpty() const { return m_lists.isEmpty(); }
    bool contains(const QString& key) const { return m_lists.contains(key); }
    Lists::const_iterator constFind(const QString& key) const { return m_lists.constFind(key); }
    Lists::const_iterator cend() const { return m_lists.cend(); }
    void insert(const QString& key, const TaskList& list) { m_lists.insert(key, list); }
    TaskList& operator[](const QString& key) { return m_lists[key]; }
    /// Drops the lists; the index stays, to be brought up to date by its next reader.
    void dropLists() { m_lists.clear(); }
    /// Drops the lists and the index.
    void clear()
    {
        m_lists.clear();
        m_index.reset();
        m_changes.clear();
        m_overflow = false;
    }

    /// Notes one write of the tasks since the index was built (nothing without an index).
    void noteChange(const TaskMap::Record& before, const TaskMap::Record& after);

    /// The index for `tasks` (the collection whose writes were noted) at `now`: the cached one
    /// while it is current, else the cached one brought up to date from the writes noted since,
    /// else a new one. Replaces the cached index when it was not current.
    const ListMembership& membership(
        const TaskMap& tasks, const std::optional<Me>& me, const QDateTime& now, const QTimeZone& zone);

    /// The index the cached lists were cut from; none until a list or a count is asked for.
    const std::shared_ptr<const ListMembership>& index() const { return m_index; }
    /// Replaces the index, which is current: the lists cut from the previous one go with it.
    void setIndex(std::shared_ptr<const ListMembership> index);
    /// The writes since the index was built, one per task, oldest state first.
    QList<TaskChange> changes() const { return m_changes.values(); }
    /// So many writes that building afresh is the better way to bring the index up to date.
    bool overflowed() const { return m_overflow; }

private:
    // Past this many written tasks the writes are no longer noted.
    static constexpr qsizetype maxChanges = 8192;

    Lists m_lists;
    std::shared_ptr<const ListMembership> m_index;
    QHash<QString, TaskChange> m_changes;
    bool m_overflow = false;
};
