/*
 * Mirrors a flat list model row for row by repeating its signals as its own. Each "about to"
 * signal opens a change here and the matching "done" signal closes it, so the two connections of a
 * pair must stay together. Data is read from the source on demand and nothing is stored, so a
 * subclass can override data for one role and take the rest from sourceData.
 */
#pragma once

#include <QAbstractListModel>

// Passes a list model's rows and their changes through to a view, so a probe can change one
// thing about what the view sees: a layout change arrives as a reset when asked, and `data`
// can be overridden for a role.
class ForwardingModel : public QAbstractListModel
{
public:
    enum class Layout
    {
        AsLayoutChange,
        AsReset
    };

    explicit ForwardingModel(QAbstractItemModel* source, Layout layout = Layout::AsLayoutChange)
        : m_source(source)
    {
        using M = QAbstractItemModel;
        connect(source, &M::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
        connect(source, &M::rowsInserted, this, [this] { endInsertRows(); });
        connect(source, &M::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
        connect(source, &M::rowsRemoved, this, [this] { endRemoveRows(); });
        connect(source, &M::rowsAboutToBeMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                // The target row is counted before the move, in the source's signal as in
                // beginMoveRows, so it passes unchanged: moving row 2 to just after row 4 gives 5.
                beginMoveRows({}, first, last, {}, to);
            });
        connect(source, &M::rowsMoved, this, [this] { endMoveRows(); });
        connect(source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &M::modelReset, this, [this] { endResetModel(); });
        // Both ends of the layout change must be translated alike, or a reset would be begun and
        // never ended.
        if (layout == Layout::AsReset) {
            connect(source, &M::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
            connect(source, &M::layoutChanged, this, [this] { endResetModel(); });
        } else {
            connect(source, &M::layoutAboutToBeChanged, this, [this] { Q_EMIT layoutAboutToBeChanged(); });
            connect(source, &M::layoutChanged, this, [this] { Q_EMIT layoutChanged(); });
        }
        connect(source, &M::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // The indexes are rebuilt from their rows, because an index belongs to the model
                // that made it and a view of this model can't use the source's.
                Q_EMIT dataChanged(index(from.row()), index(to.row()), roles);
            });
    }

    // Rows have no children, so a valid parent has none to count.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_source->rowCount(); }
    QVariant data(const QModelIndex& at, int role) const override { return sourceData(at.row(), role); }
    QHash<int, QByteArray> roleNames() const override { return m_source->roleNames(); }

protected:
    QVariant sourceData(int row, int role) const { return m_source->data(m_source->index(row, 0), role); }

private:
    // Not owned; it must outlive any use of this model, as every read goes through it.
    QAbstractItemModel* m_source;
};
