/*
 * Decides which tasks are due at a given moment and keeps a running count of them. `DueRule` fixes
 * moment, user, zone and day once, and `key` and `standing` both build on `dates`. `DueTally`
 * holds such a rule with a count and the reminders still to come that day: `note` only queues
 * writes, and the next `count` applies them under the old rule before it moves the clock or counts
 * again. The totals hold only for the rule they were counted under, so rule and totals must change
 * together.
 */
#include "duerule.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "store/inparts.h"
#include "store/retire.h"
#include "store/store.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

DueRule::DueRule(const QDateTime& clock, const std::optional<Me>& me)
    : DueRule(clock, me, Environment::timeZone())
{ }

DueRule::DueRule(const QDateTime& clock, const std::optional<Me>& me, const QTimeZone& zone)
    : m_clock(clock)
    , m_me(me ? std::optional<QString>(me->id) : std::nullopt)
    , m_zone(zone)
    , m_day(WallTime::localDate(clock, m_zone))
{
    // Start of the next day, the exclusive limit for deadlines. When the zone gives no such
    // instant, the clock itself becomes the limit and `m_dayBounded` stays false, which makes
    // `standing` report no later reminder and `advance` refuse.
    const std::optional<QDateTime> tomorrow = WallTime::toInstant(m_day.addDays(1), QTime(0, 0), m_zone);
    m_dayBounded = tomorrow.has_value();
    m_tomorrow = tomorrow.value_or(clock);
}

std::optional<DueRule::Dates> DueRule::dates(const TaskItem& task) const
{
    if (task.status == TaskStatus::Done)
        return std::nullopt;
    // An unassigned task passes for any user; with nobody signed in, only unassigned tasks pass.
    if (task.assigneeId && (!m_me || *task.assigneeId != *m_me))
        return std::nullopt;
    if (!task.remindAt && !task.dueDate)
        return std::nullopt;
    Dates dates;
    dates.reminder = parseISODate(task.remindAt);
    // The deadline's noon in the rule's zone: the walk reads the zone once.
    const std::optional<QDate> day = task.dueDate ? WallTime::parseDayDate(*task.dueDate) : std::nullopt;
    // A deadline after today is left out, but a reminder is returned even when it is still ahead,
    // so callers must compare it with the clock.
    if (std::optional<QDateTime> deadline = day ? WallTime::toInstant(*day, QTime(12, 0), m_zone) : std::nullopt;
        deadline && *deadline < m_tomorrow)
        dates.deadline = std::move(deadline);
    return dates;
}

std::optional<QDateTime> DueRule::key(const TaskItem& task) const
{
    const std::optional<Dates> dates = this->dates(task);
    if (!dates)
        return std::nullopt;
    if (dates->reminder && *dates->reminder <= m_clock)
        return dates->reminder;
    // With a deadline today and a reminder tomorrow at 15:00, the task is due now and its key is
    // tomorrow 15:00.
    if (dates->deadline)
        return dates->reminder.value_or(*dates->deadline);
    return std::nullopt;
}

DueRule::Standing DueRule::standing(const TaskItem& task) const
{
    const std::optional<Dates> dates = this->dates(task);
    if (!dates)
        return {};
    // Must accept exactly the tasks for which `key` returns a value, or the tally and `dueCount`
    // drift apart.
    if (dates->deadline || (dates->reminder && *dates->reminder <= m_clock))
        return {true, std::nullopt};
    if (m_dayBounded && dates->reminder && *dates->reminder < m_tomorrow)
        return {false, dates->reminder};
    return {};
}

qsizetype dueCount(const Store& store)
{
    const DueRule rule(store.clock(), store.me());
    const TaskMap& tasks = store.tasks();
    return std::count_if(tasks.cbegin(), tasks.cend(), [&rule](const TaskItem& task) { return bool(rule.key(task)); });
}

DueTally DueTally::of(const TaskMap& tasks, const QDateTime& clock, const std::optional<Me>& me, const QTimeZone& zone)
{
    DueTally tally;
    tally.m_rule.emplace(clock, me, zone);
    tally.countAll(tasks);
    return tally;
}

void DueTally::note(const QList<TaskChange>& changes, bool replaced)
{
    // Past this many writes, reading every task again costs less than following them.
    constexpr qsizetype mostNoted = 65536;
    // Once a full recount is certain, queued writes would be wasted.
    if (m_replaced || !m_rule)
        return;
    if (replaced || m_noted.size() + changes.size() > mostNoted) {
        m_replaced = true;
        retireOnWorker(std::exchange(m_noted, {}));
        return;
    }
    m_noted.append(changes);
}

