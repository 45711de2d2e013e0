#include "listmembership.h"

#include "model/isodates.h"
#include "model/taskorder.h"
#include "store/inparts.h"

#include <algorithm>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 noDate = std::numeric_limits<qint64>::max();

// What the smart order and Today need of one deadline text; many tasks share a day, so each
// distinct text is read once per build.
struct DeadlineFacts
{
    bool readable = false;
    QDate day;
    qint64 noonMs = noDate;
};

struct Clock
{
    qint64 nowMs = 0;
    QTimeZone zone;
    QDate today;
    qint64 todayStartMs = std::numeric_limits<qint64>::min();
    qint64 tomorrowStartMs = std::numeric_limits<qint64>::min();

    Clock() = default;
    Clock(const QDateTime& at, const QTimeZone& timeZone)
        : nowMs(at.toMSecsSinceEpoch())
        , zone(timeZone)
        , today(WallTime::localDate(at, timeZone))
    {
        if (const auto start = WallTime::toInstant(today, QTime(0, 0), zone))
            todayStartMs = start->toMSecsSinceEpoch();
        if (const auto end = WallTime::toInstant(today.addDays(1), QTime(0, 0), zone))
            tomorrowStartMs = end->toMSecsSinceEpoch();
    }

    bool inToday(qint64 ms) const { return ms >= todayStartMs && ms < tomorrowStartMs; }
    // Whether `later` falls in the same day of the same zone, when nothing that depends on the day
    // (overdue deadlines, Today) can have changed.
    bool sameDay(qint64 laterMs, const QTimeZone& laterZone) const
    {
        return laterZone == zone && inToday(laterMs) && laterMs >= nowMs;
    }
};

class DeadlineReader
{
public:
    explicit DeadlineReader(const Clock& clock)
        : m_clock(clock)
    { }

    const DeadlineFacts& read(const QString& text)
    {
        auto found = m_seen.constFind(text);
        if (found != m_seen.cend())
            return *found;
        DeadlineFacts facts;
        if (const auto day = WallTime::parseDayDate(text)) {
            facts.readable = true;
            facts.day = *day;
            if (const auto noon = WallTime::toInstant(*day, QTime(12, 0), m_clock.zone))
                facts.noonMs = noon->toMSecsSinceEpoch();
        }
        return *m_seen.insert(text, facts);
    }

private:
    const Clock& m_clock;
    QHash<QString, DeadlineFacts> m_seen;
};

// What the lists cut from the ordinary family test per row, and lateness for every family.
enum Fact : quint8
{
    InToday = 1,
    InWork = 2,
    InPerso = 4,
    IsFlagged = 8,
    IsLate = 16,
};

// One open task in its family's order: the keys the order compares, field by field exactly as
// taskOrder compares two tasks, then the id (see `tieBefore`), and a sequence number.
struct OpenRow
{
    // Lateness, the flag and the date in one number, compared first: late before on time, then
    // flagged before not, then the date, clamped to the bits left (only dates millions of years
    // away share a value, and `keyMs` tells those apart).
    quint64 rank = 0;
    qint64 keyMs = noDate;
    // A copy of the task's creation time (eight bytes): the sort compares it without reading the task.
    Timestamp created;
    const TaskItem* task = nullptr;
    // The assignee's slot in the index (-1: none); kept for the ordinary family only.
    qint32 assignee = -1;
    quint32 seq = 0;
    quint8 facts = 0;
};

// A done task in the order of completedAtDescending, then by id.
struct DoneRow
{
    Timestamp completed;
    const TaskItem* task = nullptr;
    quint32 seq = 0;
};

// Rows the order cannot tell apart (created, or completed, in the same millisecond) go by id: the
// collection's own order changes from one launch to the next.
template <typename Row> bool tieBefore(const Row& a, const Row& b)
{
    if (a.task && b.task && a.task != b.task) {
        const int byId = a.task->id.view().compare(b.task->id.view());
        if (byId != 0)
            return byId < 0;
    }
    return a.seq < b.seq;
}

struct OpenLess
{
    bool operator()(const OpenRow& a, const OpenRow& b) const
    {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.keyMs != b.keyMs)
            return a.keyMs < b.keyMs;
        // Newest created first.
        const auto created = b.created <=> a.created;
        if (created != 0)
            return created < 0;
        return tieBefore(a, b);
    }
};

