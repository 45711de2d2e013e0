#pragma once

#include "model/taskitem.h"
#include "store/taskmap.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

/// What the task list pane reads of each task to search, filter, sort and split it, worked out
/// once per stored record. A record never changes once made, so its keys hold for as long as it
/// lives: a pass over 50,000 tasks then compares numbers and plain text instead of parsing dates,
/// composing text and collating titles again.
class TaskKeys
{
public:
    /// An absent date.
    static constexpr qint64 none = std::numeric_limits<qint64>::max();

    struct Keys
    {
        /// Title and notes composed and case-folded: a search is then a plain substring test.
        QString title;
        QString notes;
        /// The readable reminder in milliseconds since the epoch, else `none`.
        qint64 reminder = none;
        /// Noon of the readable deadline day in the time zone, else `none`.
        qint64 deadline = none;
        /// The deadline's calendar day as a Julian day, else `none`.
        qint64 dueDay = none;
        /// Kept with a stored record (else good for one pass only).
        bool held = false;
        /// The title's place in collation order, equal titles sharing it; 0 until a title sort
        /// ranks it.
        mutable quint64 titleRank = 0;
        mutable std::optional<QCollatorSortKey> titleKey;

        /// `TaskItem::isLate` at `now`, whose day in the time zone is `today`.
        bool isLate(qint64 now, qint64 today) const { return dueDay < today || reminder < now; }
        /// The reminder, else the deadline's noon, else the far future.
        qint64 dateKey() const { return reminder != none ? reminder : deadline; }
    };

    /// A task with its keys.
    struct Keyed
    {
        const TaskItem* task = nullptr;
        const Keys* keys = nullptr;
    };
    using Tasks = std::vector<Keyed>;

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

    /// The text composed and case-folded the way a case-insensitive comparison folds it, one
    /// code point at a time.
    static QString folded(const QString& text);

    /// The tasks whose keys are kept; for tests and measurements.
    qsizetype size() const { return qsizetype(m_kept.size()); }

private:
    struct Kept
    {
        TaskMap::Record record;
        Keys keys;
    };
    Keys make(const TaskItem& task) const;
    const Keys& keysOf(const TaskItem& task, const TaskMap* records);
    const QCollatorSortKey& titleKeyOf(const Keys& keys, const TaskItem& task) const;
    void rankTitles(const Tasks& tasks);
    void insertRanked(const Keys* keys);
    void renumberTitles();
    void forgetUnused(qsizetype liveTasks);

    QTimeZone m_zone;
    QCollator m_collator;
    // By record address: the record is held, so the address stays its own.
    std::unordered_map<const TaskItem*, Kept> m_kept;
    // Keys of tasks that no record holds, good for one pass.
    std::vector<std::unique_ptr<Keys>> m_passing;
    // The ranked keys in title order.
    std::vector<const Keys*> m_byTitle;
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
