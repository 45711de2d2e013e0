#include "taskkeys.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "store/inparts.h"

#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

// Ranks are spread evenly over four bytes, leaving room at both ends, so that a renamed task
// usually finds a free rank between its neighbours.
constexpr quint64 rankLimit = quint64(1) << 32;
quint64 rankStep(size_t ranked)
{
    return std::max<quint64>(1, rankLimit / (quint64(ranked) + 2));
}

// How many look-ups ahead a loop over many asks for the index's slots: far enough for memory to
// answer, near enough to stay in the cache.
constexpr size_t lookAhead = 8;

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

// The places of the rows in the collation order of their titles, equal titles in row order, and
// the collation keys that order was read from.
struct Collated
{
    std::vector<QCollatorSortKey> keys;
    std::vector<quint32> order;
};

Collated collated(const TaskKeys::Tasks& rows, const QCollator& collator)
{
    Collated result;
    result.keys.reserve(rows.size());
    for (const TaskKeys::Keyed& row : rows)
        result.keys.push_back(collator.sortKey(row.task->title));
    result.order.resize(rows.size());
    std::iota(result.order.begin(), result.order.end(), 0);
    std::stable_sort(result.order.begin(), result.order.end(),
        [&keys = result.keys](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });
    return result;
}

} // namespace

PreparedKeys::PreparedKeys(
    std::span<const TaskMap::Record> records, std::vector<const TaskItem*> replaced, const QTimeZone& zone)
    : m_zone(zone)
    , m_replaced(std::move(replaced))
{
    sortByAddress(std::vector<TaskMap::Record>(records.begin(), records.end()));
    make(0, m_tasks.size());
}

std::shared_ptr<const PreparedKeys> PreparedKeys::of(const TaskMap& tasks, const QTimeZone& zone)
{
    auto prepared = std::make_shared<PreparedKeys>();
    prepared->m_zone = zone;
    std::vector<TaskMap::Record> records;
    records.reserve(size_t(tasks.size()));
    for (auto at = tasks.cbegin(); at != tasks.cend(); ++at)
        records.push_back(at.record());
    prepared->sortByAddress(std::move(records));
    // Each stretch fills its own places.
    constexpr size_t stretch = 2048;
    const size_t size = prepared->m_tasks.size();
    runInParts((size + stretch - 1) / stretch, [keys = prepared.get(), size](size_t part) {
        keys->make(part * stretch, std::min(size, (part + 1) * stretch));
    });
    return prepared;
}

void PreparedKeys::sortByAddress(std::vector<TaskMap::Record> records)
{
    std::sort(records.begin(), records.end(),
        [](const TaskMap::Record& a, const TaskMap::Record& b) { return &a->task < &b->task; });
    m_block = std::make_shared<TaskKeys::Block>();
    m_block->entries.resize(records.size());
    m_block->live = qsizetype(records.size());
    m_tasks.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        m_tasks.push_back(&records[i]->task);
        m_block->entries[i].record = std::move(records[i]);
    }
}

void PreparedKeys::make(size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        Keys& keys = m_block->entries[i].keys;
        keys = TaskKeys::make(*m_tasks[i], m_zone);
        keys.held = true;
    }
}

PreparedKeys::Found PreparedKeys::lookUp(const TaskItem* task) const
{
    const auto at = std::lower_bound(m_tasks.begin(), m_tasks.end(), task);
    if (at == m_tasks.end() || *at != task)
        return {};
    // The key set holding the block may have let the record go, or given its entry to another.
    const TaskKeys::Kept& kept = m_block->entries[size_t(at - m_tasks.begin())];
    if (!kept.record || &kept.record->task != task)
        return {};
    return {&kept.keys, &kept.record};
}

const TaskKeys::Keys* PreparedKeys::find(const TaskItem* task) const
{
    return lookUp(task).keys;
}

TaskKeys::Handover::Handover(std::shared_ptr<const PreparedKeys> prepared)
    : Handover(std::vector<std::shared_ptr<const PreparedKeys>>{std::move(prepared)})
{ }