qsizetype DueTally::count(const Store& store)
{
    const std::optional<QString> userId = store.me() ? std::optional(store.me()->id) : std::nullopt;
    // The first two tests guard the dereferences of `m_rule` that follow them.
    if (m_replaced || !m_rule || m_rule->userId() != userId || m_rule->zone() != Environment::timeZone()) {
        recount(store);
        return m_due;
    }
    // The writes are counted under the rule they were noted under, then the clock moves on.
    for (const TaskChange& change : std::as_const(m_noted))
        apply(change);
    if (!m_noted.isEmpty())
        retireOnWorker(std::exchange(m_noted, {}));
    // `advance` runs only when the clock differs. The size is compared last, after the queued
    // writes have changed `m_size`.
    if ((store.clock() != m_rule->clock() && !advance(store)) || m_size != store.tasks().size())
        recount(store);
    return m_due;
}

void DueTally::recount(const Store& store)
{
    m_rule.emplace(store.clock(), store.me());
    if (!m_noted.isEmpty())
        retireOnWorker(std::exchange(m_noted, {}));
    m_replaced = false;
    countAll(store.tasks());
}

// Needs `m_rule` to be set already, since both paths judge tasks by it.
void DueTally::countAll(const TaskMap& tasks)
{
    m_due = 0;
    m_size = 0;
    m_later.clear();
    // Reading the dates of tens of thousands of tasks is most of the work: a large collection is
    // read in stretches side by side, and what each found is taken in collection order.
    constexpr size_t stretch = 8192;
    const size_t stretches = partsPerThread(size_t(tasks.size()), stretch);
    if (stretches == 1) {
        for (const TaskItem& task : tasks)
            add(task, 1);
        return;
    }
    std::vector<const TaskItem*> collection;
    collection.reserve(size_t(tasks.size()));
    for (const TaskItem& task : tasks)
        collection.push_back(&task);
    struct Part
    {
        qsizetype due = 0;
        std::vector<std::pair<qint64, const TaskItem*>> later;
    };
    std::vector<Part> parts(stretches);
    const DueRule& rule = *m_rule;
    const auto read = [&collection, &parts, &rule, stretches](size_t part) {
        const size_t size = collection.size();
        // The end of one part is the start of the next, so no task is skipped or read twice:
        // 20,000 tasks in 2 parts give 0 to 9,999 and 10,000 to 19,999.
        for (size_t at = size * part / stretches; at < size * (part + 1) / stretches; ++at) {
            const DueRule::Standing standing = rule.standing(*collection[at]);
            if (standing.due)
                ++parts[part].due;
            else if (standing.dueLater)
                parts[part].later.emplace_back(standing.dueLater->toMSecsSinceEpoch(), collection[at]);
        }
    };
    // Each part writes only its own entry of `parts`, which is not resized meanwhile, so no lock
    // is needed; `m_later` is filled afterwards on the calling thread.
    runInParts(stretches, read);
    m_size = tasks.size();
    for (const Part& part : parts) {
        m_due += part.due;
        for (const auto& [at, task] : part.later)
            m_later.emplace(at, task->id);
    }
}

void DueTally::apply(const TaskChange& change)
{
    if (change.before)
        add(change.before->task, -1);
    if (change.after)
        add(change.after->task, 1);
}

// Taking a task away works only under the rule it was added under. If a task waiting for 09:30
// were removed under a 10:00 rule, it would look due and lower `m_due` without ever having been
// counted there.
void DueTally::add(const TaskItem& task, int sign)
{
    m_size += sign;
    const DueRule::Standing standing = m_rule->standing(task);
    if (standing.due) {
        m_due += sign;
        return;
    }
    if (!standing.dueLater)
        return;
    const qint64 at = standing.dueLater->toMSecsSinceEpoch();
    if (sign > 0) {
        m_later.emplace(at, task.id);
        return;
    }
    auto [first, last] = m_later.equal_range(at);
    // Several tasks can share a millisecond, so the id picks the entry to erase.
    const auto found = std::find_if(first, last, [&task](const auto& entry) { return entry.second == task.id; });
    if (found != last)
        m_later.erase(found);
}

bool DueTally::advance(const Store& store)
{
    DueRule next(store.clock(), store.me());
    if (!next.dayBounded() || !m_rule->dayBounded() || next.day() != m_rule->day() || !(m_rule->clock() < next.clock()))
        return false;
    // Every reminder the new minute has passed makes its task due.
    const auto passed = m_later.upper_bound(next.clock().toMSecsSinceEpoch());
    m_due += std::distance(m_later.begin(), passed);
    m_later.erase(m_later.begin(), passed);
    m_rule = std::move(next);
    return true;
}
