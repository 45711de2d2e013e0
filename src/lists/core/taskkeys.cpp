#include "taskkeys.h"

#include "model/environment.h"
#include "model/isodates.h"

#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <unordered_set>

namespace {

// Ranks are spaced so that a renamed task usually finds a free rank between its neighbours.
constexpr quint64 rankStep = quint64(1) << 32;

// Set once the thread's list below is gone: a key set still alive then (a static one) has no
// list to leave.
thread_local bool localGone = false;

// The key sets of this thread, and the prepared keys handed over to them now.
struct Local
{
    std::vector<TaskKeys*> keys;
    std::vector<std::shared_ptr<const PreparedKeys>> handedOver;
    ~Local() { localGone = true; }
};
thread_local Local local;

std::optional<qint64> creation(const QString& text)
{
    std::optional<QDateTime> instant = readISOFractional(text);
    if (!instant)
        instant = readISOPlain(text);
    return instant ? std::optional(instant->toMSecsSinceEpoch()) : std::nullopt;
}

} // namespace

PreparedKeys::PreparedKeys(
    std::span<const TaskMap::Record> records, std::vector<const TaskItem*> replaced, const QTimeZone& zone)
    : m_zone(zone)
    , m_records(records.begin(), records.end())
    , m_replaced(std::move(replaced))
{
    sortByAddress();
    make(0, m_tasks.size());
}

std::shared_ptr<const PreparedKeys> PreparedKeys::of(const TaskMap& tasks, const QTimeZone& zone)
{
    auto prepared = std::make_shared<PreparedKeys>();
    prepared->m_zone = zone;
    prepared->m_records.reserve(size_t(tasks.size()));
    for (auto at = tasks.cbegin(); at != tasks.cend(); ++at)
        prepared->m_records.push_back(at.record());
    prepared->sortByAddress();
    // Each stretch fills its own places; waiting for one that no pool thread has begun runs it
    // here.
    constexpr size_t stretch = 2048;
    const size_t size = prepared->m_tasks.size();
    std::vector<QFuture<void>> others;
    for (size_t from = stretch; from < size; from += stretch) {
        others.push_back(QtConcurrent::run(
            [keys = prepared.get(), from, to = std::min(size, from + stretch)] { keys->make(from, to); }));
    }
    prepared->make(0, std::min(size, stretch));
    for (QFuture<void>& other : others)
        other.waitForFinished();
    return prepared;
}

void PreparedKeys::sortByAddress()
{
    std::sort(m_records.begin(), m_records.end(),
        [](const TaskMap::Record& a, const TaskMap::Record& b) { return &a->task < &b->task; });
    m_tasks.reserve(m_records.size());
    for (const TaskMap::Record& record : m_records)
        m_tasks.push_back(&record->task);
    m_keys.resize(m_tasks.size());
}

void PreparedKeys::make(size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        m_keys[i] = TaskKeys::make(*m_tasks[i], m_zone);
}

PreparedKeys::Found PreparedKeys::lookUp(const TaskItem* task) const
{
    const auto at = std::lower_bound(m_tasks.begin(), m_tasks.end(), task);
    if (at == m_tasks.end() || *at != task)
        return {};
    const size_t place = size_t(at - m_tasks.begin());
    return {&m_keys[place], &m_records[place]};
}

const TaskKeys::Keys* PreparedKeys::find(const TaskItem* task) const
{
    return lookUp(task).keys;
}

TaskKeys::Handover::Handover(std::shared_ptr<const PreparedKeys> prepared)
    : m_prepared(std::move(prepared))
{
    if (!m_prepared)
        return;
    local.handedOver.push_back(m_prepared);
    for (TaskKeys* keys : local.keys)
        keys->suspect(m_prepared->replaced());
}

TaskKeys::Handover::~Handover()
{
    if (m_prepared)
        std::erase(local.handedOver, m_prepared);
}

