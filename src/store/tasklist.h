#pragma once

#include "model/taskitem.h"
#include "store/taskmap.h"

#include <QList>
#include <QStringList>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

/// The tasks of one list in display order, as a read-only view that shares its tasks with the
/// collection it was cut from: copying a list copies two pointers, never a task. The tasks stay
/// alive and unchanged for as long as any copy of the list exists, whatever the store does to its
/// own collection meanwhile.
class TaskList
{
public:
    /// Rows point at tasks that the owner of the vector keeps alive.
    using Rows = std::vector<const TaskItem*>;

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TaskItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const TaskItem*;
        using reference = const TaskItem&;

        const_iterator() = default;
        explicit const_iterator(Rows::const_iterator at)
            : m_at(at)
        { }
        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
        friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

    private:
        Rows::const_iterator m_at;
    };
    using iterator = const_iterator;

    /// No tasks.
    TaskList() = default;
    /// A list that holds its own copies of `tasks`.
    TaskList(std::initializer_list<TaskItem> tasks);
    explicit TaskList(QList<TaskItem> tasks);
    /// A list over `rows`, whose owner also keeps the tasks the rows point at alive.
    explicit TaskList(std::shared_ptr<const Rows> rows);
    /// Every task of the collection, in its order, sharing the collection's records.
    static TaskList of(const TaskMap& tasks);

    qsizetype size() const { return m_rows ? qsizetype(m_rows->size()) : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const TaskItem& at(qsizetype row) const { return *(*m_rows)[size_t(row)]; }
    const TaskItem& operator[](qsizetype row) const { return at(row); }

    const_iterator begin() const { return m_rows ? const_iterator(m_rows->cbegin()) : const_iterator(); }
    const_iterator end() const { return m_rows ? const_iterator(m_rows->cend()) : const_iterator(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    /// Where each row's task lives; valid while this list (or a copy of it) exists.
    std::span<const TaskItem* const> rows() const
    {
        return m_rows ? std::span<const TaskItem* const>(*m_rows) : std::span<const TaskItem* const>();
    }

    /// The ids of the tasks in list order.
    QStringList ids() const;
    /// Own copies of the tasks, for a caller that keeps them beyond the list.
    QList<TaskItem> toList() const;
    /// The same as `toList()`, for code written against a plain list. Copies every task.
    operator QList<TaskItem>() const { return toList(); }

private:
    std::shared_ptr<const Rows> m_rows;
};
