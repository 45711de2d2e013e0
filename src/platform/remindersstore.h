#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

/// The desktop's shared store of task lists, which the import reads and completes. Its items are
/// iCalendar VTODO components, the form every Linux task store (Evolution Data Server, CalDAV)
/// keeps them in. Every operation may suspend; none throws: a store that cannot be reached gives
/// no access, no lists, no items and saves nothing.
///
/// Completing works in two steps, like a transaction: `setCompleted` prepares the change and
/// `commit` writes every prepared change at once.
class RemindersStore
{
public:
    /// One task list.
    struct List
    {
        /// Unique in the store.
        QString id;
        QString title;

        friend bool operator==(const List&, const List&) = default;
    };

    /// One task as the store holds it.
    struct Reminder
    {
        /// Unique in the store; `item()` finds the task again by it.
        QString id;
        /// The list that holds the task; empty when none does.
        QString listId;
        /// The task's VTODO component as iCalendar text.
        QByteArray ical;

        friend bool operator==(const Reminder&, const Reminder&) = default;
    };

    virtual ~RemindersStore();

    /// Whether the store answers and holds at least one enabled task list. Asked afresh each time.
    virtual QCoro::Task<bool> requestAccess() = 0;
    /// The enabled task lists, in the store's order.
    virtual QCoro::Task<QList<List>> lists() = 0;
    /// The open tasks of the given lists (neither completed nor cancelled), list by list.
    virtual QCoro::Task<QList<Reminder>> incompleteItems(QStringList listIds) = 0;
    /// The task with this id as the store holds it now, or none.
    virtual QCoro::Task<std::optional<Reminder>> item(QString id) = 0;
    /// Prepares the task's completion; nothing is written before `commit`. False when the task
    /// cannot be completed.
    virtual QCoro::Task<bool> setCompleted(Reminder reminder) = 0;
    /// Writes every prepared change. False when any of them failed; the others are written all the same.
    virtual QCoro::Task<bool> commit() = 0;

    /// The desktop's store, made on first use and kept for the life of the process (Evolution
    /// Data Server), unless an override is set.
    static std::shared_ptr<RemindersStore> shared();
    /// Test hook: the store that `shared()` returns; null restores the desktop's.
    static void setSharedOverride(std::shared_ptr<RemindersStore> store);
};