// An absent completion time sorts as an empty one.
const Timestamp& completedStamp(const TaskItem& task)
{
    return task.completedAt.stamp();
}

struct DoneLess
{
    bool operator()(const DoneRow& a, const DoneRow& b) const
    {
        const auto completed = b.completed <=> a.completed;
        if (completed != 0)
            return completed < 0;
        return tieBefore(a, b);
    }
};

// An open task decorated at one instant, and the instant its reminder makes it late (noDate when
// it has no reminder or is late by it already).
OpenRow openRow(const TaskItem& task, quint32 seq, const Clock& clock, DeadlineReader& deadlines, qint64& turnsLateMs)
{
    OpenRow row;
    row.task = &task;
    row.created = task.createdAt;
    row.seq = seq;
    bool late = false;
    bool today = false;
    if (task.dueDate) {
        const DeadlineFacts& due = deadlines.read(*task.dueDate);
        if (due.readable) {
            late = due.day < clock.today;
            row.keyMs = due.noonMs;
            today = due.noonMs != noDate && clock.inToday(due.noonMs);
        }
    }
    turnsLateMs = noDate;
    if (const auto reminder = parseISODate(task.remindAt)) {
        const qint64 ms = reminder->toMSecsSinceEpoch();
        if (ms < clock.nowMs)
            late = true;
        else
            turnsLateMs = ms;
        row.keyMs = std::min(row.keyMs, ms);
        today = today || clock.inToday(ms);
    }
    constexpr qint64 half = qint64(1) << 61;
    const quint64 date = quint64(std::clamp(row.keyMs, -half, half - 1) + half);
    row.rank = (quint64(late ? 0 : 2) | quint64(task.important ? 0 : 1)) << 62 | date;
    if (late)
        row.facts |= IsLate;
    if (late || today)
        row.facts |= InToday;
    if (task.area == Area::Work)
        row.facts |= InWork;
    else if (task.area == Area::Perso)
        row.facts |= InPerso;
    if (task.important)
        row.facts |= IsFlagged;
    return row;
}

// How many tasks ahead the walk asks for memory it is about to read.
constexpr size_t prefetchDistance = 16;

// Always inlined: a function made only of prefetches looks free of effects, and the compiler drops
// calls to it.
[[gnu::always_inline]] inline void prefetch(const void* address)
{
    __builtin_prefetch(address);
}

[[gnu::always_inline]] inline void prefetchFields(const TaskItem& task)
{
    prefetch(&task.assigneeId);
    prefetch(&task.status);
    prefetch(&task.dueDate);
    prefetch(&task.remindAt);
    prefetch(&task.repeat);
    prefetch(&task.readLater);
    prefetch(&task.important);
    prefetch(&task.completedAt);
    prefetch(&task.createdAt);
    prefetch(&task.deletedAt);
}

// Only after the fields have arrived: reads where the texts are.
[[gnu::always_inline]] inline void prefetchTexts(const TaskItem& task)
{
    if (task.status == TaskStatus::Done)
        return;
    // The dates are packed in the record itself; an assignee's text is kept beside it.
    if (task.assigneeId)
        prefetch(&*task.assigneeId);
}

quint8 factOf(ListFilter::Kind kind)
{
    switch (kind) {
    case ListFilter::Kind::Today:
        return InToday;
    case ListFilter::Kind::Work:
        return InWork;
    case ListFilter::Kind::Perso:
        return InPerso;
    case ListFilter::Kind::Flagged:
        return IsFlagged;
    default:
        return 0;
    }
}

constexpr int familyCount = 5;
static_assert(int(TaskKind::Ordinary) == familyCount - 1, "one family per task kind");

int familyOf(ListFilter::Kind kind)
{
    switch (kind) {
    case ListFilter::Kind::Repeating:
        return int(TaskKind::Repeating);
    case ListFilter::Kind::Reading:
        return int(TaskKind::ReadLater);
    case ListFilter::Kind::Email:
        return int(TaskKind::Email);
    case ListFilter::Kind::Slack:
        return int(TaskKind::Slack);
    default:
        return int(TaskKind::Ordinary);
    }
}

// A reminder still ahead: the task turns late when it passes.
struct Upcoming
{
    qint64 ms = 0;
    const TaskItem* task = nullptr;
    friend bool operator<(const Upcoming& a, const Upcoming& b) { return a.ms < b.ms; }
};

