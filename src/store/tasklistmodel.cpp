#include "tasklistmodel.h"

#include "store/store.h"
#include "store/storelists.h"

#include <QHash>
#include <QStringView>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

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
    : KeyedRowsModel(parent)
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
        return task.id.toString();
    case TaskRole:
        return QVariant::fromValue(task);
    case Qt::DisplayRole:
    case TitleRole:
        return task.title.toString();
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

void TaskListModel::applyDifferences(const TaskList& target)
{
    // Rows not updated yet point into the previous list: keep it alive until the end.
    const TaskList previous = std::exchange(m_list, target);
    const std::span<const TaskItem* const> next = target.rows();
    applyKeyedOrder(m_rows, next, [](const TaskItem* task) { return task->id.view(); });
    const qsizetype targetSize = qsizetype(next.size());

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
