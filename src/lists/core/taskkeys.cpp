#include "taskkeys.h"

#include "model/environment.h"
#include "model/isodates.h"

#include <QLocale>
#include <algorithm>

namespace {

// Ranks are spaced so that a renamed task usually finds a free rank between its neighbours.
constexpr quint64 rankStep = quint64(1) << 32;

} // namespace

TaskKeys::TaskKeys()
    // The C locale's collation knows no numeric mode: titles then sort as in English.
    : m_zone(Environment::timeZone())
    , m_collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale())
{
    // Names sort the way a file browser lists them: "Item 2" before "Item 10", case aside.
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

TaskKeys::~TaskKeys() = default;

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

TaskKeys::Keys TaskKeys::make(const TaskItem& task) const
{
    Keys keys;
    keys.title = folded(task.title);
    keys.notes = folded(task.notes);
    if (const auto reminder = parseISODate(task.remindAt))
        keys.reminder = reminder->toMSecsSinceEpoch();
    if (task.dueDate) {
        if (const auto day = WallTime::parseDayDate(*task.dueDate)) {
            keys.dueDay = day->toJulianDay();
            if (const auto noon = WallTime::toInstant(*day, QTime(12, 0), m_zone))
                keys.deadline = noon->toMSecsSinceEpoch();
        }
    }
    return keys;
}

const TaskKeys::Keys& TaskKeys::keysOf(const TaskItem& task, const TaskMap* records)
{
    if (const auto found = m_kept.find(&task); found != m_kept.end())
        return found->second.keys;
    if (records) {
        TaskMap::Record record = records->record(task.id);
        if (record && &record->task == &task) {
            Kept& kept = m_kept.emplace(&task, Kept{std::move(record), make(task)}).first->second;
            kept.keys.held = true;
            return kept.keys;
        }
    }
    m_passing.push_back(std::make_unique<Keys>(make(task)));
    return *m_passing.back();
}

TaskKeys::Tasks TaskKeys::keyed(
    std::span<const TaskItem* const> rows, const TaskMap* records, std::span<const Keyed> previous)
{
    // Deadline noons belong to a time zone.
    const QTimeZone zone = Environment::timeZone();
    if (zone != m_zone) {
        previous = {};
        m_byTitle.clear();
        m_kept.clear();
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
    // Every write leaves the record it replaced here alone: let a few gather, then let them go.
    if (qsizetype(m_kept.size()) <= liveTasks + liveTasks / 32 + 256)
        return;
    std::vector<const TaskItem*> unused;
    for (const auto& [task, kept] : m_kept) {
        if (kept.record.use_count() == 1)
            unused.push_back(task);
    }
    if (!m_byTitle.empty()) {
        for (const TaskItem* task : unused)
            m_kept.at(task).keys.titleRank = 0;
        std::erase_if(m_byTitle, [](const Keys* keys) { return keys->titleRank == 0; });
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
