/*
 * Shows the source's task lists as rows, with the user's choices kept beside them. `m_lists` holds
 * what was loaded, while `m_chosen` and `m_areas` hold the selection and the tags by list id, so
 * `data` joins the three for a row. `reset` starts all of them afresh, and the setters then change
 * one entry and report its row.
 */
#include "import/importlistmodel.h"

#include "model/jsoncodec.h"

using namespace Qt::StringLiterals;

ImportListModel::ImportListModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

QString ImportListModel::countText(qint64 count)
{
    return count == 1 ? tr("1 task") : tr("%1 tasks").arg(count);
}

// Selects every list and takes over the guessed areas; earlier choices are lost.
void ImportListModel::reset(const QList<RemindersImport::List>& lists)
{
    beginResetModel();
    m_lists = lists;
    m_chosen.clear();
    m_areas.clear();
    for (const RemindersImport::List& list : lists) {
        m_chosen.insert(list.id);
        if (list.area)
            m_areas.insert(list.id, *list.area);
    }
    endResetModel();
    // Sent after the reset has ended, so that receivers can already read the new rows.
    Q_EMIT chosenChanged();
}

void ImportListModel::setChosen(const QString& listId, bool chosen)
{
    // Writing the present state again emits nothing.
    if (m_chosen.contains(listId) == chosen)
        return;
    if (chosen)
        m_chosen.insert(listId);
    else
        m_chosen.remove(listId);
    rowChanged(listId, ChosenRole);
    Q_EMIT chosenChanged();
}

void ImportListModel::writeArea(const QString& listId, std::optional<Area> area)
{
    // With Work set, writing Work removes the tag, and writing Perso replaces it.
    const auto current = m_areas.constFind(listId);
    // The segmented control writes the pressed segment again: a second press clears the tag.
    if (!area || (current != m_areas.cend() && *current == *area))
        m_areas.remove(listId);
    else
        m_areas.insert(listId, *area);
    rowChanged(listId, AreaRole);
}

int ImportListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_lists.size());
}

QVariant ImportListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RemindersImport::List& list = m_lists.at(index.row());
    switch (role) {
    case ListIdRole:
        return list.id;
    case Qt::DisplayRole:
    case TitleRole:
        return list.title;
    case CountTextRole:
        return countText(list.count);
    case ChosenRole:
        return m_chosen.contains(list.id);
    case AreaRole: {
        const auto area = m_areas.constFind(list.id);
        // Without a tag the value is an invalid QVariant, which QML sees as undefined.
        return area == m_areas.cend() ? QVariant() : QVariant(JsonCodec::toQString(JsonCodec::enumName(*area)));
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ImportListModel::roleNames() const
{
    return {
        {ListIdRole, "listId"},
        {TitleRole, "title"},
        {CountTextRole, "countText"},
        {ChosenRole, "chosen"},
        {AreaRole, "area"},
    };
}

// Names the one changed role, so views need not refresh the others. An id without a row emits
// nothing.
void ImportListModel::rowChanged(const QString& listId, int role)
{
    for (int row = 0; row < m_lists.size(); ++row) {
        if (m_lists.at(row).id == listId) {
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed, {role});
            return;
        }
    }
}
