#include "listmembership.h"

#include "model/isodates.h"
#include "model/taskorder.h"

#include <QtEndian>
#include <algorithm>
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

// A text reduced for fast comparison in code-point order, then the task's place in its
// collection, which settles ties. ASCII makes up nearly every timestamp the server writes: its
// first 24 characters, one byte each, fill three words that compare as numbers. A text with
// another character among those is compared in full. Kept small: the sort moves these around.
struct TextKey
{
    static constexpr quint32 capacity = 24;
    // Set in `length` when the words do not hold the start of the text.
    static constexpr quint32 unpacked = 0x80000000;

    quint64 words[3] = {0, 0, 0};
    quint32 length = 0;
    quint32 seq = 0;

    TextKey() = default;
    TextKey(QStringView text, quint32 place)
        : length(quint32(std::min<qsizetype>(text.size(), unpacked - 1)))
        , seq(place)
    {
        const qsizetype used = std::min<qsizetype>(text.size(), capacity);
        const char16_t* units = text.utf16();
        qsizetype i = 0;
        // Eight units at a time: their low bytes, first unit highest, when all eight are ASCII.
        for (; i + 8 <= used; i += 8) {
            const quint64 low = qFromLittleEndian<quint64>(units + i);
            const quint64 high = qFromLittleEndian<quint64>(units + i + 4);
            if ((low | high) & 0xFF80FF80FF80FF80ULL) {
                length |= unpacked;
                return;
            }
            words[i / 8] = qbswap((narrow(high) << 32) | narrow(low));
        }
        for (; i < used; ++i) {
            const char16_t unit = units[i];
            if (unit >= 0x80) {
                length |= unpacked;
                return;
            }
            words[i / 8] |= quint64(unit) << (56 - 8 * (i % 8));
        }
    }

    // Four units below 0x100 (the first in the lowest bits) to four bytes, the first lowest.
    static quint64 narrow(quint64 units)
    {
        units = (units | (units >> 8)) & 0x0000FFFF0000FFFFULL;
        return (units | (units >> 16)) & 0x00000000FFFFFFFFULL;
    }
};

// Negative, zero or positive as the text of `a` sorts before, with or after the text of `b` in
// code-point order; the texts themselves are read only when the packed forms cannot tell.
template <typename TextA, typename TextB>
int compareText(const TextKey& a, const TextKey& b, const TextA& aText, const TextB& bText)
{
    if (!((a.length | b.length) & TextKey::unpacked)) {
        for (int i = 0; i < 3; ++i) {
            if (a.words[i] != b.words[i])
                return a.words[i] < b.words[i] ? -1 : 1;
        }
        if (a.length <= TextKey::capacity && b.length <= TextKey::capacity)
            return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
    }
    const QStringView x = aText();
    const QStringView y = bText();
    if (codePointLess(x, y))
        return -1;
    return codePointLess(y, x) ? 1 : 0;
}

// One open task decorated with what its order reads, compared field by field exactly as
// taskOrder compares two tasks, then by the collection's own order, which makes the plain sort
// stable.
struct OrderKey
{
    // Lateness, the flag and the date in one number, compared first: late before on time, then
    // flagged before not, then the date, clamped to the bits left (only dates millions of years
    // away share a value, and `keyMs` tells those apart).
    quint64 rank = 0;
    qint64 keyMs = noDate;
    TextKey created;
};

// What the lists need of one open task besides its order.
struct OpenFacts
{
    OrderKey key;
    bool late = false;
    bool today = false;
};