TaskKeys::Handover::Handover(std::vector<std::shared_ptr<const PreparedKeys>> prepared)
    : m_prepared(std::move(prepared))
{
    std::erase(m_prepared, nullptr);
    for (const auto& keys : m_prepared) {
        local.handedOver.push_back(keys);
        for (TaskKeys* kept : local.keys)
            kept->suspect(keys->replaced());
    }
}

TaskKeys::Handover::~Handover()
{
    for (const auto& keys : m_prepared)
        std::erase(local.handedOver, keys);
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
    clearKept();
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
    if (const auto reminder = parseISODate(task.remindAt))
        keys.reminder = reminder->toMSecsSinceEpoch();
    if (task.dueDate) {
        if (const auto day = WallTime::parseDayDate(*task.dueDate)) {
            // Days a text can name lie far inside four bytes; the rest stays before `noDay`.
            keys.dueDay = qint32(std::clamp<qint64>(day->toJulianDay(), std::numeric_limits<qint32>::min(), noDay - 1));
            if (const auto noon = WallTime::toInstant(*day, QTime(12, 0), zone)) {
                const qint64 shift
                    = noon->toMSecsSinceEpoch() - ((qint64(keys.dueDay) - unixDay) * msPerDay + msPerDay / 2);
                // Offsets stay within a day of UTC; a day the four bytes could not name has no noon.
                if (shift > -msPerDay && shift < msPerDay)
                    keys.deadlineShift = qint32(shift);
            }
        }
    }
    return keys;
}

void TaskKeys::foldTexts(std::span<const Keyed> rows)
{
    // Marked as they are found: a task listed twice has one set of keys, made once by one thread.
    // The texts are made in list order, which a search then reads them in.
    std::vector<const Keyed*> unmade;
    for (const Keyed& row : rows) {
        if (!row.keys->text.isMade()) {
            row.keys->text = FoldedText(QStringView(), QStringView());
            unmade.push_back(&row);
        }
    }
    const auto make = [&unmade](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const Keyed& row = *unmade[i];
            row.keys->text = FoldedText(folded(row.task->title), folded(row.task->notes));
        }
    };
    // The first search of a long list folds every text, in stretches side by side.
    constexpr size_t stretch = 2048;
    const size_t size = unmade.size();
    runInParts((size + stretch - 1) / stretch,
        [&make, size](size_t part) { make(part * stretch, std::min(size, (part + 1) * stretch)); });
}