// The tasks whose rows an update takes out. Asked about every row of every list, and nearly
// always one or two: a short scan beats hashing each row.
class DroppedTasks
{
public:
    void insert(const TaskItem* task)
    {
        m_tasks.push_back(task);
        m_sorted = false;
    }
    // Before the next `contains`.
    void seal()
    {
        if (!m_sorted)
            std::sort(m_tasks.begin(), m_tasks.end(), std::less<const TaskItem*>());
        m_sorted = true;
    }
    bool contains(const TaskItem* task) const
    {
        Q_ASSERT(m_sorted);
        if (m_tasks.size() <= 16)
            return std::find(m_tasks.begin(), m_tasks.end(), task) != m_tasks.end();
        return std::binary_search(m_tasks.begin(), m_tasks.end(), task, std::less<const TaskItem*>());
    }

private:
    std::vector<const TaskItem*> m_tasks;
    bool m_sorted = true;
};

// Merges rows sorted by `less` with fresh ones (sorted here), leaving out the rows of `dropped`.
template <typename Row, typename Less, typename Dropped>
std::vector<Row> merged(const std::vector<Row>& rows, std::vector<Row> fresh, Less less, const Dropped& dropped)
{
    std::sort(fresh.begin(), fresh.end(), less);
    std::vector<Row> result;
    result.reserve(rows.size() + fresh.size());
    auto next = fresh.begin();
    for (const Row& row : rows) {
        if (dropped.contains(row.task))
            continue;
        while (next != fresh.end() && less(*next, row))
            result.push_back(*next++);
        result.push_back(row);
    }
    result.insert(result.end(), next, fresh.end());
    return result;
}

// Rows routed from tasks of a collection, in the order they were met.
struct Routed
{
    // The sequence number of the next row, so rows merged in later keep a stable order.
    quint32 nextSeq = 0;
    // Open tasks the user sees, per family (by TaskKind), in the smart order, late ones first.
    std::vector<OpenRow> families[familyCount];
    // Done tasks the user sees, latest completion first.
    std::vector<DoneRow> done;
    // Open tasks the user sees whose reminder has not passed, earliest first.
    std::vector<Upcoming> upcoming;
    // Assignees of ordinary tasks by slot; slots stay the same across updates.
    QHash<QString, qint32> assigneeSlots;
    // Tasks of the whole collection, whatever their state or assignee, made from e-mail and Slack.
    qsizetype fromGmail = 0;
    qsizetype fromSlack = 0;

    void countOrigin(const TaskItem& task, qsizetype by)
    {
        if (!task.origin)
            return;
        (task.origin->provider == Origin::Provider::Gmail ? fromGmail : fromSlack) += by;
    }

    qint32 assigneeSlot(const TaskItem& task)
    {
        if (!task.assigneeId)
            return -1;
        const auto found = assigneeSlots.constFind(*task.assigneeId);
        if (found != assigneeSlots.cend())
            return *found;
        const qint32 slot = qint32(assigneeSlots.size());
        assigneeSlots.insert(*task.assigneeId, slot);
        return slot;
    }

    // Decorates a visible task and puts it in `open` (by family) or `closed`.
    void route(const TaskItem& task, const Clock& clock, DeadlineReader& deadlines, std::vector<OpenRow>* open,
        std::vector<DoneRow>& closed)
    {
        if (task.status == TaskStatus::Done) {
            closed.push_back({completedStamp(task), &task, nextSeq++});
            return;
        }
        const int family = int(taskKind(task));
        qint64 turnsLateMs = noDate;
        OpenRow row = openRow(task, nextSeq++, clock, deadlines, turnsLateMs);
        if (family == int(TaskKind::Ordinary))
            row.assignee = assigneeSlot(task);
        open[family].push_back(row);
        if (turnsLateMs != noDate)
            upcoming.push_back({turnsLateMs, &task});
    }
};