TaskKeys::TaskKeys()
    // The C locale's collation knows no numeric mode: titles then sort as in English.
    : m_zone(Environment::timeZone())
    , m_collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale())
{
    // Names sort the way a file browser lists them: "Item 2" before "Item 10", case aside.
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    local.keys.push_back(this);
}

TaskKeys::~TaskKeys()
{
    if (!localGone)
        std::erase(local.keys, this);
}

QString TaskKeys::folded(const QString& text)
{
    // Composed text comes back shared, without a copy; so does text with nothing to fold.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    const qsizetype size = composed.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(composed.constData());
    qsizetype first = 0;
    while (first < size && !QChar::isSurrogate(units[first])
        && QChar::toCaseFolded(char32_t(units[first])) == units[first])
        ++first;
    if (first == size)
        return composed;
    QString result;
    result.reserve(size);
    result.append(QStringView(composed).first(first));
    for (qsizetype i = first; i < size; ++i) {
        char32_t code = units[i];
        if (QChar::isHighSurrogate(code) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
            code = QChar::surrogateToUcs4(char16_t(code), units[++i]);
        const char32_t fold = QChar::toCaseFolded(code);
        if (QChar::requiresSurrogates(fold)) {
            result.append(QChar(QChar::highSurrogate(fold)));
            result.append(QChar(QChar::lowSurrogate(fold)));
        } else {
            result.append(QChar(char16_t(fold)));
        }
    }
    return result;
}

TaskKeys::Keys TaskKeys::make(const TaskItem& task, const QTimeZone& zone)
{
    Keys keys;
    keys.text = FoldedText(folded(task.title), folded(task.notes));
    if (const auto reminder = parseISODate(task.remindAt))
        keys.reminder = reminder->toMSecsSinceEpoch();
    if (task.dueDate) {
        if (const auto day = WallTime::parseDayDate(*task.dueDate)) {
            // Days a text can name lie far inside four bytes; the rest stays before `noDay`.
            keys.dueDay = qint32(std::clamp<qint64>(day->toJulianDay(), std::numeric_limits<qint32>::min(), noDay - 1));
            if (const auto noon = WallTime::toInstant(*day, QTime(12, 0), zone))
                keys.deadline = noon->toMSecsSinceEpoch();
        }
    }
    return keys;
}

const TaskKeys::Keys& TaskKeys::keysOf(const TaskItem& task, const TaskMap* records)
{
    if (records) {
        const auto [at, added] = m_kept.try_emplace(&task);
        if (!added)
            return at->second.keys;
        // Keys made ahead hold the record they were made for, and the task at its address is it.
        const PreparedKeys::Found ahead = handedOver(&task);
        TaskMap::Record record = ahead.record ? *ahead.record : records->record(task.id);
        if (record && &record->task == &task) {
            Kept& kept = at->second;
            kept.record = std::move(record);
            kept.keys = ahead.keys ? *ahead.keys : make(task, m_zone);
            kept.keys.held = true;
            m_taken += ahead.keys ? 1 : 0;
            return kept.keys;
        }
        m_kept.erase(at);
    } else if (const auto found = m_kept.find(&task); found != m_kept.end()) {
        return found->second.keys;
    }
    m_passing.push_back(std::make_unique<Keys>(make(task, m_zone)));
    return *m_passing.back();
}

TaskKeys::Prepared TaskKeys::handedOver(const TaskItem* task) const
{
    for (const auto& prepared : local.handedOver) {
        // Deadline noons made for another zone are not this one's.
        if (prepared->zone() != m_zone)
            continue;
        if (const PreparedKeys::Found found = prepared->lookUp(task); found.keys)
            return found;
    }
    return {};
}

void TaskKeys::suspect(const std::vector<const TaskItem*>& replaced)
{
    for (const TaskItem* task : replaced) {
        if (const auto found = m_kept.find(task); found != m_kept.end())
            m_suspects.emplace_back(task, &found->second);
    }
}

void TaskKeys::clearKept()
{
    m_byTitle.clear();
    m_suspects.clear();
    m_kept.clear();
}

TaskKeys::Tasks TaskKeys::keyed(
    std::span<const TaskItem* const> rows, const TaskMap* records, std::span<const Keyed> previous)
{
    // Deadline noons belong to a time zone.
    const QTimeZone zone = Environment::timeZone();
    if (zone != m_zone) {
        previous = {};
        clearKept();
        m_zone = zone;
    }
    // The last pass's keys stay readable until this one is done.
    const std::vector<std::unique_ptr<Keys>> expired = std::exchange(m_passing, {});
    // An edit changes a few rows of a long list, or moves one: walking both lists in step, the
    // other rows are the same records as last time, with the same keys.
    const size_t size = rows.size();
    Tasks result;
    result.reserve(size);
    size_t last = 0;
    const auto was = [&previous, &last](size_t ahead, const TaskItem* task) {
        return last + ahead < previous.size() && previous[last + ahead].task == task;
    };
    // Keys of the last pass that are not kept go with it (with no such keys, none need reading).
    const bool allHeld = expired.empty();
    // The first pass keeps every row: one table of the right size instead of growing it step by
    // step.
    if (records && m_kept.empty())
        m_kept.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const TaskItem* task = rows[i];
        // A row that left here (moved away or gone) is passed over.
        if (!was(0, task) && was(1, task))
            ++last;
        if (was(0, task) && (allHeld || previous[last].keys->held)) {
            result.push_back(previous[last++]);
            continue;
        }
        result.push_back({task, &keysOf(*task, records)});
        // Unless the row came in here (moved in or new), it took the place of the last one.
        if (!(i + 1 < size && was(0, rows[i + 1])))
            ++last;
    }
    if (records)
        forgetUnused(records->size());
    return result;
}