const TaskKeys::Keys& TaskKeys::keysOf(const TaskItem& task, const TaskMap* records)
{
    if (const Kept* kept = m_kept.find(&task))
        return kept->keys;
    if (records) {
        // Keys made ahead hold the record they were made for, and the task at its address is it.
        const PreparedKeys::Found ahead = handedOver(&task);
        TaskMap::Record record = ahead.record ? *ahead.record : records->record(task.id);
        if (record && &record->task == &task) {
            Kept& kept = place(std::move(record));
            if (ahead.keys) {
                kept.keys = *ahead.keys;
                // A rank is its holder's place in its own title order.
                kept.keys.titleRank = 0;
                ++m_taken;
            } else {
                kept.keys = make(task, m_zone);
            }
            kept.keys.held = true;
            return kept.keys;
        }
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

void TaskKeys::adoptHandedOver()
{
    // Keys made ahead for every task at start: taken as they lie, one look-up entry each, instead
    // of copied one by one.
    for (const auto& prepared : local.handedOver) {
        const std::shared_ptr<Block>& block = prepared->m_block;
        if (prepared->zone() != m_zone || !block || block->holder || block->entries.empty())
            continue;
        block->holder = this;
        m_blocks.push_back(block);
        m_kept.reserve(block->entries.size());
        for (Kept& kept : block->entries) {
            if (kept.record) {
                m_kept.insert(&kept.record->task, &kept);
                ++m_taken;
            } else {
                m_free.push_back(&kept);
            }
        }
        return;
    }
}

TaskKeys::Kept& TaskKeys::place(TaskMap::Record record)
{
    Kept* kept = nullptr;
    if (!m_free.empty()) {
        kept = m_free.back();
        m_free.pop_back();
    } else {
        // Blocks grow with what is kept: few of them, each filled before the next.
        if (!m_filling || m_filling->entries.size() == m_filling->entries.capacity())
            startBlock(std::max<size_t>(256, m_kept.size() / 4));
        kept = &m_filling->entries.emplace_back();
    }
    kept->record = std::move(record);
    ++blockOf(kept)->live;
    m_kept.insert(&kept->record->task, kept);
    return *kept;
}

void TaskKeys::startBlock(size_t capacity)
{
    auto block = std::make_shared<Block>();
    block->holder = this;
    // Never grown past this: the entries stay where they are.
    block->entries.reserve(capacity);
    m_filling = block.get();
    m_blocks.push_back(std::move(block));
}

TaskKeys::Block* TaskKeys::blockOf(const Kept* kept) const
{
    for (const auto& block : m_blocks) {
        const Kept* first = block->entries.data();
        if (kept >= first && kept < first + block->entries.size())
            return block.get();
    }
    Q_UNREACHABLE();
    return nullptr;
}

void TaskKeys::release(Kept& kept, std::vector<Block*>& emptied)
{
    m_kept.erase(&kept);
    kept = Kept();
    Block* block = blockOf(&kept);
    m_free.push_back(&kept);
    // Nothing kept there any more: the block goes, with its free entries, once every entry of
    // this pass is let go (another may still be named, by a second page).
    if (--block->live == 0 && block != m_filling)
        emptied.push_back(block);
}

void TaskKeys::dropBlocks(const std::vector<Block*>& emptied)
{
    if (emptied.empty())
        return;
    const auto inEmptied = [&emptied](const Kept* kept) {
        return std::any_of(emptied.begin(), emptied.end(), [kept](const Block* block) {
            const Kept* first = block->entries.data();
            return kept >= first && kept < first + block->entries.size();
        });
    };
    std::erase_if(m_free, inEmptied);
    for (Block* block : emptied)
        letGo(*block);
    std::erase_if(m_blocks, [&emptied](const auto& held) {
        return std::find(emptied.begin(), emptied.end(), held.get()) != emptied.end();
    });
}

void TaskKeys::letGo(Block& block)
{
    if (block.holder != this)
        return;
    // Another key set may adopt it while its prepared keys are handed over: without this one's
    // ranks.
    block.holder = nullptr;
    for (Kept& kept : block.entries)
        kept.keys.titleRank = 0;
}

void TaskKeys::suspect(const std::vector<const TaskItem*>& replaced)
{
    for (size_t i = 0; i < replaced.size(); ++i) {
        if (i + lookAhead < replaced.size())
            m_kept.prefetch(replaced[i + lookAhead]);
        if (Kept* kept = m_kept.find(replaced[i]))
            m_suspects.push_back(kept);
    }
}

void TaskKeys::clear()
{
    clearKept();
    m_passing.clear();
}

void TaskKeys::clearKept()
{
    m_byTitle.clear();
    m_suspects.clear();
    m_kept.clear();
    m_free.clear();
    m_filling = nullptr;
    for (const auto& block : m_blocks)
        letGo(*block);
    m_blocks.clear();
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
    // step, unless keys made ahead for them are taken whole.
    if (records && m_kept.size() == 0 && size > 0) {
        // Nothing is kept, so no entry is held: the blocks start afresh.
        clearKept();
        adoptHandedOver();
        if (m_kept.size() == 0)
            startBlock(std::max<size_t>(256, size));
        m_kept.reserve(size);
    }
    for (size_t i = 0; i < size; ++i) {
        const TaskItem* task = rows[i];
        // A row a few ahead that is not where it was is likely looked up. After a page it is
        // mostly a new record, taken here, whose count lies beside the task; on a first pass the
        // rows are mostly kept already, and reading every task ahead only crowds the cache.
        if (i + lookAhead < size && !was(lookAhead, rows[i + lookAhead])) {
            m_kept.prefetch(rows[i + lookAhead]);
            if (!previous.empty())
                __builtin_prefetch(rows[i + lookAhead]);
        }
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
    // written): it is let go at the first pass after its last other holder. A suspect's entry
    // holds its record until it is let go here.
    std::vector<Kept*> unused;
    size_t held = 0;
    for (size_t i = 0; i < m_suspects.size(); ++i) {
        if (i + lookAhead < m_suspects.size())
            __builtin_prefetch(m_suspects[i + lookAhead]);
        Kept* suspect = m_suspects[i];
        if (suspect->record.use_count() > 1)
            m_suspects[held++] = suspect;
        else
            unused.push_back(suspect);
    }
    m_suspects.resize(held);
    std::vector<Block*> emptied;
    forget(unused, emptied);
    // Writes nobody told of (edits, a new collection) leave the records they replaced here
    // alone: let a few gather, then look through everything.
    if (qsizetype(m_kept.size()) - qsizetype(m_suspects.size()) > liveTasks + liveTasks / 32 + 256) {
        unused.clear();
        m_kept.forEach([&unused](Kept* kept) {
            if (kept->record.use_count() == 1)
                unused.push_back(kept);
        });
        forget(unused, emptied);
        // Their entries stay in place, empty, until the blocks go below.
        std::erase_if(m_suspects, [](const Kept* suspect) { return !suspect->record; });
    }
    dropBlocks(emptied);
}

void TaskKeys::forget(const std::vector<Kept*>& unused, std::vector<Block*>& emptied)
{
    if (unused.empty())
        return;
    if (!m_byTitle.empty()) {
        if (unused.size() <= m_byTitle.size() / 64) {
            // A few: found by their rank, which grows along the title order.
            std::vector<size_t> places;
            for (const Kept* kept : unused) {
                if (kept->keys.titleRank == 0)
                    continue;
                const Keys* keys = &kept->keys;
                auto at = std::lower_bound(m_byTitle.begin(), m_byTitle.end(), keys->titleRank,
                    [](const Keyed& ranked, quint32 rank) { return ranked.keys->titleRank < rank; });
                at = std::find_if(at, m_byTitle.end(), [keys](const Keyed& ranked) { return ranked.keys == keys; });
                if (at != m_byTitle.end())
                    places.push_back(size_t(at - m_byTitle.begin()));
            }
            for (size_t place : places)
                m_byTitle[place] = {};
            std::erase_if(m_byTitle, [](const Keyed& ranked) { return !ranked.keys; });
        } else {
            for (Kept* kept : unused)
                kept->keys.titleRank = 0;
            std::erase_if(m_byTitle, [](const Keyed& ranked) { return ranked.keys->titleRank == 0; });
        }
    }
    for (size_t i = 0; i < unused.size(); ++i) {
        if (i + lookAhead < unused.size() && unused[i + lookAhead]->record)
            m_kept.prefetch(&unused[i + lookAhead]->record->task);
        // Named twice (by two pages), it went the first time; its block stays until all are gone.
        if (unused[i]->record)
            release(*unused[i], emptied);
    }
}

TaskKeys::Clock TaskKeys::clockAt(const QDateTime& now)
{
    return {now.toMSecsSinceEpoch(), WallTime::localDate(now, Environment::timeZone()).toJulianDay()};
}

void TaskKeys::renumberTitles()
{
    // Equal titles share a rank already: the ranks only spread out again.
    const quint64 step = rankStep(m_byTitle.size());
    quint64 rank = 0;
    quint32 previous = 0;
    for (const Keyed& ranked : m_byTitle) {
        if (rank == 0 || ranked.keys->titleRank != previous)
            rank += step;
        previous = std::exchange(ranked.keys->titleRank, quint32(rank));
    }
}

void TaskKeys::insertRanked(const Keyed& row)
{
    const QStringView title = row.task->title.view();
    const auto at
        = std::lower_bound(m_byTitle.begin(), m_byTitle.end(), title, [this](const Keyed& ranked, QStringView title) {
              return m_collator.compare(ranked.task->title.view(), title) < 0;
          });
    const size_t place = size_t(at - m_byTitle.begin());
    const bool equal = at != m_byTitle.end() && m_collator.compare(at->task->title.view(), title) == 0;
    const auto rankBelow = [this, place] { return place == 0 ? 0 : quint64(m_byTitle[place - 1].keys->titleRank); };
    const auto rankAbove
        = [this, place] { return place == m_byTitle.size() ? rankLimit : quint64(m_byTitle[place].keys->titleRank); };
    if (!equal && rankAbove() - rankBelow() < 2)
        renumberTitles();
    row.keys->titleRank = quint32(equal ? rankAbove() : rankBelow() + (rankAbove() - rankBelow()) / 2);
    m_byTitle.insert(m_byTitle.begin() + std::ptrdiff_t(place), row);
}

void TaskKeys::mergeRanked(Tasks unranked)
{
    // Sorted among themselves by collation keys made for this pass only, then merged into the
    // title order: each finds its place among the ranked ones by a few comparisons.
    const auto [sortKeys, order] = collated(unranked, m_collator);

    Tasks merged;
    merged.reserve(m_byTitle.size() + unranked.size());
    // Per merged row: whether its title equals the one before, which then shares its rank.
    std::vector<bool> same;
    same.reserve(merged.capacity());
    auto ranked = m_byTitle.cbegin();
    bool lastRanked = false;
    const auto takeRanked = [&](auto end) {
        for (; ranked != end; ++ranked) {
            // Equal ranks are equal titles; a new row before it has a smaller title (see below).
            same.push_back(lastRanked && merged.back().keys->titleRank == ranked->keys->titleRank);
            merged.push_back(*ranked);
            lastRanked = true;
        }
    };
    for (size_t i = 0; i < order.size(); ++i) {
        const Keyed& row = unranked[order[i]];
        const QStringView title = row.task->title.view();
        // Ranked titles up to and with those equal to it stay before it.
        takeRanked(std::upper_bound(ranked, m_byTitle.cend(), title, [this](QStringView title, const Keyed& ranked) {
            return m_collator.compare(title, ranked.task->title.view()) < 0;
        }));
        if (merged.empty())
            same.push_back(false);
        else if (lastRanked)
            same.push_back(m_collator.compare(merged.back().task->title.view(), title) == 0);
        else
            same.push_back(sortKeys[order[i - 1]].compare(sortKeys[order[i]]) == 0);
        merged.push_back(row);
        lastRanked = false;
    }
    takeRanked(m_byTitle.cend());
    const quint64 step = rankStep(merged.size());
    quint64 rank = 0;
    for (size_t i = 0; i < merged.size(); ++i) {
        if (!same[i])
            rank += step;
        merged[i].keys->titleRank = quint32(rank);
    }
    m_byTitle = std::move(merged);
}

void TaskKeys::rankTitles(const Tasks& tasks)
{
    Tasks unranked;
    for (const Keyed& row : tasks) {
        if (row.keys->titleRank == 0)
            unranked.push_back(row);
    }
    if (unranked.empty())
        return;
    // A few new titles go in their place; many are sorted and merged in.
    if (qsizetype(unranked.size()) <= 64 + qsizetype(m_byTitle.size()) / 64) {
        for (const Keyed& row : unranked)
            insertRanked(row);
        return;
    }
    mergeRanked(std::move(unranked));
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
        // Keys good for one pass are not ranked: their collation keys are made for this sort.
        const std::vector<quint32> order = collated(tasks, m_collator).order;
        Tasks sorted;
        sorted.reserve(tasks.size());
        for (quint32 row : order)
            sorted.push_back(tasks[row]);
        tasks = std::move(sorted);
        return;
    }
    rankTitles(tasks);
    sortByKey(tasks, [](const Keys& keys) { return keys.titleRank; });
}
