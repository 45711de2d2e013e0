#pragma once

#include "model/taskitem.h"
#include "store/keyedrowsmodel.h"
#include "store/listfilter.h"
#include "store/tasklist.h"

#include <QPointer>
#include <vector>

class Store;

/// The tasks of one sidebar list, in display order, for the task list view. Follows the store:
/// a change of the tasks, the signed-in user or the minute clock is applied as row removals,
/// moves and insertions (and data changes of rows that stay), so the view animates them and
/// keeps its place. Switching to another list or store replaces every row in one reset.
class TaskListModel : public KeyedRowsModel
{
    Q_OBJECT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ListFilter filter READ filter WRITE setFilter NOTIFY filterChanged)

public:
    enum Role
    {
        /// The task's id (text).
        IdRole = Qt::UserRole + 1,
        /// The whole `TaskItem` (a value type).
        TaskRole,
        /// The task's title; also Qt::DisplayRole.
        TitleRole,
        /// Whether the task is completed.
        DoneRole,
        /// The flag.
        ImportantRole,
        /// An open task whose deadline day has passed or whose reminder lies before now.
        LateRole,
    };
    Q_ENUM(Role)

    explicit TaskListModel(QObject* parent = nullptr);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    ListFilter filter() const { return m_filter; }
    void setFilter(const ListFilter& filter);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Reads the list from the store again and applies what changed.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void storeChanged();
    void filterChanged();

private:
    void reload();
    void applyDifferences(const TaskList& target);
    TaskList currentList() const;

    QPointer<Store> m_store;
    ListFilter m_filter;
    // The list shown, shared with the store's list cache.
    TaskList m_list;
    // The rows shown: the rows of `m_list`, except while a change is applied, when rows not yet
    // updated still point into the list before it.
    ChunkedRows<const TaskItem*> m_rows;
};