OpenFacts openFacts(const TaskItem& task, quint32 seq, const Clock& clock, DeadlineReader& deadlines)
{
    OpenFacts facts;
    OrderKey& key = facts.key;
    key.created = TextKey(task.createdAt, seq);
    if (task.dueDate) {
        const DeadlineFacts& due = deadlines.read(*task.dueDate);
        if (due.readable) {
            facts.late = due.day < clock.today;
            key.keyMs = due.noonMs;
            facts.today = due.noonMs != noDate && clock.inToday(due.noonMs);
        }
    }
    if (const auto reminder = parseISODate(task.remindAt)) {
        const qint64 ms = reminder->toMSecsSinceEpoch();
        facts.late = facts.late || ms < clock.nowMs;
        key.keyMs = std::min(key.keyMs, ms);
        facts.today = facts.today || clock.inToday(ms);
    }
    constexpr qint64 half = qint64(1) << 61;
    const quint64 date = quint64(std::clamp(key.keyMs, -half, half - 1) + half);
    key.rank = (quint64(facts.late ? 0 : 2) | quint64(task.important ? 0 : 1)) << 62 | date;
    return facts;
}

// A function object rather than a function, so that the sort inlines it. `tasks` are the sorted
// tasks by their place in the collection, for the rare texts the keys cannot tell apart.
struct OrderLess
{
    const std::vector<const TaskItem*>& tasks;

    bool operator()(const OrderKey& a, const OrderKey& b) const
    {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.keyMs != b.keyMs)
            return a.keyMs < b.keyMs;
        // Newest created first.
        const int created = compareText(
            b.created, a.created, [&] { return QStringView(tasks[b.created.seq]->createdAt); },
            [&] { return QStringView(tasks[a.created.seq]->createdAt); });
        if (created != 0)
            return created < 0;
        return a.created.seq < b.created.seq;
    }
};

QStringView completedText(const TaskItem& task)
{
    return task.completedAt ? QStringView(*task.completedAt) : QStringView();
}

// The order of `completedAtDescending` over done tasks decorated with their completion time.
struct CompletionLess
{
    const std::vector<const TaskItem*>& tasks;

    bool operator()(const TextKey& a, const TextKey& b) const
    {
        const int completed = compareText(
            b, a, [&] { return completedText(*tasks[b.seq]); }, [&] { return completedText(*tasks[a.seq]); });
        if (completed != 0)
            return completed < 0;
        return a.seq < b.seq;
    }
};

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
    prefetch(&task.origin);
    prefetch(&task.readLater);
    prefetch(&task.important);
    prefetch(&task.area);
    prefetch(&task.completedAt);
    prefetch(&task.createdAt);
    prefetch(&task.deletedAt);
}

// Only after the fields have arrived: reads where the texts are.
[[gnu::always_inline]] inline void prefetchTexts(const TaskItem& task)
{
    if (task.status == TaskStatus::Done) {
        if (task.completedAt)
            prefetch(task.completedAt->constData());
        return;
    }
    prefetch(task.createdAt.constData());
    if (task.dueDate)
        prefetch(task.dueDate->constData());
    if (task.remindAt)
        prefetch(task.remindAt->constData());
}

// What the lists cut from the ordinary family test per row.
enum Fact : quint8
{
    InToday = 1,
    InWork = 2,
    InPerso = 4,
    IsFlagged = 8,
};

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

} // namespace

struct ListMembership::Index
{
    // The collection the rows point into; never written, so never detached.
    QHash<QString, TaskItem> source;
    // Open tasks the user sees, per family (by TaskKind), in the smart order.
    TaskList::Rows families[familyCount];
    // Done tasks the user sees, latest completion first.
    TaskList::Rows done;
    // Per row of the ordinary family: its Fact bits and its assignee's slot (-1: none).
    std::vector<quint8> ordinaryFacts;
    std::vector<qint32> ordinaryAssignee;
    QHash<QString, qint32> assigneeSlots;
    std::vector<qsizetype> assigneeCounts;
    qsizetype todayCount = 0;
    qsizetype workCount = 0;
    qsizetype persoCount = 0;
    qsizetype flaggedCount = 0;
};

namespace {

// A list cut from the ordinary family, keeping the index (and so the tasks) alive.
struct CutRows
{
    std::shared_ptr<const void> index;
    TaskList::Rows rows;
};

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
    return codePointLess(completedText(b), completedText(a));
}

