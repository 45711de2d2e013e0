#pragma once

#include "model/taskitem.h"
#include "store/persistenthash.h"

#include <QHash>
#include <QList>
#include <QString>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>

/// The store's tasks by id, each one a shared record that never changes once made. Copying the map
/// copies one pointer, and a write to a copy copies only the few nodes on the way to its task
/// (`PersistentHash`): the snapshot write, the list index and background jobs each keep a copy
/// and go on reading the tasks as they were, whatever the store writes meanwhile, and no write
/// copies the whole collection. Reads like a `QHash<QString, TaskItem>`; its order is the order
/// of the ids' hashes, as unspecified as a `QHash`'s.
class TaskMap
{
public:
    /// A stored task and the hash of its entry, made once with the record.
    struct Entry
    {
        explicit Entry(TaskItem item);
        TaskItem task;
        size_t hash = 0;
    };
    using Record = std::shared_ptr<const Entry>;

    /// The hash of a task's id.
    struct IdHash
    {
        size_t operator()(QStringView id) const;
    };
    /// The id a record is kept under, read in place.
    struct RecordId
    {
        QStringView operator()(const Record& record) const { return record->task.id.view(); }
    };
    /// Records under their own ids: the key is a view of the record's id text, not a copy beside it.
    using Records = PersistentHash<QStringView, Record, IdHash, RecordId>;
    /// Records under another key (a snapshot edited by hand can name a task by any key).
    using ForeignRecords = PersistentHash<QString, Record, IdHash>;

    /// The record of a task, with its hash.
    static Record makeRecord(TaskItem task);

    /// The records under their own ids, then the few under another key.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TaskItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const TaskItem*;
        using reference = const TaskItem&;

        const_iterator() = default;
        const_iterator(Records::const_iterator own, ForeignRecords::const_iterator foreign)
            : m_own(own)
            , m_foreign(foreign)
        { }
        /// The id; shares the record's text, so it costs no copy.
        QString key() const { return inOwn() ? m_own->value->task.id.toString() : m_foreign->key; }
        const TaskItem& value() const { return record()->task; }
        const Record& record() const { return inOwn() ? m_own->value : m_foreign->value; }
        reference operator*() const { return value(); }
        pointer operator->() const { return &value(); }
        const_iterator& operator++()
        {
            if (inOwn())
                ++m_own;
            else
                ++m_foreign;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        bool inOwn() const { return m_own != Records::const_iterator(); }

        Records::const_iterator m_own;
        ForeignRecords::const_iterator m_foreign;
    };
    using iterator = const_iterator;

    /// The ids, in the map's order.
    class key_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = QString;

        key_iterator() = default;
        explicit key_iterator(const_iterator at)
            : m_at(at)
        { }
        reference operator*() const { return m_at.key(); }
        key_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        key_iterator operator++(int)
        {
            key_iterator before = *this;
            ++m_at;
            return before;
        }
        friend bool operator==(const key_iterator&, const key_iterator&) = default;

    private:
        const_iterator m_at;
    };

    TaskMap() = default;
    /// Records of plain tasks, under the same keys.
    TaskMap(const QHash<QString, TaskItem>& tasks);
    TaskMap(std::initializer_list<std::pair<QString, TaskItem>> tasks);

    qsizetype size() const { return m_records.size() + m_foreign.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool contains(const QString& id) const { return found(id) != nullptr; }

    const_iterator begin() const { return const_iterator(m_records.begin(), m_foreign.begin()); }
    const_iterator end() const { return {}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_iterator constFind(const QString& id) const;
    const_iterator find(const QString& id) const { return constFind(id); }
    key_iterator keyBegin() const { return key_iterator(begin()); }
    key_iterator keyEnd() const { return key_iterator(end()); }

    /// The task, or a default one when the map holds none under the id.
    TaskItem value(const QString& id) const;
    /// The task, or null.
    const TaskItem* task(const QString& id) const;
    /// The record, or null.
    Record record(const QString& id) const;
    QList<QString> keys() const;
    QList<TaskItem> values() const;
    QHash<QString, TaskItem> toHash() const;
    /// `toHash()`, for code written against a plain map. Copies every task, so it is never made
    /// behind the caller's back: pointers into the copy die with it.
    explicit operator QHash<QString, TaskItem>() const { return toHash(); }

    void insert(const QString& key, Record record);
    void insert(const QString& key, const TaskItem& task) { insert(key, makeRecord(task)); }
    /// Under the task's own id.
    void insert(const Record& record) { insert(record->task.id, record); }
    void emplace(const QString& key, TaskItem task) { insert(key, makeRecord(std::move(task))); }
    bool remove(const QString& id) { return m_records.remove(id) || (!m_foreign.isEmpty() && m_foreign.remove(id)); }
    void erase(const_iterator at);
    /// Nothing to make room for: kept for code written against a plain map.
    void reserve(qsizetype) { }
    void clear()
    {
        m_records.clear();
        m_foreign.clear();
    }

    /// Whether the two are copies of one map that neither has written since.
    bool isSharedWith(const TaskMap& other) const
    {
        return m_records.isSharedWith(other.m_records) && m_foreign.isSharedWith(other.m_foreign);
    }

    /// The same keys with equal tasks; shared records compare without reading them.
    friend bool operator==(const TaskMap& a, const TaskMap& b);
    friend bool operator==(const TaskMap& a, const QHash<QString, TaskItem>& b);

private:
    // The record under the key, or null.
    const Record* found(const QString& key) const;

    Records m_records;
    ForeignRecords m_foreign;
};

extern template class PersistentHash<QStringView, TaskMap::Record, TaskMap::IdHash, TaskMap::RecordId>;
extern template class PersistentHash<QString, TaskMap::Record, TaskMap::IdHash>;

/// One write of a task collection: the record before (none for a new task) and after (none for a
/// removal).
struct TaskChange
{
    TaskMap::Record before;
    TaskMap::Record after;
};
