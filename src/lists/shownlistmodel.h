#pragma once

#include "lists/core/shownlist.h"
#include "store/keyedrowsmodel.h"
#include "store/listrefine.h"
#include "store/tasklist.h"
#include "store/taskmap.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqml.h>
#include <optional>

class SplitRootState;
class Store;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/splitrootstate.h")

/// The list refinement as the QML value type `listRefine`.
struct ListRefineForeign
{
    Q_GADGET
    QML_FOREIGN(ListRefine)
    QML_VALUE_TYPE(listRefine)
};

/// The rows of a window's task list pane: the chosen list searched, refined and split into late
/// tasks and the rest, with the brief card and the section headers as rows of their own. Follows
/// the window state and the store; every change reaches the view as row moves, insertions,
/// removals and changes of only the roles that changed. Also the pane's click, open and refresh
/// actions.
class ShownListModel : public KeyedRowsModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(SplitRootState* windowState READ windowState WRITE setWindowState NOTIFY windowStateChanged)
    /// No task row: the pane shows its empty state.
    Q_PROPERTY(bool empty READ isEmpty NOTIFY emptyChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY emptyChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    /// Tasks are picked: rows show pick marks instead of completion circles.
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)
    /// Whether the view animates the latest change of the rows: a page of the server's changes that
    /// moves more than a few rows lands at once, in one frame.
    Q_PROPERTY(bool animated READ animated NOTIFY animatedChanged)

public:
    enum Role
    {
        KeyRole = Qt::UserRole + 1,
        KindRole,
        TaskIdRole,
        TitleRole,
        DoneRole,
        ImportantRole,
        LateRole,
        AreaRole,
        HasLinkRole,
        LinkRole,
        OriginRole,
        PreviewRole,
        CommentCountRole,
        UnreadRole,
        ChipsRole,
        ChipsLineRole,
        SelectedRole,
        PickedRole,
        HeaderTitleRole,
        HeaderCountRole,
        HeaderPaddedRole,
    };
    Q_ENUM(Role)

    /// The kinds of row, for the delegate chooser.
    enum Kind
    {
        BriefRow,
        LateHeaderRow,
        TaskRow,
        RestHeaderRow
    };
    Q_ENUM(Kind)

    explicit ShownListModel(QObject* parent = nullptr);
    ~ShownListModel() override;

    SplitRootState* windowState() const;
    void setWindowState(SplitRootState* state);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isEmpty() const { return m_taskCount == 0; }
    QString emptySymbol() const { return m_empty.symbol; }
    QString emptyTitle() const { return m_empty.title; }
    QString emptyMessage() const { return m_empty.message; }
    bool refreshing() const { return m_refreshing; }
    bool picking() const { return !m_shownPicked.isEmpty(); }
    bool animated() const { return m_animated; }
    /// A merged page with at most this many row insertions, removals and moves still animates.
    static constexpr qsizetype animatedPageOperations = 4;
    /// A page of the server's changes to a list this long shows its rows at the next turn of the
    /// event loop (see `rebuild`).
    static constexpr qsizetype deferredPageRows = 4096;
    /// Whether rows of a page of the server's changes are still to be made or shown.
    bool rowsPending() const { return m_showRows.isActive(); }

    /// The task ids in screen order.
    const QStringList& orderedIds() const;

    /// A click on a task row with the event's modifiers: picks, or opens the task.
    Q_INVOKABLE void click(const QString& taskId, Qt::KeyboardModifiers modifiers = {});
    /// Opens the task: the reader for a read-later task with a link, else the inspector.
    Q_INVOKABLE void open(const QString& taskId);
    /// Pull-to-refresh and F5: syncs (connected sources first for the e-mail and Slack lists).
    Q_INVOKABLE void refresh();
    /// The model row of the task, or -1 when the list shows no such task.
    Q_INVOKABLE int rowOfTask(const QString& taskId) const;
    /// The next task row from `row` in the direction of `step` (-1 up, 1 down), past the headers
    /// and the brief card; from no row (-1), the first task row; up from one past the last row,
    /// the last task row. -1 when there is none that way.
    Q_INVOKABLE int taskRowFrom(int row, int step) const;
    /// The task id of a task row; empty for any other row.
    Q_INVOKABLE QString taskIdAt(int row) const;
    /// The ids a drag from this task's row carries: the picked tasks in screen order when the row
    /// is one of several picked, else the task alone.
    Q_INVOKABLE QStringList draggedIds(const QString& taskId) const;

