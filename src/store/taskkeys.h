#pragma once

#include "model/taskitem.h"
#include "store/addressindex.h"
#include "store/foldedtext.h"
#include "store/taskmap.h"

#include <QCollator>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class PreparedKeys;

/// What the task list pane reads of each task to search, filter, sort and split it, worked out
/// once per stored record. A record never changes once made, so its keys hold for as long as it
/// lives: a pass over 50,000 tasks then compares numbers and plain text instead of parsing dates,
/// composing text and collating titles again.
class TaskKeys
{
public:
    /// An absent date.
    static constexpr qint64 none = std::numeric_limits<qint64>::max();
    /// A key no sort has read yet.
    static constexpr qint64 unread = std::numeric_limits<qint64>::min();
    /// An absent deadline day.
    static constexpr qint32 noDay = std::numeric_limits<qint32>::max();
    /// An absent deadline instant.
    static constexpr qint32 noShift = std::numeric_limits<qint32>::max();
    /// The Julian day of 1970-01-01, and the milliseconds of a day.
    static constexpr qint64 unixDay = 2440588;
    static constexpr qint64 msPerDay = 86'400'000;

    struct Keys
    {
        /// Title and notes composed and case-folded: a search is then a plain substring test. Made
        /// by the first search that reads them (see `foldTexts`): most sessions never search, and
        /// the folded copies are the largest part of the keys.
        mutable FoldedText text;
        /// The readable reminder in milliseconds since the epoch, else `none`.
        qint64 reminder = none;
        /// Newest first: the creation instant negated, else the far future; read by the first
        /// sort that asks (`unread` until then).
        mutable qint64 newest = unread;
        /// The deadline's calendar day as a Julian day, else `noDay`.
        qint32 dueDay = noDay;
        /// How far the deadline day's noon in the time zone lies from its noon in UTC, in
        /// milliseconds (a zone's offset, or a clock change's gap), else `noShift`. Every key is
        /// kept once per task: four bytes here instead of the instant's eight.
        qint32 deadlineShift = noShift;
        /// The title's place in collation order, equal titles sharing it; 0 until a title sort
        /// ranks it.
        mutable quint32 titleRank = 0;
        /// Kept with a stored record (else good for one pass only).
        bool held = false;

        /// `TaskItem::isLate` at `now`, whose day in the time zone is `today`.
        bool isLate(qint64 now, qint64 today) const { return dueDay < today || reminder < now; }
        /// Noon of the readable deadline day in the time zone, else `none`.
        qint64 deadline() const
        {
            return deadlineShift == noShift ? none
                                            : (qint64(dueDay) - unixDay) * msPerDay + msPerDay / 2 + deadlineShift;
        }
        /// The reminder, else the deadline's noon, else the far future.
        qint64 dateKey() const { return reminder != none ? reminder : deadline(); }
    };

    // Kept once per task, beside its record.
    static_assert(sizeof(Keys) == 40);

    /// A task with its keys.
    struct Keyed
    {
        const TaskItem* task = nullptr;
        const Keys* keys = nullptr;
    };
    using Tasks = std::vector<Keyed>;

    /// Hands prepared keys over to every `TaskKeys` of this thread while it lasts: keys of a record
    /// they meet are taken instead of made, and the replaced records they hold are let go as soon
    /// as nothing else holds them. Made on the thread that reads the keys, around the change that
    /// stores the records.
    class Handover
    {
    public:
        explicit Handover(std::shared_ptr<const PreparedKeys> prepared);
        explicit Handover(std::vector<std::shared_ptr<const PreparedKeys>> prepared);
        ~Handover();
        Handover(const Handover&) = delete;
        Handover& operator=(const Handover&) = delete;

    private:
        std::vector<std::shared_ptr<const PreparedKeys>> m_prepared;
    };

    TaskKeys();
    ~TaskKeys();
    TaskKeys(const TaskKeys&) = delete;
    TaskKeys& operator=(const TaskKeys&) = delete;

    /// The rows with their keys, valid until the next call. Keys of a task that `records` holds
    /// are kept with its record; others (a task not stored) are worked out for this pass only.
    /// `previous`, the last call's result, spares looking up the rows that have not changed.
    Tasks keyed(
        std::span<const TaskItem* const> rows, const TaskMap* records = nullptr, std::span<const Keyed> previous = {});

    /// The instant and its day that `Keys::isLate` reads.
    struct Clock
    {
        qint64 now = 0;
        qint64 today = 0;
    };
    static Clock clockAt(const QDateTime& now);

    /// Orders the tasks stably by a number read once per task (`keyOf(const Keys&)`).
    template <typename KeyOf> static void sortByKey(Tasks& tasks, KeyOf keyOf);
    /// Orders the tasks stably by title in collation order: numbers by value, case aside.
    void sortByTitle(Tasks& tasks);
    /// Orders the tasks stably by creation, newest first; an unreadable creation time last.
    static void sortByNewest(Tasks& tasks);

    /// The text composed and case-folded the way a case-insensitive comparison folds it, one
    /// code point at a time.
    static QString folded(const QString& text);
    /// Makes `Keys::text` of the rows that have none yet, spread over the pool when there are many.
    static void foldTexts(std::span<const Keyed> rows);