void TaskKeys::forgetUnused(qsizetype liveTasks)
{
    // A replaced record is often still held (by the page that replaced it, the last snapshot
    // written): it is let go at the first pass after its last other holder.
    std::vector<const TaskItem*> unused;
    std::erase_if(m_suspects, [&unused](const auto& suspect) {
        if (suspect.second->record.use_count() > 1)
            return false;
        unused.push_back(suspect.first);
        return true;
    });
    forget(unused);
    // Writes nobody told of (edits, a new collection) leave the records they replaced here
    // alone: let a few gather, then look through everything.
    if (qsizetype(m_kept.size()) - qsizetype(m_suspects.size()) <= liveTasks + liveTasks / 32 + 256)
        return;
    unused.clear();
    for (const auto& [task, kept] : m_kept) {
        if (kept.record.use_count() == 1)
            unused.push_back(task);
    }
    if (!m_suspects.empty()) {
        const std::unordered_set<const TaskItem*> gone(unused.begin(), unused.end());
        std::erase_if(m_suspects, [&gone](const auto& suspect) { return gone.contains(suspect.first); });
    }
    forget(unused);
}

void TaskKeys::forget(const std::vector<const TaskItem*>& unused)
{
    if (unused.empty())
        return;
    if (!m_byTitle.empty()) {
        if (unused.size() <= m_byTitle.size() / 64) {
            // A few: found by their rank, which grows along the title order.
            std::vector<size_t> places;
            for (const TaskItem* task : unused) {
                const Keys* keys = &m_kept.at(task).keys;
                if (keys->titleRank == 0)
                    continue;
                auto at = std::lower_bound(m_byTitle.begin(), m_byTitle.end(), keys->titleRank,
                    [](const Keys* ranked, quint64 rank) { return ranked->titleRank < rank; });
                at = std::find(at, m_byTitle.end(), keys);
                if (at != m_byTitle.end())
                    places.push_back(size_t(at - m_byTitle.begin()));
            }
            for (size_t place : places)
                m_byTitle[place] = nullptr;
            std::erase(m_byTitle, nullptr);
        } else {
            for (const TaskItem* task : unused)
                m_kept.at(task).keys.titleRank = 0;
            std::erase_if(m_byTitle, [](const Keys* keys) { return keys->titleRank == 0; });
        }
    }
    for (const TaskItem* task : unused)
        m_kept.erase(task);
}

