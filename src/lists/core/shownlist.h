#pragma once

#include "model/taskitem.h"
#include "store/listfilter.h"
#include "store/listrefine.h"
#include "store/taskkeys.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <span>
#include <vector>

/// What the task list pane shows of one list: the list narrowed by the search, refined, split into
/// late tasks and the rest, with the header and brief-card rows between them; and what a click,
/// an opening and a refresh do there. Pure functions over the store's shared task records.
namespace ShownList {

enum class RowKind : quint8
{
    Brief,
    LateHeader,
    Task,
    RestHeader
};

/// One row of the pane. Task rows point at a task kept alive by the list they came from. Sixteen
/// bytes: a list of 50,000 tasks holds one per task.
struct Row
{
    const TaskItem* task = nullptr;
    /// Headers: how many tasks the section holds (a model counts its rows in ints).
    qint32 count = 0;
    RowKind kind = RowKind::Task;
    /// The rest header: whether a late section stands above it.
    bool padded = false;
    /// Task rows: late at the time of the split.
    bool late = false;
    /// The rest header: it heads completed tasks, and says so.
    bool completed = false;

    /// "brief", "header:late", "header:rest" or the task's id: stays with the row while it moves.
    QStringView key() const;
};
static_assert(sizeof(Row) == 16);

using Rows = std::vector<Row>;
using Tasks = TaskKeys::Tasks;

/// Whether the task's title, else its notes, holds the text: case aside, accents not, both sides
/// in composed form. `needle` must come from `searchNeedle`.
bool matchesSearch(const TaskKeys::Keyed& task, const QString& needle);
/// The typed text composed and case-folded. Untrimmed: a lone space searches too.
QString searchNeedle(const QString& typed);
/// The tasks that match, in order; every task for an empty text.
Tasks searched(std::span<const TaskKeys::Keyed> tasks, const QString& needle);

/// The brief card leads only an unrefined, unsearched Today list.
bool showsBrief(const ListFilter& list, const QString& search, const ListRefine& refine);
/// Late tasks get their own section only under the list's own order, and never among the
/// completed ones.
bool splitsLate(const ListFilter& list, const ListRefine& refine);

/// The rows for the refined tasks, split at `now`.
Rows rows(const Tasks& refined, const ListFilter& list, bool brief, const ListRefine& refine, const QDateTime& now);
/// The rows of `list` shown as it is, neither searched nor refined: its own order puts its `late`
/// tasks first (none for a list that is not split). Reads no task.
Rows rows(std::span<const TaskItem* const> tasks, const ListFilter& list, qsizetype late, bool brief);
/// The task ids of the rows in screen order; `rows` is any sequence of `Row`s read by place.
template <typename RowSequence> QStringList orderedIds(const RowSequence& rows)
{
    QStringList ids;
    ids.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == RowKind::Task)
            ids.append(rows[i].task->id);
    }
    return ids;
}

/// What the pane says when it shows no task.
struct EmptyState
{
    QString symbol;
    QString title;
    /// Empty when the state has no message line.
    QString message;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
};

/// "No tasks match" under an active refinement, else the list's own state. The search plays no
/// part.
EmptyState emptyState(const ListFilter& list, const ListRefine& refine);

/// The selection state a click reads and writes.
struct Selection
{
    std::optional<QString> selection;
    QSet<QString> picked;
    /// The anchor of a Shift range: the row clicked last.
    std::optional<QString> lastPicked;
    friend bool operator==(const Selection&, const Selection&) = default;
};

/// A click's outcome: the new state, and the task to open after it (plain clicks only).
struct Click
{
    Selection state;
    std::optional<QString> open;
};

/// A click on the task `id` with the event's modifiers (Ctrl stands for Command). Shift adds the
/// range from the anchor through `id` when both are shown, otherwise it toggles like Ctrl.
Click clicked(
    const Selection& state, const QString& id, Qt::KeyboardModifiers modifiers, const QStringList& orderedIds);

/// Where opening a task leads.
enum class OpenTarget
{
    /// The reader sheet: a read-later task with a link, while nothing is picked.
    Reader,
    /// The window's own open action (the inspector).
    Owner
};
OpenTarget openTarget(const TaskItem& task, bool picking);

/// Whether a refresh of the list asks the server to fetch connected sources before it syncs.
bool refreshesSources(const ListFilter& list);

} // namespace ShownList
