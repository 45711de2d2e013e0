#include "tasklistmodel.h"

#include "store/store.h"
#include "store/storelists.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace {

// Positions (in `sequence`) of one longest strictly increasing subsequence of `sequence`.
std::vector<bool> longestIncreasing(const std::vector<qsizetype>& sequence)
{
    std::vector<qsizetype> tails; // index into sequence of the last element of each length
    std::vector<qsizetype> previous(sequence.size(), -1);
    for (qsizetype i = 0; i < qsizetype(sequence.size()); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence[i],
            [&sequence](qsizetype tail, qsizetype value) { return sequence[tail] < value; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(sequence.size(), false);
    for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i])
        kept[i] = true;
    return kept;
}

} // namespace

TaskListModel::TaskListModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

void TaskListModel::setStore(Store* store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &Store::tasksChanged, this, &TaskListModel::refresh);
        connect(m_store, &Store::meChanged, this, &TaskListModel::refresh);
        connect(m_store, &Store::clockChanged, this, &TaskListModel::refresh);
    }
    reload();
    Q_EMIT storeChanged();
}

void TaskListModel::setFilter(const ListFilter& filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    reload();
    Q_EMIT filterChanged();
}

int TaskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TaskItem& task = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return task.id;
    case TaskRole:
        return QVariant::fromValue(task);
    case Qt::DisplayRole:
    case TitleRole:
        return task.title;
    case DoneRole:
        return task.status == TaskStatus::Done;
    case ImportantRole:
        return task.important;
    case LateRole:
        return task.isLate();
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskListModel::roleNames() const
{
    return {
        {IdRole, "taskId"},
        {TaskRole, "task"},
        {TitleRole, "title"},
        {DoneRole, "done"},
        {ImportantRole, "important"},
        {LateRole, "late"},
    };
}

void TaskListModel::refresh()
{
    applyDifferences(currentList());
}

QList<TaskItem> TaskListModel::currentList() const
{
    return m_store ? StoreLists::listTasks(*m_store, m_filter) : QList<TaskItem>();
}

void TaskListModel::reload()
{
    beginResetModel();
    m_rows = currentList();
    endResetModel();
}

qsizetype TaskListModel::rowOf(const QString& id, qsizetype hint) const
{
    // Rows move little between two lists, so look outward from where the row is expected.
    const qsizetype size = m_rows.size();
    hint = std::clamp<qsizetype>(hint, 0, size ? size - 1 : 0);
    for (qsizetype distance = 0; distance < size; ++distance) {
        const qsizetype after = hint + distance;
        const qsizetype before = hint - distance;
        if (after < size && m_rows.at(after).id == id)
            return after;
        if (before >= 0 && m_rows.at(before).id == id)
            return before;
        if (after >= size && before < 0)
            break;
    }
    return -1;
}

void TaskListModel::applyDifferences(const QList<TaskItem>& target)
{
    QHash<QString, qsizetype> targetRow;
    targetRow.reserve(target.size());
    for (qsizetype i = 0; i < target.size(); ++i)
        targetRow.insert(target.at(i).id, i);

    // Plan: rows to remove (as ranges), rows that stay in place (a longest run already in target
    // order), rows that move and rows that are new.
    QList<std::pair<qsizetype, qsizetype>> removals; // first, count
    std::vector<qsizetype> staying; // target rows of the kept rows, in current order
    staying.reserve(m_rows.size());
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const auto found = targetRow.constFind(m_rows.at(row).id);
        if (found == targetRow.cend()) {
            if (!removals.isEmpty() && removals.last().first + removals.last().second == row)
                ++removals.last().second;
            else
                removals.append({row, 1});
        } else {
            staying.push_back(*found);
        }
    }
    const std::vector<bool> inPlace = longestIncreasing(staying);
    std::vector<char> settled(target.size(), 0); // 1: in place, 2: present but moves, 0: new
    for (qsizetype i = 0; i < qsizetype(staying.size()); ++i)
        settled[staying[i]] = inPlace[i] ? 1 : 2;
    qsizetype operations = removals.size();
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (settled[i] == 2 || (settled[i] == 0 && (i == 0 || settled[i - 1] != 0)))
            ++operations;
    }
    if (operations > maxOperations) {
        beginResetModel();
        m_rows = target;
        endResetModel();
        return;
    }

    for (auto range = removals.crbegin(); range != removals.crend(); ++range) {
        beginRemoveRows({}, int(range->first), int(range->first + range->second - 1));
        m_rows.remove(range->first, range->second);
        endRemoveRows();
    }

    for (qsizetype i = 0; i < target.size(); ++i) {
        if (settled[i] == 1)
            continue;
        const qsizetype to = i == 0 ? 0 : rowOf(target.at(i - 1).id, i - 1) + 1;
        if (settled[i] == 2) {
            const qsizetype from = rowOf(target.at(i).id, i);
            if (from == to || from + 1 == to)
                continue;
            beginMoveRows({}, int(from), int(from), {}, int(to));
            m_rows.move(from, from < to ? to - 1 : to);
            endMoveRows();
            continue;
        }
        qsizetype last = i;
        while (last + 1 < target.size() && settled[last + 1] == 0)
            ++last;
        beginInsertRows({}, int(to), int(to + last - i));
        m_rows.insert(to, last - i + 1, TaskItem());
        std::copy(target.cbegin() + i, target.cbegin() + last + 1, m_rows.begin() + to);
        endInsertRows();
        i = last;
    }

    // Every row is now where the target has it; refresh the ones whose content changed.
    qsizetype first = -1;
    for (qsizetype row = 0; row <= m_rows.size(); ++row) {
        const bool changed = row < m_rows.size() && !(m_rows.at(row) == target.at(row));
        if (changed) {
            m_rows[row] = target.at(row);
            if (first < 0)
                first = row;
        } else if (first >= 0) {
            Q_EMIT dataChanged(index(int(first)), index(int(row - 1)));
            first = -1;
        }
    }
}