Q_SIGNALS:
    void windowStateChanged();
    void emptyChanged();
    void refreshingChanged();
    void countChanged();
    void pickingChanged();
    void animatedChanged();
    /// Another list, search or refinement replaced every row at once: a view starts again at the
    /// top of the new rows (as after a reset, which would also make every row item anew).
    void rowsReplaced();

private:
    enum class Cause
    {
        Tasks,
        Search,
        Other
    };
    Store* store() const;
    void connectStore();
    Q_INVOKABLE void finishRefresh();
    void rebuild(Cause cause);
    // Rows made for the refined tasks, with what they need until they are shown.
    struct MadeRows
    {
        ShownList::Rows rows;
        // The list whose records the rows point at.
        TaskList list;
        ListFilter filter;
        qsizetype taskCount = 0;
    };
    // Makes the rows of the refined tasks and brings the model's rows to them.
    void showRows(Cause cause, bool fromServer, Match match);
    MadeRows makeRows() const;
    void showMadeRows(MadeRows made, Cause cause, bool fromServer, Match match);
    // A turn of the event loop after a large page of the server's changes: the first makes the
    // rows, the next shows them.
    void nextPageTurn();
    const ShownList::Tasks& refined() const;
    // Returns how many row operations the change took; `atOnce` announces it as a large change
    // without comparing the rows.
    qsizetype applyRows(ShownList::Rows next, LargeChange large, Match match, bool atOnce);
    qsizetype finishRows(int countBefore, qsizetype operations);
    // Whether the rows come from the list's keys (a search or a refinement), not the list alone.
    bool showsKeyed() const;
    // Lets go of the keys and what was read through them.
    void dropKeys();
    void noteWritten(const QList<TaskChange>& changes, bool replaced);
    // Lets go of a list no row points into any more, off the main thread when it is large.
    static void releaseElsewhere(TaskList&& list);
    // Tells the view that these roles of the task rows changed (of dated rows only, for the clock).
    void touchRoles(const QList<int>& roles, bool datedOnly = false);
    void selectionChanged();
    void setRefreshing(bool refreshing);
    // Animates the change just made unless it came from the server and moved many rows.
    void followChangeSource(bool fromServer, qsizetype operations);

    QPointer<SplitRootState> m_state;
    QList<QMetaObject::Connection> m_storeConnections;
    ListRefine m_refine;
    TaskKeys m_keys;
    // The list as last read, with its late count and, while a search or a refinement reads them,
    // its keys; and what the search kept of it: a longer search narrows that.
    TaskList m_list;
    qsizetype m_late = 0;
    bool m_keysRead = false;
    ShownList::Tasks m_keyed;
    QString m_needle;
    ShownList::Tasks m_searched;
    // Under an active refinement: what it kept of the searched tasks.
    ShownList::Tasks m_refined;
    ChunkedRows<ShownList::Row> m_rows;
    // The list the rows point into; it keeps their records alive.
    TaskList m_rowsList;
    // Records the store replaced since the rows were last made, each with its replacement: an
    // edited row is then found by its new record rather than by its key.
    std::vector<std::pair<const TaskItem*, TaskMap::Record>> m_written;
    std::vector<IdentityIndex::Slot> m_writtenSlots;
    // Makes, then shows, the rows of a large page of the server's changes once the page's merge
    // has returned.
    QTimer m_showRows;
    // Made at the first of those turns, shown at the next.
    std::optional<MadeRows> m_madeRows;
    // Made when first asked for after a change: few changes need them.
    mutable std::optional<QStringList> m_orderedIds;
    qsizetype m_taskCount = 0;
    ShownList::EmptyState m_empty;
    std::optional<QString> m_lastPicked;
    std::optional<QString> m_shownSelection;
    QSet<QString> m_shownPicked;
    bool m_refreshing = false;
    bool m_animated = true;
};