// The rows each of `parts` holds (`rowsOf`), sorted in each, as one sorted run: runs merged two by
// two.
template <typename Row, typename RowsOf, typename Less>
void mergeStretches(std::vector<Row>& rows, const std::vector<Routed>& parts, RowsOf rowsOf, Less less)
{
    size_t total = 0;
    for (const Routed& part : parts)
        total += rowsOf(part)->size();
    rows.clear();
    rows.reserve(total);
    std::vector<size_t> ends;
    for (const Routed& part : parts) {
        const std::vector<Row>& run = *rowsOf(part);
        rows.insert(rows.end(), run.begin(), run.end());
        ends.push_back(rows.size());
    }
    while (ends.size() > 1) {
        std::vector<size_t> merged;
        size_t begin = 0;
        for (size_t i = 0; i < ends.size(); i += 2) {
            if (i + 1 < ends.size()) {
                std::inplace_merge(rows.begin() + qsizetype(begin), rows.begin() + qsizetype(ends[i]),
                    rows.begin() + qsizetype(ends[i + 1]), less);
            }
            merged.push_back(ends[std::min(i + 1, ends.size() - 1)]);
            begin = merged.back();
        }
        ends = std::move(merged);
    }
}

// Below this many tasks a build walks the collection on the calling thread alone; above, in
// stretches of about this size on pool threads as well.
constexpr size_t buildStretch = 8192;

} // namespace

struct ListMembership::Index : Routed
{
    // The collection the rows point into; never written, so never detached.
    TaskMap source;
    std::optional<Me> me;
    bool owner = false;
    Clock clock;
    // The same rows as the lists hand them out.
    TaskList::Rows familyRows[familyCount];
    TaskList::Rows doneRows;
    std::vector<ListMembership::Counts> assigneeCounts;
    ListMembership::Counts familyCounts[familyCount];
    ListMembership::Counts today;
    ListMembership::Counts work;
    ListMembership::Counts perso;
    ListMembership::Counts flagged;

    bool visible(const TaskItem& task) const
    {
        if (!me || task.deletedAt || task.status == TaskStatus::Canceled)
            return false;
        return owner || task.assigneeId == me->id;
    }

    void route(
        const TaskItem& task, DeadlineReader& deadlines, std::vector<OpenRow>* open, std::vector<DoneRow>& closed)
    {
        Routed::route(task, clock, deadlines, open, closed);
    }

    // The lists' row pointers and every count, from the rows.
    void finish()
    {
        for (int family = 0; family < familyCount; ++family) {
            const std::vector<OpenRow>& rows = families[family];
            TaskList::Rows& pointers = familyRows[family];
            pointers.clear();
            pointers.reserve(rows.size());
            Counts counts;
            for (const OpenRow& row : rows) {
                pointers.push_back(row.task);
                counts.late += (row.facts & IsLate) ? 1 : 0;
            }
            counts.total = qsizetype(rows.size());
            familyCounts[family] = counts;
        }
        doneRows.clear();
        doneRows.reserve(done.size());
        for (const DoneRow& row : done)
            doneRows.push_back(row.task);

        today = work = perso = flagged = Counts();
        assigneeCounts.assign(size_t(assigneeSlots.size()), Counts());
        for (const OpenRow& row : families[int(TaskKind::Ordinary)]) {
            const qsizetype late = (row.facts & IsLate) ? 1 : 0;
            const auto add = [late](Counts& counts) {
                ++counts.total;
                counts.late += late;
            };
            if (row.facts & InToday)
                add(today);
            if (row.facts & InWork)
                add(work);
            if (row.facts & InPerso)
                add(perso);
            if (row.facts & IsFlagged)
                add(flagged);
            if (row.assignee >= 0)
                add(assigneeCounts[size_t(row.assignee)]);
        }
    }

    // Everything from the collection: one walk that reads each task's dates and routes it to its
    // family, then one sort per family. A large collection is walked in stretches side by side,
    // each sorted on its own, then merged: the rows, their order and the assignees' slots are
    // those of one walk over the whole collection.
    void build()
    {
        std::vector<const TaskItem*> collection;
        collection.reserve(size_t(source.size()));
        for (const TaskItem& task : source)
            collection.push_back(&task);
        const size_t size = collection.size();
        const size_t stretches = partsPerThread(size, buildStretch);
        if (stretches == 1) {
            walk(collection, 0, size, *this);
        } else {
            std::vector<Routed> parts(stretches);
            const auto walkPart = [this, &collection, &parts, size, stretches](size_t part) {
                walk(collection, size * part / stretches, size * (part + 1) / stretches, parts[part]);
            };
            runInParts(stretches, walkPart);
            merge(parts);
        }
        std::sort(upcoming.begin(), upcoming.end());
        finish();
    }