ListMembership::ListMembership(
    const QHash<QString, TaskItem>& tasks, const std::optional<Me>& me, const QDateTime& now, const QTimeZone& zone)
{
    auto index = std::make_shared<Index>();
    index->source = tasks;
    if (me) {
        const bool owner = me->role == u"owner"_s;
        const Clock clock(now, zone);
        DeadlineReader deadlines(clock);
        // Per family: the open tasks in collection order (a task's place is its key's seq) and
        // their keys; the same for the done tasks.
        std::vector<const TaskItem*> members[familyCount];
        std::vector<OrderKey> open[familyCount];
        members[int(TaskKind::Ordinary)].reserve(size_t(tasks.size()));
        open[int(TaskKind::Ordinary)].reserve(size_t(tasks.size()));
        std::vector<const TaskItem*> doneMembers;
        std::vector<TextKey> done;
        // Facts and assignee slots of the ordinary family, by place until the sort has ordered them.
        std::vector<quint8> facts;
        std::vector<qint32> assignees;
        facts.reserve(size_t(tasks.size()));
        assignees.reserve(size_t(tasks.size()));
        // The walk is bound by memory, not by work: each task lies in its own stretch of the hash
        // and its texts elsewhere again. With the addresses collected first, the walk asks for the
        // fields of the tasks ahead of it, then for the texts they read, while it works on this one.
        std::vector<const TaskItem*> collection;
        collection.reserve(size_t(tasks.size()));
        for (const TaskItem& task : std::as_const(index->source))
            collection.push_back(&task);
        for (size_t at = 0; at < collection.size(); ++at) {
            if (at + 2 * prefetchDistance < collection.size())
                prefetchFields(*collection[at + 2 * prefetchDistance]);
            if (at + prefetchDistance < collection.size())
                prefetchTexts(*collection[at + prefetchDistance]);
            const TaskItem& task = *collection[at];
            if (task.deletedAt || task.status == TaskStatus::Canceled)
                continue;
            if (!owner && task.assigneeId != me->id)
                continue;
            if (task.status == TaskStatus::Done) {
                done.emplace_back(completedText(task), quint32(done.size()));
                doneMembers.push_back(&task);
                continue;
            }
            const int family = int(taskKind(task));
            const OpenFacts decorated = openFacts(task, quint32(open[family].size()), clock, deadlines);
            open[family].push_back(decorated.key);
            members[family].push_back(&task);
            if (family != int(TaskKind::Ordinary))
                continue;
            quint8 fact = 0;
            if (decorated.late || decorated.today) {
                fact |= InToday;
                ++index->todayCount;
            }
            if (task.area == Area::Work) {
                fact |= InWork;
                ++index->workCount;
            } else if (task.area == Area::Perso) {
                fact |= InPerso;
                ++index->persoCount;
            }
            if (task.important) {
                fact |= IsFlagged;
                ++index->flaggedCount;
            }
            qint32 slot = -1;
            if (task.assigneeId) {
                const auto found = index->assigneeSlots.constFind(*task.assigneeId);
                if (found != index->assigneeSlots.cend()) {
                    slot = *found;
                } else {
                    slot = qint32(index->assigneeCounts.size());
                    index->assigneeSlots.insert(*task.assigneeId, slot);
                    index->assigneeCounts.push_back(0);
                }
                ++index->assigneeCounts[size_t(slot)];
            }
            facts.push_back(fact);
            assignees.push_back(slot);
        }

        for (int family = 0; family < familyCount; ++family) {
            std::vector<OrderKey>& keys = open[family];
            std::sort(keys.begin(), keys.end(), OrderLess{members[family]});
            TaskList::Rows& rows = index->families[family];
            rows.reserve(keys.size());
            for (const OrderKey& key : keys)
                rows.push_back(members[family][key.created.seq]);
        }
        const std::vector<OrderKey>& ordinary = open[int(TaskKind::Ordinary)];
        index->ordinaryFacts.reserve(ordinary.size());
        index->ordinaryAssignee.reserve(ordinary.size());
        for (const OrderKey& key : ordinary) {
            index->ordinaryFacts.push_back(facts[key.created.seq]);
            index->ordinaryAssignee.push_back(assignees[key.created.seq]);
        }

        std::sort(done.begin(), done.end(), CompletionLess{doneMembers});
        index->done.reserve(done.size());
        for (const TextKey& key : done)
            index->done.push_back(doneMembers[key.seq]);
    }
    m_index = std::move(index);
}