    /// Lets go of every key kept, and of the records they hold.
    void clear();

    /// The tasks whose keys are kept; for tests and measurements.
    qsizetype size() const { return qsizetype(m_kept.size()); }
    /// How many kept keys were taken from prepared ones rather than made; for tests.
    qsizetype taken() const { return m_taken; }

    /// Keys made ahead for a record, with the record.
    struct Prepared
    {
        const Keys* keys = nullptr;
        const TaskMap::Record* record = nullptr;
    };

private:
    struct Kept
    {
        TaskMap::Record record;
        Keys keys;
    };
    // Kept keys side by side in one allocation that never moves (a free entry holds no record).
    // Made ahead as a whole and shared with the prepared keys; a key set adopts it whole while it
    // keeps nothing else, and is then its holder.
    struct Block
    {
        std::vector<Kept> entries;
        // Entries that hold a record.
        qsizetype live = 0;
        const TaskKeys* holder = nullptr;
    };
    // Kept entries by the address of their record's task.
    struct TaskOf
    {
        const TaskItem* operator()(const Kept& kept) const { return &kept.record->task; }
    };
    using Index = AddressIndex<TaskItem, Kept, TaskOf>;

    friend class PreparedKeys;
    static Keys make(const TaskItem& task, const QTimeZone& zone);
    const Keys& keysOf(const TaskItem& task, const TaskMap* records);
    Prepared handedOver(const TaskItem* task) const;
    void adoptHandedOver();
    Kept& place(TaskMap::Record record);
    void startBlock(size_t capacity);
    void release(Kept& kept, std::vector<Block*>& emptied);
    void dropBlocks(const std::vector<Block*>& emptied);
    Block* blockOf(const Kept* kept) const;
    void letGo(Block& block);
    void suspect(const std::vector<const TaskItem*>& replaced);
    void rankTitles(const Tasks& tasks);
    void insertRanked(const Keyed& row);
    void mergeRanked(Tasks unranked);
    void renumberTitles();
    void forgetUnused(qsizetype liveTasks);
    void forget(const std::vector<Kept*>& unused, std::vector<Block*>& emptied);
    void clearKept();

    QTimeZone m_zone;
    QCollator m_collator;
    // Every kept entry lies in one of these blocks. Its record is held, so the address stays its
    // own.
    std::vector<std::shared_ptr<Block>> m_blocks;
    // The block new entries go to while it has room, and entries free for reuse.
    Block* m_filling = nullptr;
    std::vector<Kept*> m_free;
    Index m_kept;
    // Kept records their store has replaced, still held elsewhere when told: the entries stay put
    // while kept, so they are pointed at.
    std::vector<Kept*> m_suspects;
    // Keys of tasks that no record holds, good for one pass.
    std::vector<std::unique_ptr<Keys>> m_passing;
    // The ranked keys in title order, with their tasks: a title is compared where it lies, no
    // collation key is kept.
    Tasks m_byTitle;
    qsizetype m_taken = 0;
};

/// Keys made ahead, on any thread, for records a page of the server's changes is about to store,
/// and the stored records the page replaces; or for every record read at start. Once made, read
/// only on the thread they are handed over on.
class PreparedKeys
{
public:
    using Keys = TaskKeys::Keys;
    PreparedKeys() = default;
    /// Keys for `records` in `zone`; `replaced` are the records they take the place of.
    PreparedKeys(
        std::span<const TaskMap::Record> records, std::vector<const TaskItem*> replaced, const QTimeZone& zone);
    /// Keys for every record of `tasks` in `zone`, made on pool threads besides the calling one.
    static std::shared_ptr<const PreparedKeys> of(const TaskMap& tasks, const QTimeZone& zone);
    /// The keys made for the record that holds `task`, or null.
    const Keys* find(const TaskItem* task) const;
    /// The same with the record, which the keys hold: the address stays the record's own.
    using Found = TaskKeys::Prepared;
    Found lookUp(const TaskItem* task) const;
    const QTimeZone& zone() const { return m_zone; }
    const std::vector<const TaskItem*>& replaced() const { return m_replaced; }

private:
    friend class TaskKeys;
    void sortByAddress(std::vector<TaskMap::Record> records);
    void make(size_t from, size_t to);

    QTimeZone m_zone;
    // By record address: the addresses alone are what a look-up walks through. The block's entry
    // at the same place holds the record and its keys, until a key set that adopted the block
    // lets the record go or gives the entry to another record.
    std::vector<const TaskItem*> m_tasks;
    std::shared_ptr<TaskKeys::Block> m_block;
    std::vector<const TaskItem*> m_replaced;
};

template <typename KeyOf> void TaskKeys::sortByKey(Tasks& tasks, KeyOf keyOf)
{
    // Keys side by side with the rows' places: equal keys keep their order.
    using Key = decltype(keyOf(std::declval<const Keys&>()));
    std::vector<std::pair<Key, quint32>> keyed;
    keyed.reserve(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i)
        keyed.emplace_back(keyOf(*tasks[i].keys), quint32(i));
    std::sort(keyed.begin(), keyed.end());
    Tasks sorted;
    sorted.reserve(tasks.size());
    for (const auto& [key, row] : keyed)
        sorted.push_back(tasks[row]);
    tasks = std::move(sorted);
}