    // Routes the tasks of `collection` from `from` to `to` into `into`, and sorts its rows.
    void walk(const std::vector<const TaskItem*>& collection, size_t from, size_t to, Routed& into) const
    {
        DeadlineReader deadlines(clock);
        if (me)
            into.families[int(TaskKind::Ordinary)].reserve(to - from);
        // The walk is bound by memory, not by work: each task lies in its own allocation and its
        // texts elsewhere again. With the addresses collected first, the walk asks for the fields
        // of the tasks ahead of it, then for the texts they read, while it works on this one.
        for (size_t at = from; at < to; ++at) {
            if (at + 2 * prefetchDistance < to)
                prefetchFields(*collection[at + 2 * prefetchDistance]);
            if (at + prefetchDistance < to)
                prefetchTexts(*collection[at + prefetchDistance]);
            const TaskItem& task = *collection[at];
            into.countOrigin(task, 1);
            if (visible(task))
                into.route(task, clock, deadlines, into.families, into.done);
        }
        for (std::vector<OpenRow>& rows : into.families)
            std::sort(rows.begin(), rows.end(), OpenLess());
        std::sort(into.done.begin(), into.done.end(), DoneLess());
    }

    // The stretches' rows as one walk in their order would have made them.
    void merge(std::vector<Routed>& parts)
    {
        quint32 base = 0;
        for (Routed& part : parts) {
            // An assignee keeps the slot of its first task in collection order.
            std::vector<const QString*> names(size_t(part.assigneeSlots.size()));
            for (auto it = part.assigneeSlots.cbegin(); it != part.assigneeSlots.cend(); ++it)
                names[size_t(*it)] = &it.key();
            std::vector<qint32> slots;
            slots.reserve(names.size());
            for (const QString* name : names) {
                const auto found = assigneeSlots.constFind(*name);
                slots.push_back(found != assigneeSlots.cend() ? *found : qint32(assigneeSlots.size()));
                if (found == assigneeSlots.cend())
                    assigneeSlots.insert(*name, slots.back());
            }
            for (std::vector<OpenRow>& rows : part.families) {
                for (OpenRow& row : rows) {
                    row.seq += base;
                    if (row.assignee >= 0)
                        row.assignee = slots[size_t(row.assignee)];
                }
            }
            for (DoneRow& row : part.done)
                row.seq += base;
            base += part.nextSeq;
            fromGmail += part.fromGmail;
            fromSlack += part.fromSlack;
        }
        nextSeq = base;
        for (int family = 0; family < familyCount; ++family)
            mergeStretches(
                families[family], parts, [family](const Routed& part) { return &part.families[family]; }, OpenLess());
        mergeStretches(
            done, parts, [](const Routed& part) { return &part.done; }, DoneLess());
        upcoming.clear();
        for (const Routed& part : parts)
            upcoming.insert(upcoming.end(), part.upcoming.begin(), part.upcoming.end());
    }

    // `from` brought to this index's collection and clock: the rows of the tasks written since,
    // and of the tasks whose reminder has passed since, are taken out and put back in their place.
    void update(const Index& from, const QList<TaskChange>& changes)
    {
        nextSeq = from.nextSeq;
        assigneeSlots = from.assigneeSlots;
        fromGmail = from.fromGmail;
        fromSlack = from.fromSlack;
        DroppedTasks dropped;
        std::vector<const TaskItem*> added;
        for (const TaskChange& change : changes) {
            if (change.before) {
                dropped.insert(&change.before->task);
                countOrigin(change.before->task, -1);
            }
            if (change.after) {
                added.push_back(&change.after->task);
                countOrigin(change.after->task, 1);
            }
        }
        dropped.seal();
        // Each task stands once among the upcoming ones.
        std::vector<const TaskItem*> turnedLate;
        upcoming.reserve(from.upcoming.size());
        for (const Upcoming& entry : from.upcoming) {
            if (dropped.contains(entry.task))
                continue;
            if (entry.ms < clock.nowMs) {
                turnedLate.push_back(entry.task);
                added.push_back(entry.task);
                continue;
            }
            upcoming.push_back(entry);
        }
        for (const TaskItem* task : turnedLate)
            dropped.insert(task);
        dropped.seal();

        DeadlineReader deadlines(clock);
        std::vector<OpenRow> fresh[familyCount];
        std::vector<DoneRow> freshDone;
        const size_t kept = upcoming.size();
        for (const TaskItem* task : added) {
            if (visible(*task))
                route(*task, deadlines, fresh, freshDone);
        }
        std::sort(upcoming.begin() + qsizetype(kept), upcoming.end());
        std::inplace_merge(upcoming.begin(), upcoming.begin() + qsizetype(kept), upcoming.end());

        for (int family = 0; family < familyCount; ++family)
            families[family] = merged(from.families[family], std::move(fresh[family]), OpenLess(), dropped);
        done = merged(from.done, std::move(freshDone), DoneLess(), dropped);
        finish();
    }
};

