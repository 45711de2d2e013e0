#include "shownlistmodel.h"

#include "lists/core/refinedtasks.h"
#include "lists/core/taskdrag.h"
#include "lists/rowchips.h"
#include "model/environment.h"
#include "model/layouttext.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/retire.h"
#include "store/store.h"
#include "store/storelists.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;
using ShownList::RowKind;

namespace {

// What a task role holds on a row that shows no task (a header, the brief card). A view hands a
// row item made for one row to another, and a value that is missing leaves the item's property as
// the last row set it: every role has a value of its type on every row.
QVariant emptyTaskValue(int role)
{
    switch (role) {
    case ShownListModel::TaskIdRole:
    case ShownListModel::TitleRole:
    case ShownListModel::AreaRole:
        return QString();
    case ShownListModel::DoneRole:
    case ShownListModel::ImportantRole:
    case ShownListModel::LateRole:
    case ShownListModel::HasLinkRole:
    case ShownListModel::UnreadRole:
    case ShownListModel::ChipsLineRole:
    case ShownListModel::SelectedRole:
    case ShownListModel::PickedRole:
        return false;
    case ShownListModel::CommentCountRole:
        return 0;
    case ShownListModel::PreviewRole:
        return QVariantMap();
    case ShownListModel::ChipsRole:
        return QVariantList();
    default:
        // The link and the origin: none.
        return {};
    }
}

QString areaName(const TaskItem& task)
{
    if (!task.area)
        return {};
    return *task.area == Area::Work ? u"work"_s : u"perso"_s;
}

// Whether the edit leaves the chips line and the preview as they were: it changed nothing but the
// title, the flag and the time of the change, which neither reads. Most of a page of the server's
// changes is renamed tasks: a view then only sets the new titles instead of making every shown
// row's chips again.
bool keepsChipsAndPreview(const TaskItem& shown, const TaskItem& latest)
{
    TaskItem unchanged = latest;
    unchanged.title = shown.title;
    unchanged.important = shown.important;
    unchanged.updatedAt = shown.updatedAt;
    return unchanged == shown;
}

// The roles of a task row that an edit from `shown` to `latest` changes.
QList<int> changedRoles(const TaskItem& shown, const TaskItem& latest)
{
    using R = ShownListModel::Role;
    QList<int> roles;
    if (shown.title != latest.title)
        roles << R::TitleRole;
    if (shown.status != latest.status)
        roles << R::DoneRole;
    if (shown.important != latest.important)
        roles << R::ImportantRole;
    if (shown.area != latest.area)
        roles << R::AreaRole;
    if (shown.link != latest.link)
        roles << R::HasLinkRole << R::LinkRole;
    if (shown.origin != latest.origin)
        roles << R::OriginRole;
    // Everything else a row shows of a task comes through its chips and its preview.
    if (!keepsChipsAndPreview(shown, latest))
        roles << R::ChipsRole << R::ChipsLineRole << R::PreviewRole;
    return roles;
}

QCoro::Task<> runRefresh(QPointer<ShownListModel> model, QPointer<Store> store, bool sources)
{
    if (store) {
        auto syncing = sources ? store->syncConnections() : store->sync();
        co_await std::move(syncing);
    }
    if (model)
        QMetaObject::invokeMethod(model, "finishRefresh");
}

} // namespace

ShownListModel::ShownListModel(QObject* parent)
    : KeyedRowsModel(parent)
{
    m_showRows.setSingleShot(true);
    m_showRows.setInterval(0);
    connect(&m_showRows, &QTimer::timeout, this, &ShownListModel::nextPageTurn);
}

ShownListModel::~ShownListModel() = default;

SplitRootState* ShownListModel::windowState() const
{
    return m_state;
}

Store* ShownListModel::store() const
{
    return m_state ? m_state->store() : nullptr;
}

