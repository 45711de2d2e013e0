#include "tasklistmodel.h"

#include "store/store.h"
#include "store/storelists.h"

#include <QHash>
#include <QStringView>
#include <algorithm>
#include <utility>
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

constexpr qsizetype compareAhead = 4;

// Always inlined: the compiler takes a function made only of prefetches for one without effects
// and drops calls to it.
[[gnu::always_inline]] inline void prefetchTask(const TaskItem* task)
{
    const char* bytes = reinterpret_cast<const char*>(task);
    for (size_t line = 0; line < sizeof(TaskItem); line += 64)
        __builtin_prefetch(bytes + line);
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
    const TaskItem& task = *m_rows[size_t(index.row())];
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

TaskList TaskListModel::currentList() const
{
    return m_store ? StoreLists::listTasks(*m_store, m_filter) : TaskList();
}

void TaskListModel::reload()
{
    beginResetModel();
    m_list = currentList();
    m_rows.assign(m_list.rows().begin(), m_list.rows().end());
    endResetModel();
}

qsizetype TaskListModel::rowOf(const QString& id, qsizetype hint) const
{
    // Rows move little between two lists, so look outward from where the row is expected.
    const qsizetype size = qsizetype(m_rows.size());
    hint = std::clamp<qsizetype>(hint, 0, size ? size - 1 : 0);
    for (qsizetype distance = 0; distance < size; ++distance) {
        const qsizetype after = hint + distance;
        const qsizetype before = hint - distance;
        if (after < size && m_rows[size_t(after)]->id == id)
            return after;
        if (before >= 0 && m_rows[size_t(before)]->id == id)
            return before;
        if (after >= size && before < 0)
            break;
    }
    return -1;
}

void TaskListModel::applyDifferences(const TaskList& target)
{
    // Rows not updated yet point into the previous list: keep it alive until the end.
    const TaskList previous = std::exchange(m_list, target);
    const std::span<const TaskItem* const> next = target.rows();
    const qsizetype targetSize = qsizetype(next.size());
    const auto sameTask = [](const TaskItem* a, const TaskItem* b) { return a == b || a->id == b->id; };

    // A change touches few rows (an edit, a flag, a new task): the rows that keep their place at
    // both ends are found by walking in step and need no planning.
    const qsizetype shared = std::min(qsizetype(m_rows.size()), targetSize);
    qsizetype head = 0;
    while (head < shared && sameTask(m_rows[size_t(head)], next[size_t(head)]))
        ++head;
    qsizetype tail = 0;
    while (
        tail < shared - head && sameTask(m_rows[m_rows.size() - size_t(tail) - 1], next[size_t(targetSize - tail - 1)]))
        ++tail;
    const qsizetype rowsEnd = qsizetype(m_rows.size()) - tail;
    const qsizetype targetEnd = targetSize - tail;

    if (head < rowsEnd || head < targetEnd) {
        QHash<QStringView, qsizetype> targetRow;
        targetRow.reserve(targetEnd - head);
        for (qsizetype i = head; i < targetEnd; ++i)
            targetRow.insert(QStringView(next[size_t(i)]->id), i);

        // Plan, between the ends: rows to remove (as ranges), rows that stay in place (a longest
        // run already in target order), rows that move and rows that are new.
        QList<std::pair<qsizetype, qsizetype>> removals; // first, count
        std::vector<qsizetype> staying; // target rows of the kept rows, in current order
        staying.reserve(size_t(rowsEnd - head));
        for (qsizetype row = head; row < rowsEnd; ++row) {
            const auto found = targetRow.constFind(QStringView(m_rows[size_t(row)]->id));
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
        // By target row from `head`; 1: in place, 2: present but moves, 0: new.
        std::vector<char> settled(size_t(targetEnd - head), 0);
        const auto settledAt = [&settled, head](qsizetype i) -> char& { return settled[size_t(i - head)]; };
        for (size_t i = 0; i < staying.size(); ++i)
            settledAt(staying[i]) = inPlace[i] ? 1 : 2;
        qsizetype operations = removals.size();
        for (qsizetype i = head; i < targetEnd; ++i) {
            if (settledAt(i) == 2 || (settledAt(i) == 0 && (i == head || settledAt(i - 1) != 0)))
                ++operations;
        }
        if (operations > maxOperations) {
            beginResetModel();
            m_rows.assign(next.begin(), next.end());
            endResetModel();
            return;
        }

        for (auto range = removals.crbegin(); range != removals.crend(); ++range) {
            beginRemoveRows({}, int(range->first), int(range->first + range->second - 1));
            const auto from = m_rows.begin() + range->first;
            m_rows.erase(from, from + range->second);
            endRemoveRows();
        }

        for (qsizetype i = head; i < targetEnd; ++i) {
            if (settledAt(i) == 1)
                continue;
            const qsizetype to = i == 0 ? 0 : rowOf(next[size_t(i - 1)]->id, i - 1) + 1;
            if (settledAt(i) == 2) {
                const qsizetype from = rowOf(next[size_t(i)]->id, i);
                if (from == to || from + 1 == to)
                    continue;
                beginMoveRows({}, int(from), int(from), {}, int(to));
                const auto at = m_rows.begin();
                if (from < to)
                    std::rotate(at + from, at + from + 1, at + to);
                else
                    std::rotate(at + to, at + from, at + from + 1);
                endMoveRows();
                continue;
            }
            qsizetype last = i;
            while (last + 1 < targetEnd && settledAt(last + 1) == 0)
                ++last;
            beginInsertRows({}, int(to), int(to + last - i));
            m_rows.insert(m_rows.begin() + to, next.begin() + i, next.begin() + last + 1);
            endInsertRows();
            i = last;
        }
    }

    // Every row is now where the target has it; point each into the target and refresh the ones
    // whose content changed. Comparing reads two whole tasks per row, scattered in memory: ask for
    // the tasks a few rows ahead while comparing these.
    qsizetype first = -1;
    for (qsizetype row = 0; row <= targetSize; ++row) {
        bool changed = false;
        if (row + compareAhead < targetSize && m_rows[size_t(row + compareAhead)] != next[size_t(row + compareAhead)]) {
            prefetchTask(m_rows[size_t(row + compareAhead)]);
            prefetchTask(next[size_t(row + compareAhead)]);
        }
        if (row < targetSize) {
            const TaskItem* shown = m_rows[size_t(row)];
            const TaskItem* latest = next[size_t(row)];
            changed = shown != latest && !(*shown == *latest);
            m_rows[size_t(row)] = latest;
        }
        if (changed) {
            if (first < 0)
                first = row;
        } else if (first >= 0) {
            Q_EMIT dataChanged(index(int(first)), index(int(row - 1)));
            first = -1;
        }
    }
}