namespace {

// A list cut from the ordinary family, keeping the index (and so the tasks) alive.
struct CutRows
{
    std::shared_ptr<const void> index;
    TaskList::Rows rows;
};

// Beyond this share of the collection, writes are applied by building the index afresh.
constexpr qsizetype updateDivisor = 4;

} // namespace

TaskKind taskKind(const TaskItem& task)
{
    if (task.origin && task.origin->provider == Origin::Provider::Slack)
        return TaskKind::Slack;
    if (task.origin && task.origin->provider == Origin::Provider::Gmail)
        return TaskKind::Email;
    if (task.readLater.value_or(false))
        return TaskKind::ReadLater;
    if (task.repeat)
        return TaskKind::Repeating;
    return TaskKind::Ordinary;
}

bool completedAtDescending(const TaskItem& a, const TaskItem& b)
{
    return completedStamp(b) < completedStamp(a);
}

ListMembership::ListMembership(
    const TaskMap& tasks, const std::optional<Me>& me, const QDateTime& now, const QTimeZone& zone)
{
    auto index = std::make_shared<Index>();
    index->source = tasks;
    index->me = me;
    index->owner = me && me->role == u"owner"_s;
    index->clock = Clock(now, zone);
    index->build();
    m_index = std::move(index);
}

ListMembership::ListMembership(std::shared_ptr<const Index> index)
    : m_index(std::move(index))
{ }

bool ListMembership::isCurrent(const TaskMap& tasks, const QDateTime& now, const QTimeZone& zone) const
{
    const Index& index = *m_index;
    if (!index.source.isSharedWith(tasks))
        return false;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    if (!index.clock.sameDay(nowMs, zone))
        return false;
    // A task turns late once now has passed its reminder.
    return index.upcoming.empty() || nowMs <= index.upcoming.front().ms;
}

ListMembership ListMembership::updated(
    const TaskMap& tasks, const QList<TaskChange>& changes, const QDateTime& now, const QTimeZone& zone) const
{
    const Index& from = *m_index;
    const bool fewChanges = changes.size() <= tasks.size() / updateDivisor;
    const bool changesKnown = !changes.isEmpty() || from.source.isSharedWith(tasks);
    if (!fewChanges || !changesKnown || !from.clock.sameDay(now.toMSecsSinceEpoch(), zone))
        return ListMembership(tasks, from.me, now, zone);
    auto index = std::make_shared<Index>();
    index->source = tasks;
    index->me = from.me;
    index->owner = from.owner;
    index->clock = Clock(now, zone);
    index->update(from, changes);
    return ListMembership(std::move(index));
}

TaskList ListMembership::tasks(const ListFilter& list) const
{
    const Index& index = *m_index;
    if (list.kind() == ListFilter::Kind::Completed)
        return TaskList(std::shared_ptr<const TaskList::Rows>(m_index, &index.doneRows));
    const int family = familyOf(list.kind());
    if (family != int(TaskKind::Ordinary) || list.kind() == ListFilter::Kind::All)
        return TaskList(std::shared_ptr<const TaskList::Rows>(m_index, &index.familyRows[family]));

    const std::vector<OpenRow>& ordinary = index.families[family];
    auto cut = std::make_shared<CutRows>();
    cut->index = m_index;
    cut->rows.reserve(size_t(count(list)));
    if (list.kind() == ListFilter::Kind::Delegated) {
        const auto slot = index.assigneeSlots.constFind(list.memberId());
        if (slot != index.assigneeSlots.cend()) {
            for (const OpenRow& row : ordinary) {
                if (row.assignee == *slot)
                    cut->rows.push_back(row.task);
            }
        }
    } else {
        const quint8 fact = factOf(list.kind());
        for (const OpenRow& row : ordinary) {
            if (row.facts & fact)
                cut->rows.push_back(row.task);
        }
    }
    return TaskList(std::shared_ptr<const TaskList::Rows>(cut, &cut->rows));
}