TaskList ListMembership::tasks(const ListFilter& list) const
{
    const Index& index = *m_index;
    if (list.kind() == ListFilter::Kind::Completed)
        return TaskList(std::shared_ptr<const TaskList::Rows>(m_index, &index.done));
    const int family = familyOf(list.kind());
    if (family != int(TaskKind::Ordinary) || list.kind() == ListFilter::Kind::All)
        return TaskList(std::shared_ptr<const TaskList::Rows>(m_index, &index.families[family]));

    const TaskList::Rows& ordinary = index.families[family];
    auto cut = std::make_shared<CutRows>();
    cut->index = m_index;
    cut->rows.reserve(size_t(count(list)));
    if (list.kind() == ListFilter::Kind::Delegated) {
        const auto slot = index.assigneeSlots.constFind(list.memberId());
        if (slot != index.assigneeSlots.cend()) {
            for (size_t row = 0; row < ordinary.size(); ++row) {
                if (index.ordinaryAssignee[row] == *slot)
                    cut->rows.push_back(ordinary[row]);
            }
        }
    } else {
        const quint8 fact = factOf(list.kind());
        for (size_t row = 0; row < ordinary.size(); ++row) {
            if (index.ordinaryFacts[row] & fact)
                cut->rows.push_back(ordinary[row]);
        }
    }
    return TaskList(std::shared_ptr<const TaskList::Rows>(cut, &cut->rows));
}

qsizetype ListMembership::count(const ListFilter& list) const
{
    const Index& index = *m_index;
    switch (list.kind()) {
    case ListFilter::Kind::Completed:
        return qsizetype(index.done.size());
    case ListFilter::Kind::Today:
        return index.todayCount;
    case ListFilter::Kind::Work:
        return index.workCount;
    case ListFilter::Kind::Perso:
        return index.persoCount;
    case ListFilter::Kind::Flagged:
        return index.flaggedCount;
    case ListFilter::Kind::Delegated: {
        const auto slot = index.assigneeSlots.constFind(list.memberId());
        return slot != index.assigneeSlots.cend() ? index.assigneeCounts[size_t(*slot)] : 0;
    }
    default:
        return qsizetype(index.families[familyOf(list.kind())].size());
    }
}

QStringList ListMembership::ids(const ListFilter& list) const
{
    return tasks(list).ids();
}

bool ListMembership::builtFrom(const QHash<QString, TaskItem>& tasks) const
{
    return m_index->source.isSharedWith(tasks);
}

TaskList computeList(const QHash<QString, TaskItem>& tasks, const ListFilter& list, const std::optional<Me>& me,
    const QDateTime& now, const QTimeZone& zone)
{
    return ListMembership(tasks, me, now, zone).tasks(list);
}

void sortInTaskOrder(QList<TaskItem>& tasks, const QDateTime& now, const QTimeZone& zone)
{
    const Clock clock(now, zone);
    DeadlineReader deadlines(clock);
    std::vector<const TaskItem*> members;
    std::vector<OrderKey> keys;
    members.reserve(size_t(tasks.size()));
    keys.reserve(size_t(tasks.size()));
    for (const TaskItem& task : std::as_const(tasks)) {
        keys.push_back(openFacts(task, quint32(keys.size()), clock, deadlines).key);
        members.push_back(&task);
    }
    std::sort(keys.begin(), keys.end(), OrderLess{members});
    QList<TaskItem> sorted;
    sorted.reserve(tasks.size());
    for (const OrderKey& key : keys)
        sorted.append(*members[key.created.seq]);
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