TaskKeys::Clock TaskKeys::clockAt(const QDateTime& now)
{
    return {now.toMSecsSinceEpoch(), WallTime::localDate(now, Environment::timeZone()).toJulianDay()};
}

const QCollatorSortKey& TaskKeys::titleKeyOf(const Keys& keys, const TaskItem& task) const
{
    if (!keys.titleKey)
        keys.titleKey = m_collator.sortKey(task.title);
    return *keys.titleKey;
}

void TaskKeys::renumberTitles()
{
    quint64 rank = 0;
    const Keys* previous = nullptr;
    for (const Keys* keys : m_byTitle) {
        if (!previous || previous->titleKey->compare(*keys->titleKey) != 0)
            rank += rankStep;
        keys->titleRank = rank;
        previous = keys;
    }
}

void TaskKeys::insertRanked(const Keys* keys)
{
    const auto at = std::lower_bound(m_byTitle.begin(), m_byTitle.end(), keys,
        [](const Keys* a, const Keys* b) { return a->titleKey->compare(*b->titleKey) < 0; });
    const quint64 below = at == m_byTitle.begin() ? 0 : (*(at - 1))->titleRank;
    const bool equal = at != m_byTitle.end() && (*at)->titleKey->compare(*keys->titleKey) == 0;
    const quint64 above = at == m_byTitle.end() ? below + 2 * rankStep : (*at)->titleRank;
    m_byTitle.insert(at, keys);
    if (equal)
        keys->titleRank = above;
    else if (above - below >= 2)
        keys->titleRank = below + (above - below) / 2;
    else
        renumberTitles();
}

void TaskKeys::rankTitles(const Tasks& tasks)
{
    std::vector<const Keys*> unranked;
    for (const Keyed& row : tasks) {
        if (row.keys->titleRank == 0) {
            titleKeyOf(*row.keys, *row.task);
            unranked.push_back(row.keys);
        }
    }
    if (unranked.empty())
        return;
    // A few new titles go in their place; many are sorted in with everything.
    if (qsizetype(unranked.size()) <= 64 + qsizetype(m_byTitle.size()) / 64) {
        for (const Keys* keys : unranked)
            insertRanked(keys);
        return;
    }
    m_byTitle.insert(m_byTitle.end(), unranked.begin(), unranked.end());
    std::stable_sort(m_byTitle.begin(), m_byTitle.end(),
        [](const Keys* a, const Keys* b) { return a->titleKey->compare(*b->titleKey) < 0; });
    renumberTitles();
}

void TaskKeys::sortByNewest(Tasks& tasks)
{
    for (const Keyed& row : tasks) {
        if (row.keys->newest == unread) {
            const std::optional<qint64> created = creation(row.task->createdAt);
            row.keys->newest = created ? -*created : none;
        }
    }
    sortByKey(tasks, [](const Keys& keys) { return keys.newest; });
}

void TaskKeys::sortByTitle(Tasks& tasks)
{
    const bool allHeld = std::all_of(tasks.begin(), tasks.end(), [](const Keyed& row) { return row.keys->held; });
    if (!allHeld) {
        std::stable_sort(tasks.begin(), tasks.end(), [this](const Keyed& a, const Keyed& b) {
            return titleKeyOf(*a.keys, *a.task).compare(titleKeyOf(*b.keys, *b.task)) < 0;
        });
        return;
    }
    rankTitles(tasks);
    sortByKey(tasks, [](const Keys& keys) { return keys.titleRank; });
}