ListMembership::Counts ListMembership::counts(const ListFilter& list) const
{
    const Index& index = *m_index;
    switch (list.kind()) {
    case ListFilter::Kind::Completed:
        // Completed tasks are never late.
        return {qsizetype(index.done.size()), 0};
    case ListFilter::Kind::Today:
        return index.today;
    case ListFilter::Kind::Work:
        return index.work;
    case ListFilter::Kind::Perso:
        return index.perso;
    case ListFilter::Kind::Flagged:
        return index.flagged;
    case ListFilter::Kind::Delegated: {
        const auto slot = index.assigneeSlots.constFind(list.memberId());
        return slot != index.assigneeSlots.cend() ? index.assigneeCounts[size_t(*slot)] : Counts();
    }
    default:
        return index.familyCounts[familyOf(list.kind())];
    }
}

qsizetype ListMembership::count(const ListFilter& list) const
{
    return counts(list).total;
}

QStringList ListMembership::ids(const ListFilter& list) const
{
    return tasks(list).ids();
}

qsizetype ListMembership::tasksFrom(Origin::Provider provider) const
{
    return provider == Origin::Provider::Gmail ? m_index->fromGmail : m_index->fromSlack;
}

bool ListMembership::builtFrom(const TaskMap& tasks) const
{
    return m_index->source.isSharedWith(tasks);
}

TaskList computeList(const TaskMap& tasks, const ListFilter& list, const std::optional<Me>& me, const QDateTime& now,
    const QTimeZone& zone)
{
    return ListMembership(tasks, me, now, zone).tasks(list);
}

void sortInTaskOrder(QList<TaskItem>& tasks, const QDateTime& now, const QTimeZone& zone)
{
    const Clock clock(now, zone);
    DeadlineReader deadlines(clock);
    std::vector<OpenRow> rows;
    rows.reserve(size_t(tasks.size()));
    qint64 turnsLateMs = noDate;
    for (const TaskItem& task : std::as_const(tasks))
        rows.push_back(openRow(task, quint32(rows.size()), clock, deadlines, turnsLateMs));
    std::sort(rows.begin(), rows.end(), OpenLess());
    QList<TaskItem> sorted;
    sorted.reserve(tasks.size());
    for (const OpenRow& row : rows)
        sorted.append(*row.task);
    tasks = std::move(sorted);
}

ListDrop dropOnList(const TaskItem* task, const ListFilter& list)
{
    ListDrop drop;
    const auto patch = [&drop](const QString& key, const JSONValue& value) {
        drop.action = ListDrop::Action::Patch;
        drop.patch.insert(key, value);
    };
    switch (list.kind()) {
    case ListFilter::Kind::Today:
        drop.action = ListDrop::Action::Reminder;
        drop.reminder = nextReminderSlot();
        break;
    case ListFilter::Kind::All:
    case ListFilter::Kind::Email:
    case ListFilter::Kind::Slack:
        break;
    case ListFilter::Kind::Work:
        patch(u"area"_s, u"work"_s);
        break;
    case ListFilter::Kind::Perso:
        patch(u"area"_s, u"perso"_s);
        break;
    case ListFilter::Kind::Flagged:
        patch(u"important"_s, true);
        break;
    case ListFilter::Kind::Repeating:
        if (!task || !task->repeat) {
            drop.action = ListDrop::Action::Repeat;
            drop.rule = RepeatRule::rule(RepeatRule::Preset::Weekly);
        }
        break;
    case ListFilter::Kind::Reading:
        if (!task || !task->readLater.value_or(false))
            patch(u"readLater"_s, true);
        break;
    case ListFilter::Kind::Completed:
        patch(u"status"_s, u"done"_s);
        break;
    case ListFilter::Kind::Delegated:
        patch(u"assigneeId"_s, list.memberId());
        break;
    }
    return drop;
}
