#pragma once

#include "model/taskitem.h"
#include "store/listfilter.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Store;

/// What acts on one task from its row or the detail: the context menu's items and the swipe
/// buttons for QML, built afresh from the store's current copy of the task each time they are
/// asked for, and the actions they run. The menu's actions read the copy it was built from, as
/// its labels did. Items are plain maps (`ActionItem::toVariant`), so a menu holds only what
/// applies.
class RowActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)

public:
    explicit RowActions(QObject* parent = nullptr);

    Store* store() const { return m_store; }
    void setStore(Store* store);

    /// The context menu of the task, kept as the copy its actions read; empty when the store
    /// holds no such task.
    Q_INVOKABLE QVariantList menuItems(const QString& taskId);
    /// The leading swipe buttons of the task's row in `filter`'s list, first the full swipe's.
    Q_INVOKABLE QVariantList leadingSwipe(const QString& taskId, const ListFilter& filter) const;
    Q_INVOKABLE QVariantList trailingSwipe(const QString& taskId) const;
    /// Runs an item's action on the task as one change, with the copy of the last menu built for
    /// it (else the store's current copy); false when nothing ran. A task gone meanwhile changes
    /// nothing, but its deletion is still queued.
    Q_INVOKABLE bool run(const QString& taskId, const QString& action);

Q_SIGNALS:
    void storeChanged();

private:
    QPointer<Store> m_store;
    std::optional<TaskItem> m_menuTask;
};
