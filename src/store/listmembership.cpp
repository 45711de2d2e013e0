#include "listmembership.h"

#include "model/isodates.h"
#include "model/taskorder.h"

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
    QDateTime now;
    qint64 nowMs = 0;
    QTimeZone zone;
    QDate today;
    qint64 todayStartMs = std::numeric_limits<qint64>::min();
    qint64 tomorrowStartMs = std::numeric_limits<qint64>::min();

    Clock(const QDateTime& at, const QTimeZone& timeZone)
        : now(at)
        , nowMs(at.toMSecsSinceEpoch())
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

// The decorated form of one task for the smart order: compared field by field exactly as
// taskOrder compares two tasks.
struct OrderKey
{
    bool late = false;
    bool important = false;
    qint64 keyMs = noDate;
    bool today = false;
    const TaskItem* task = nullptr;
};

OrderKey orderKey(const TaskItem& task, const Clock& clock, DeadlineReader& deadlines)
{
    OrderKey key;
    key.task = &task;
    key.important = task.important;
    if (task.dueDate) {
        const DeadlineFacts& due = deadlines.read(*task.dueDate);
        if (due.readable) {
            key.late = due.day < clock.today;
            key.keyMs = due.noonMs;
            key.today = due.noonMs != noDate && clock.inToday(due.noonMs);
        }
    }
    if (const auto reminder = parseISODate(task.remindAt)) {
        const qint64 ms = reminder->toMSecsSinceEpoch();
        key.late = key.late || ms < clock.nowMs;
        key.keyMs = std::min(key.keyMs, ms);
        key.today = key.today || clock.inToday(ms);
    }
    return key;
}

bool keyLess(const OrderKey& a, const OrderKey& b)
{
    if (a.late != b.late)
        return a.late;
    if (a.important != b.important)
        return a.important;
    if (a.keyMs != b.keyMs)
        return a.keyMs < b.keyMs;
    return codePointLess(b.task->createdAt, a.task->createdAt);
}

std::vector<OrderKey> sortedKeys(const QList<const TaskItem*>& tasks, const Clock& clock)
{
    DeadlineReader deadlines(clock);
    std::vector<OrderKey> keys;
    keys.reserve(tasks.size());
    for (const TaskItem* task : tasks)
        keys.push_back(orderKey(*task, clock, deadlines));
    std::stable_sort(keys.begin(), keys.end(), keyLess);
    return keys;
}

bool keeps(const ListFilter& list, TaskKind kind)
{
    switch (list.kind()) {
    case ListFilter::Kind::Repeating:
        return kind == TaskKind::Repeating;
    case ListFilter::Kind::Reading:
        return kind == TaskKind::ReadLater;
    case ListFilter::Kind::Email:
        return kind == TaskKind::Email;
    case ListFilter::Kind::Slack:
        return kind == TaskKind::Slack;
    default:
        return kind == TaskKind::Ordinary;
    }
}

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
    static const QString none;
    return codePointLess(b.completedAt ? *b.completedAt : none, a.completedAt ? *a.completedAt : none);
}

ListMembership::ListMembership(
    const QHash<QString, TaskItem>& tasks, const std::optional<Me>& me, const QDateTime& now, const QTimeZone& zone)
    : m_source(tasks)
{
    if (!me)
        return;
    const bool owner = me->role == u"owner"_s;
    QList<const TaskItem*> open;
    for (const TaskItem& task : std::as_const(m_source)) {
        if (task.deletedAt || task.status == TaskStatus::Canceled)
            continue;
        if (!owner && task.assigneeId != me->id)
            continue;
        if (task.status == TaskStatus::Done)
            m_done.push_back(&task);
        else
            open.append(&task);
    }
    std::stable_sort(m_done.begin(), m_done.end(),
        [](const TaskItem* a, const TaskItem* b) { return completedAtDescending(*a, *b); });

    const Clock clock(now, zone);
    const std::vector<OrderKey> keys = sortedKeys(open, clock);
    m_open.reserve(keys.size());
    for (const OrderKey& key : keys)
        m_open.push_back({key.task, taskKind(*key.task), key.late || key.today});
}

template <typename Visit> void ListMembership::walk(const ListFilter& list, Visit&& visit) const
{
    if (list.kind() == ListFilter::Kind::Completed) {
        for (const TaskItem* task : m_done)
            visit(*task);
        return;
    }
    const QString memberId = list.memberId();
    for (const Entry& entry : m_open) {
        if (!keeps(list, entry.kind))
            continue;
        const TaskItem& task = *entry.task;
        bool kept = true;
        switch (list.kind()) {
        case ListFilter::Kind::Today:
            kept = entry.today;
            break;
        case ListFilter::Kind::Work:
            kept = task.area == Area::Work;
            break;
        case ListFilter::Kind::Perso:
            kept = task.area == Area::Perso;
            break;
        case ListFilter::Kind::Flagged:
            kept = task.important;
            break;
        case ListFilter::Kind::Delegated:
            kept = task.assigneeId == memberId;
            break;
        default:
            break;
        }
        if (kept)
            visit(task);
    }
}

QList<TaskItem> ListMembership::tasks(const ListFilter& list) const
{
    QList<TaskItem> result;
    walk(list, [&result](const TaskItem& task) { result.append(task); });
    return result;
}

qsizetype ListMembership::count(const ListFilter& list) const
{
    qsizetype count = 0;
    walk(list, [&count](const TaskItem&) { ++count; });
    return count;
}

QStringList ListMembership::ids(const ListFilter& list) const
{
    QStringList result;
    walk(list, [&result](const TaskItem& task) { result.append(task.id); });
    return result;
}

QList<TaskItem> computeList(const QHash<QString, TaskItem>& tasks, const ListFilter& list, const std::optional<Me>& me,
    const QDateTime& now, const QTimeZone& zone)
{
    return ListMembership(tasks, me, now, zone).tasks(list);
}

void sortInTaskOrder(QList<TaskItem>& tasks, const QDateTime& now, const QTimeZone& zone)
{
    QList<const TaskItem*> pointers;
    pointers.reserve(tasks.size());
    for (const TaskItem& task : std::as_const(tasks))
        pointers.append(&task);
    const std::vector<OrderKey> keys = sortedKeys(pointers, Clock(now, zone));
    QList<TaskItem> sorted;
    sorted.reserve(tasks.size());
    for (const OrderKey& key : keys)
        sorted.append(*key.task);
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