void ShownListModel::setWindowState(SplitRootState* state)
{
    if (m_state == state)
        return;
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (m_state) {
        connect(m_state, &SplitRootState::storeChanged, this, &ShownListModel::connectStore);
        connect(m_state, &SplitRootState::filterChanged, this, [this] { rebuild(Cause::Other); });
        connect(m_state, &SplitRootState::searchChanged, this, [this] { rebuild(Cause::Search); });
        connect(m_state, &SplitRootState::refineRawChanged, this, [this] {
            const ListRefine refine = m_state->refine();
            if (refine == m_refine)
                return;
            m_refine = refine;
            rebuild(Cause::Other);
        });
        connect(m_state, &SplitRootState::selectionChanged, this, &ShownListModel::selectionChanged);
        connect(m_state, &SplitRootState::pickedChanged, this, &ShownListModel::selectionChanged);
        m_refine = m_state->refine();
        m_shownSelection = m_state->selection();
        m_shownPicked = m_state->picked();
    }
    connectStore();
    Q_EMIT windowStateChanged();
}

void ShownListModel::connectStore()
{
    for (const auto& connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    m_written.clear();
    if (Store* store = this->store()) {
        const auto rebuildTasks = [this] { rebuild(Cause::Tasks); };
        m_storeConnections << connect(store, &Store::taskRecordsWritten, this, &ShownListModel::noteWritten)
                           << connect(store, &Store::tasksChanged, this, rebuildTasks)
                           << connect(store, &Store::meChanged, this, rebuildTasks)
                           << connect(store, &Store::clockChanged, this,
                                  [this] {
                                      rebuild(Cause::Tasks);
                                      touchRoles({ChipsRole}, true);
                                  })
                           << connect(store, &Store::commentsChanged, this,
                                  [this] {
                                      if (m_refine.shows(ListRefine::Show::Messages))
                                          rebuild(Cause::Tasks);
                                      touchRoles({CommentCountRole, ChipsRole, ChipsLineRole, PreviewRole});
                                  })
                           << connect(store, &Store::notificationsChanged, this,
                                  [this] {
                                      touchRoles({UnreadRole, ChipsRole});
                                  })
                           << connect(store, &Store::membersChanged, this, [this] {
                                  touchRoles({ChipsRole, ChipsLineRole, PreviewRole});
                              });
    }
    rebuild(Cause::Other);
}

void ShownListModel::rebuild(Cause cause)
{
    // Rows still to be made or shown for the store's last change are superseded: this pass
    // compares with the rows the view has.
    const bool rowsBehind = m_showRows.isActive();
    m_showRows.stop();
    m_madeRows.reset();
    Store* store = this->store();
    const ListFilter filter = m_state ? m_state->filter() : ListFilter::all();
    const QString search = m_state ? m_state->search() : QString();
    StoreLists::ListRead read = store ? StoreLists::readList(*store, filter) : StoreLists::ListRead();
    TaskList previous = std::exchange(m_list, std::move(read.tasks));
    m_late = read.late;

    // The list before keeps its tasks alive while the keys are read, so the same rows are the
    // same tasks.
    const bool sameList = m_list.rows().data() == previous.rows().data() && m_list.size() == previous.size();
    const QString needle = ShownList::searchNeedle(search);
    if (needle.isEmpty() && !m_refine.isActive()) {
        // The list is shown as it is: its rows come from the list and its late count alone. Keys
        // read for 50,000 tasks would cost every list switch and every page of the server's
        // changes milliseconds, and keep alive the records the store replaces.
        dropKeys();
    } else if (!sameList || !m_keysRead) {
        m_keyed = m_keys.keyed(m_list.rows(), store ? &store->tasks() : nullptr, m_keyed);
        m_keysRead = true;
    }
    // Usually the rows point into it still, and it goes once they no longer do; a list read for
    // rows that were never shown goes now.
    if (previous.rows().data() != m_rowsList.rows().data())
        releaseElsewhere(std::move(previous));
    previous = TaskList();

    // Text that only grows can only keep fewer tasks: search what the shorter text kept.
    if (needle.isEmpty())
        m_searched.clear();
    else if (cause == Cause::Search && sameList && !m_needle.isEmpty() && needle.startsWith(m_needle))
        m_searched = ShownList::searched(m_searched, needle);
    else
        m_searched = ShownList::searched(m_keyed, needle);
    m_needle = needle;

    const auto comments = [store](const TaskItem& task) { return store ? store->commentCount(task.id) : 0; };
    if (m_refine.isActive())
        m_refined = RefinedTasks::apply(m_refine, needle.isEmpty() ? m_keyed : m_searched, comments, m_keys);
    else
        m_refined.clear();

    const bool fromServer = cause == Cause::Tasks && store && store->mergingPage();
    // A page of the server's changes to a long list costs the rows and their comparison with the
    // shown ones some milliseconds at 50,000 tasks. The rows are made at the next turn of the
    // event loop and shown at the one after, so that the window answers and draws between the
    // three; until then the view shows the rows before the page, whose records the list they came
    // from keeps alive.
    if (fromServer && qsizetype(m_list.size()) >= deferredPageRows) {
        m_showRows.start();
        return;
    }
    // Another list, search or refinement changes which rows are shown, not their records: a row
    // is then found by its record alone, unless the rows still show records from before a change.
    showRows(cause, fromServer, cause == Cause::Tasks || rowsBehind ? Match::Key : Match::Record);
}

void ShownListModel::dropKeys()
{
    if (!m_keysRead && m_keys.size() == 0)
        return;
    m_keyed = {};
    m_searched = {};
    m_refined = {};
    m_keys.clear();
    m_keysRead = false;
}

bool ShownListModel::showsKeyed() const
{
    return !m_needle.isEmpty() || m_refine.isActive();
}

const ShownList::Tasks& ShownListModel::refined() const
{
    // Without a search or a refinement the list's own rows are shown: not copied, at 50,000 tasks
    // a copy per edit shows.
    if (m_refine.isActive())
        return m_refined;
    return m_needle.isEmpty() ? m_keyed : m_searched;
}

void ShownListModel::showRows(Cause cause, bool fromServer, Match match)
{
    showMadeRows(makeRows(), cause, fromServer, match);
}

ShownListModel::MadeRows ShownListModel::makeRows() const
{
    const ListFilter filter = m_state ? m_state->filter() : ListFilter::all();
    const QString search = m_state ? m_state->search() : QString();
    const bool brief = ShownList::showsBrief(filter, search, m_refine);
    if (!showsKeyed()) {
        const qsizetype late = ShownList::splitsLate(filter, m_refine) ? m_late : 0;
        return {ShownList::rows(m_list.rows(), filter, late, brief), m_list, filter, m_list.size()};
    }
    const ShownList::Tasks& tasks = refined();
    return {
        ShownList::rows(tasks, filter, brief, m_refine, Environment::now()), m_list, filter, qsizetype(tasks.size())};
}

void ShownListModel::nextPageTurn()
{
    if (!m_madeRows) {
        m_madeRows = makeRows();
        m_showRows.start();
        return;
    }
    // Nothing changed since the rows were made (a change drops them): the records written for
    // the page still lead from the shown rows to theirs.
    MadeRows made = std::move(*m_madeRows);
    m_madeRows.reset();
    showMadeRows(std::move(made), Cause::Tasks, true, Match::Key);
}

void ShownListModel::showMadeRows(MadeRows made, Cause cause, bool fromServer, Match match)
{
    // The store's changes come to the list the user is looking at, and must keep their place in it;
    // another list, search or refinement starts at its top. A long list changes at once, without
    // comparing every row first, when another list, search or refinement replaces it, or a page of
    // the server's changes wrote too many of its tasks to move them row by row.
    const bool ofTasks = cause == Cause::Tasks;
    const bool longList = qsizetype(std::max(made.rows.size(), m_rows.size())) >= deferredPageRows;
    const bool atOnce = longList && (!ofTasks || (fromServer && qsizetype(m_written.size()) > maxOperations));
    const qsizetype operations
        = applyRows(std::move(made.rows), ofTasks ? LargeChange::Relayout : LargeChange::Replace, match, atOnce);
    // Replaced at once, like the reset it stands for: the rows the view lets go are at once its
    // new rows' items.
    const bool replaced = !ofTasks && operations > maxOperations;
    followChangeSource(fromServer || replaced, operations);
    if (replaced)
        Q_EMIT rowsReplaced();

    const ShownList::EmptyState empty = ShownList::emptyState(made.filter, m_refine);
    if (empty != m_empty || (made.taskCount == 0) != (m_taskCount == 0)) {
        m_empty = empty;
        m_taskCount = made.taskCount;
        Q_EMIT emptyChanged();
    }
    m_taskCount = made.taskCount;
    // Every row now points into the list they were made from.
    TaskList before = std::exchange(m_rowsList, std::move(made.list));
    if (before.rows().data() != m_rowsList.rows().data())
        releaseElsewhere(std::move(before));
}

void ShownListModel::followChangeSource(bool fromServer, qsizetype operations)
{
    // The view applies row changes when it next lays out, with the transitions enabled then. A
    // page of the server's changes can move hundreds of rows: animating them costs a second of
    // frames, each drawn in software, while the user is not looking at any one of them.
    const bool animated = !fromServer || operations <= animatedPageOperations;
    if (animated == m_animated)
        return;
    m_animated = animated;
    Q_EMIT animatedChanged();
}

void ShownListModel::releaseElsewhere(TaskList&& list)
{
    // After a write the list before is often the last holder of the whole collection it was cut
    // from: freeing 50,000 records takes milliseconds the next frame needs. Nothing else reads
    // them, and records are freed safely from any thread.
    if (list.size() < 4096)
        return;
    retireOnWorker(std::move(list));
}

void ShownListModel::noteWritten(const QList<TaskChange>& changes, bool replaced)
{
    // A whole new collection: rows are found by their keys.
    if (replaced) {
        m_written.clear();
        return;
    }
    for (const TaskChange& change : changes) {
        if (change.before && change.after)
            m_written.emplace_back(&change.before->task, change.after);
    }
}

qsizetype ShownListModel::applyRows(ShownList::Rows next, LargeChange large, Match match, bool atOnce)
{
    const int countBefore = rowCount();
    // The records written hold their replacements until the rows are made.
    const std::vector<std::pair<const TaskItem*, TaskMap::Record>> written = std::exchange(m_written, {});
    const auto keyOf = [](const ShownList::Row& row) { return row.key(); };
    if (atOnce) {
        replaceRows(m_rows, std::span<const ShownList::Row>(next), keyOf, large);
        return finishRows(countBefore, maxOperations + 1);
    }
    IdentityIndex replaced(qsizetype(written.size()), m_writtenSlots);
    for (size_t i = 0; i < written.size(); ++i)
        replaced.insert(written[i].first, qsizetype(i));
    const auto successor = [&written, &replaced](const void* record) -> const void* {
        qsizetype at = replaced.value(record);
        if (at < 0)
            return nullptr;
        // Written again since: the latest replacement. A chain never comes back to its start, but
        // the count bounds it all the same.
        for (size_t step = 0; step < written.size(); ++step) {
            const qsizetype further = replaced.value(&written[size_t(at)].second->task);
            if (further < 0)
                break;
            at = further;
        }
        return &written[size_t(at)].second->task;
    };
    const qsizetype operations = applyKeyedOrder(m_rows, std::span<const ShownList::Row>(next), keyOf, large, match,
        written.empty() ? Successor() : Successor(successor));
    // Announced at once, the rows are the new ones already and the view reads them all again:
    // comparing 50,000 rows with themselves would only delay the frame.
    const bool replacedAll = operations > maxOperations;
    for (size_t i = 0; !replacedAll && i < next.size(); ++i) {
        const ShownList::Row& shown = m_rows[i];
        const ShownList::Row& latest = next[i];
        QList<int> roles;
        if (latest.kind == RowKind::Task) {
            if (shown.task != latest.task && !(*shown.task == *latest.task))
                roles = changedRoles(*shown.task, *latest.task);
            if (shown.late != latest.late)
                roles << LateRole;
        } else {
            if (shown.count != latest.count)
                roles << HeaderCountRole;
            if (shown.padded != latest.padded)
                roles << HeaderPaddedRole;
            if (shown.completed != latest.completed)
                roles << HeaderTitleRole;
        }
        m_rows[i] = latest;
        if (!roles.isEmpty())
            Q_EMIT dataChanged(index(int(i)), index(int(i)), roles);
    }
    return finishRows(countBefore, operations);
}

qsizetype ShownListModel::finishRows(int countBefore, qsizetype operations)
{
    m_orderedIds.reset();
    if (rowCount() != countBefore)
        Q_EMIT countChanged();
    return operations;
}

const QStringList& ShownListModel::orderedIds() const
{
    if (!m_orderedIds)
        m_orderedIds = ShownList::orderedIds(m_rows);
    return *m_orderedIds;
}

void ShownListModel::touchRoles(const QList<int>& roles, bool datedOnly)
{
    // One signal from the first touched row to the last: views read only the rows they show, and
    // a signal for each run of dated rows cost a minute's tick milliseconds at 50,000 tasks.
    const auto touched = [this, datedOnly](size_t row) {
        if (m_rows[row].kind != RowKind::Task)
            return false;
        const TaskItem& task = *m_rows[row].task;
        return !datedOnly || task.dueDate || task.remindAt || task.origin;
    };
    size_t first = 0;
    while (first < m_rows.size() && !touched(first))
        ++first;
    if (first == m_rows.size())
        return;
    size_t last = m_rows.size() - 1;
    while (!touched(last))
        --last;
    Q_EMIT dataChanged(index(int(first)), index(int(last)), roles);
}

void ShownListModel::selectionChanged()
{
    const std::optional<QString> selection = m_state ? m_state->selection() : std::nullopt;
    const QSet<QString> picked = m_state ? m_state->picked() : QSet<QString>();
    // Only the rows whose look changes are told, whatever the size of the pick.
    QSet<QString> changed;
    for (const std::optional<QString>& id : {m_shownSelection, selection}) {
        if (id)
            changed.insert(*id);
    }
    for (const QString& id : std::as_const(m_shownPicked)) {
        if (!picked.contains(id))
            changed.insert(id);
    }
    for (const QString& id : picked) {
        if (!m_shownPicked.contains(id))
            changed.insert(id);
    }
    const bool wasPicking = picking();
    m_shownSelection = selection;
    m_shownPicked = picked;
    if (picking() != wasPicking)
        Q_EMIT pickingChanged();
    if (changed.isEmpty())
        return;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const ShownList::Row& shown = m_rows[row];
        if (shown.kind == RowKind::Task && changed.contains(shown.task->id))
            Q_EMIT dataChanged(index(int(row)), index(int(row)), {SelectedRole, PickedRole});
    }
}

int ShownListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ShownListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ShownList::Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case KeyRole:
        return row.key().toString();
    case KindRole:
        return int(row.kind);
    case HeaderTitleRole:
        if (row.kind == RowKind::LateHeader)
            return QCoreApplication::translate("TaskList", "Late");
        if (row.kind == RowKind::RestHeader) {
            return row.completed ? QCoreApplication::translate("TaskList", "Completed")
                                 : QCoreApplication::translate("TaskList", "Tasks");
        }
        return QString();
    case HeaderCountRole:
        return row.count;
    case HeaderPaddedRole:
        return row.padded;
    default:
        break;
    }
    if (row.kind != RowKind::Task)
        return emptyTaskValue(role);
    const TaskItem& task = *row.task;
    Store* store = this->store();
    switch (role) {
    case TaskIdRole:
        return task.id.toString();
    case Qt::DisplayRole:
    case TitleRole:
        // A row lays out at most what it can show, however long the title the server sent.
        return LayoutText::bounded(task.title.toString());
    case DoneRole:
        return task.status == TaskStatus::Done;
    case ImportantRole:
        return task.important;
    case LateRole:
        return row.late;
    case AreaRole:
        return areaName(task);
    case HasLinkRole:
        return task.link.has_value();
    case LinkRole:
        return task.link ? QVariant::fromValue(*task.link) : QVariant();
    case OriginRole:
        return task.origin ? QVariant::fromValue(*task.origin) : QVariant();
    case PreviewRole: {
        if (!store || task.status == TaskStatus::Done)
            return QVariantMap();
        const std::optional<TaskPreview> preview = store->preview(task);
        if (!preview)
            return QVariantMap();
        // Shown as styled text: what the server wrote must not become markup (an image would
        // be fetched).
        return QVariantMap{{u"author"_s, preview->author ? preview->author->toHtmlEscaped() : QString()},
            {u"text"_s, preview->text.toHtmlEscaped()}};
    }
    case CommentCountRole:
        return store ? store->commentCount(task.id) : 0;
    case UnreadRole:
        return store && store->hasUnread(task.id);
    case ChipsRole:
    case ChipsLineRole: {
        RowChipFacts facts;
        if (store) {
            facts.commentCount = store->commentCount(task.id);
            facts.unread = store->hasUnread(task.id);
            if (task.assigneeId) {
                const auto member = store->members().constFind(*task.assigneeId);
                if (member != store->members().cend())
                    facts.assignee = *member;
            }
        }
        if (role == ChipsLineRole)
            return RowChips::hasLine(task, facts);
        QVariantList chips;
        for (const RowChip& chip : RowChips::chips(task, facts, Environment::now()))
            chips.append(QVariant::fromValue(chip));
        return chips;
    }
    case SelectedRole:
        return m_shownSelection == task.id || m_shownPicked.contains(task.id);
    case PickedRole:
        return m_shownPicked.contains(task.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> ShownListModel::roleNames() const
{
    return {
        {KeyRole, "key"},
        {KindRole, "kind"},
        {TaskIdRole, "taskId"},
        {TitleRole, "title"},
        {DoneRole, "done"},
        {ImportantRole, "important"},
        {LateRole, "late"},
        {AreaRole, "area"},
        {HasLinkRole, "hasLink"},
        {LinkRole, "link"},
        {OriginRole, "origin"},
        {PreviewRole, "preview"},
        {CommentCountRole, "commentCount"},
        {UnreadRole, "unread"},
        {ChipsRole, "chips"},
        {ChipsLineRole, "chipsLine"},
        {SelectedRole, "selected"},
        {PickedRole, "picked"},
        {HeaderTitleRole, "headerTitle"},
        {HeaderCountRole, "headerCount"},
        {HeaderPaddedRole, "headerPadded"},
    };
}

void ShownListModel::click(const QString& taskId, Qt::KeyboardModifiers modifiers)
{
    if (!m_state)
        return;
    const ShownList::Selection before{m_state->selection(), m_state->picked(), m_lastPicked};
    const ShownList::Click click = ShownList::clicked(before, taskId, modifiers, orderedIds());
    m_lastPicked = click.state.lastPicked;
    if (click.open) {
        m_state->setPicked(click.state.picked);
        open(*click.open);
        return;
    }
    m_state->setSelection(std::nullopt);
    m_state->setPicked(click.state.picked);
}

void ShownListModel::open(const QString& taskId)
{
    Store* store = this->store();
    const TaskItem* task = store ? store->tasks().task(taskId) : nullptr;
    if (!m_state || !task)
        return;
    Router* router = m_state->router();
    if (router && ShownList::openTarget(*task, !m_state->picked().isEmpty()) == ShownList::OpenTarget::Reader)
        router->setReaderTaskId(taskId);
    else
        m_state->openTask(taskId);
}

int ShownListModel::rowOfTask(const QString& taskId) const
{
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const ShownList::Row& shown = m_rows[row];
        if (shown.kind == RowKind::Task && shown.task->id == taskId)
            return int(row);
    }
    return -1;
}

int ShownListModel::taskRowFrom(int row, int step) const
{
    const int count = int(m_rows.size());
    // Up from one past the end, or down from before the top.
    if (step == 0 || row > count || (row == count && step > 0))
        return -1;
    // From no row the walk goes down from the top, whichever way was asked.
    if (row < 0)
        step = 1;
    for (int next = row + (step > 0 ? 1 : -1); next >= 0 && next<count; next += step> 0 ? 1 : -1) {
        if (m_rows[size_t(next)].kind == RowKind::Task)
            return next;
    }
    return -1;
}

QString ShownListModel::taskIdAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].kind != RowKind::Task)
        return {};
    return m_rows[size_t(row)].task->id.toString();
}

void ShownListModel::refresh()
{
    if (m_refreshing || !store())
        return;
    setRefreshing(true);
    runRefresh(this, store(), ShownList::refreshesSources(m_state->filter()));
}

void ShownListModel::finishRefresh()
{
    setRefreshing(false);
}

void ShownListModel::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

QStringList ShownListModel::draggedIds(const QString& taskId) const
{
    return TaskDrag::draggedIds(taskId, orderedIds(), m_state ? m_state->picked() : QSet<QString>());
}
