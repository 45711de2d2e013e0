#pragma once

#include "store/chunkedrows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringView>
#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

/// A list model whose rows carry a key that stays with the row while it moves. Turns a new row
/// order into row removals, moves and insertions, so a view animates them and keeps its place;
/// beyond `maxOperations` into one layout change or one reset.
class KeyedRowsModel : public QAbstractListModel
{
public:
    /// Beyond this many row operations a change is announced at once: a list view folds each
    /// operation into every one still pending before its next layout, so their cost grows with
    /// the square of their number (a thousand moves take milliseconds), and it cannot animate that
    /// many anyway.
    static constexpr int maxOperations = 256;

    /// How a change beyond `maxOperations` is announced.
    enum class LargeChange
    {
        /// One layout change: a list view keeps its position and its row items, which read their
        /// rows again. For changes that come to the list the user is looking at.
        Relayout,
        /// A reset: a list view starts again at the top, as for another list, and makes every row
        /// item anew.
        Reset,
        /// Every row removed, then the new ones inserted: a list view starts again at the top, as
        /// for another list, and takes the new rows' items from those it let go.
        Replace,
    };

    /// What makes a row of the new order the same row as one of the old.
    enum class Match
    {
        /// The same key: a row whose record was replaced (an edit) stays the same row.
        Key,
        /// The same record: the records did not change, only which rows are shown or their order
        /// (another list, search or sort), so no key text needs reading.
        Record,
    };

    using QAbstractListModel::QAbstractListModel;

protected:
    /// Addresses (of records, of rows) mapped to numbers: an open-addressed table, a few times
    /// cheaper per entry than a QHash, which shows when a list switch compares 50,000 rows. It
    /// works in storage the caller keeps, so that a large table is not allocated and faulted in
    /// again at every change.
    class IdentityIndex
    {
    public:
        struct Slot
        {
            const void* identity = nullptr;
            qint32 value = -1;
        };
        IdentityIndex(qsizetype count, std::vector<Slot>& storage);
        // A later entry of the same address takes the place of the earlier one.
        void insert(const void* identity, qsizetype value);
        // -1 when absent.
        qsizetype value(const void* identity) const
        {
            for (size_t slot = slotOf(identity);; slot = (slot + 1) & m_mask) {
                if (m_slots[slot].identity == identity)
                    return m_slots[slot].value;
                if (!m_slots[slot].identity)
                    return -1;
            }
        }

    private:
        size_t slotOf(const void* identity) const
        {
            // Fibonacci hashing: addresses of records differ mostly in their middle bits.
            return size_t((quintptr(identity) * 0x9E3779B97F4A7C15ull) >> m_shift);
        }

        std::vector<Slot>& m_slots;
        size_t m_mask = 0;
        int m_shift = 0;
    };
    /// For the identity of a row (see `identityOf`), the identity of the row that took its place
    /// (the new record of an edited task), or null when none is known.
    using Successor = std::function<const void*(const void*)>;

    /// Brings `rows` into the key order of `next`. Rows that stay keep their old value: the
    /// caller compares and replaces them afterwards. `keyOf(row)` gives a QStringView. Returns
    /// how many row operations the change took (more than `maxOperations` when it was announced
    /// at once, then possibly fewer than all it would have taken).
    /// `successor` spares reading the keys of rows whose record it knows was replaced.
    template <typename Row, typename KeyOf>
    qsizetype applyKeyedOrder(ChunkedRows<Row>& rows, std::span<const Row> next, KeyOf keyOf,
        LargeChange large = LargeChange::Relayout, Match match = Match::Key, const Successor& successor = {});
    /// Brings `rows` to `next` at once, as `applyKeyedOrder` announces a change beyond
    /// `maxOperations`, without working out which rows stay: for a change its caller knows is that
    /// large, where comparing every row would only delay it.
    template <typename Row, typename KeyOf>
    void replaceRows(ChunkedRows<Row>& rows, std::span<const Row> next, KeyOf keyOf, LargeChange large);

private:
    // Replaces every row with `next` in one layout change, the row count made right at the end
    // (before it when rows are added, after it when rows go). A list view keeps its position and
    // its row items, which read their rows again; persistent indexes follow their keys.
    template <typename Row, typename KeyOf>
    void relayout(ChunkedRows<Row>& rows, std::span<const Row> next, KeyOf keyOf);

    // What a row is, cheap to hash: rows of the same shared record, or of the same key text, are
    // the same row. Null when the row has no such handle.
    template <typename Row, typename KeyOf> static const void* identityOf(const Row& row, KeyOf keyOf);
    // For the rows `first`..`rowsEnd` of `rows`, their row in `next` (between `first` and
    // `targetEnd`), or -1.
    template <typename Row, typename KeyOf>
    std::vector<qsizetype> targetsOf(const ChunkedRows<Row>& rows, std::span<const Row> next, qsizetype first,
        qsizetype rowsEnd, qsizetype targetEnd, KeyOf keyOf, Match match, const Successor& successor);
    // Positions (in `sequence`) of one longest strictly increasing subsequence of `sequence`.
    static std::vector<bool> longestIncreasing(const std::vector<qsizetype>& sequence);

    // Where rows stand while a plan is carried out. The plan leaves the rows that stay in place
    // where they are and goes through the target rows in order, putting each moved or new row
    // right after the row of the target before it. So every row already placed stands in order,
    // each run of them right after a row that stays, and the rows still to move keep their order
    // among the rows that stay: a row's place is a count, kept without reading the rows.
    class PlanPlaces
    {
    public:
        // `staying`: the target of each kept row, in the rows' order; `inPlace`: whether it stays;
        // `settled`: per target row from `first`, 1 in place, 2 moved, 0 new.
        PlanPlaces(const std::vector<qsizetype>& staying, const std::vector<bool>& inPlace,
            const std::vector<char>& settled, qsizetype first);
        // The kept row that goes to target row `i`, by its order among the kept rows.
        qsizetype keptOf(qsizetype i) const { return m_keptOf[size_t(i - m_first)]; }
        // Where the row for target `i` goes: right after target `i - 1`'s, where `lastInPlace` is
        // the last kept row that stays before `i` (-1: none).
        qsizetype after(qsizetype i, qsizetype lastInPlace) const;
        // Where the moving row for target `i` stands now; it counts as placed from then on.
        qsizetype take(qsizetype i);

    private:
        // Rows still to move among the first `kept` kept rows.
        qsizetype waiting(qsizetype kept) const;

        // Rows fit in an int (the model's row numbers are ints): half the memory to fill.
        qsizetype m_first = 0;
        std::vector<qint32> m_keptOf;
        // Per kept row: how many kept rows before it stay, and the target of the first one after it
        // that stays (-1: none).
        std::vector<qint32> m_inPlaceBefore;
        std::vector<qint32> m_nextInPlace;
        // Per target row from `first`: how many target rows before it move or are new.
        std::vector<qint32> m_placedBefore;
        // A Fenwick tree of the kept rows still to move.
        std::vector<qint32> m_waiting;
    };

    std::vector<IdentityIndex::Slot> m_rowSlots;
};

template <typename Row, typename KeyOf>
qsizetype KeyedRowsModel::applyKeyedOrder(ChunkedRows<Row>& rows, std::span<const Row> next, KeyOf keyOf,
    LargeChange large, Match match, const Successor& successor)
{
    const qsizetype targetSize = qsizetype(next.size());
    // Rows that point at the same shared record need not read it to compare their keys.
    const auto sameKey = [&keyOf](const Row& a, const Row& b) {
        if constexpr (std::is_pointer_v<Row>) {
            if (a == b)
                return true;
        } else if constexpr (requires { a.task; }) {
            if (a.task && a.task == b.task)
                return true;
        }
        return keyOf(a) == keyOf(b);
    };
    // A change touches few rows (an edit, a flag, a new task): the rows that keep their place at
    // both ends are found by walking in step and need no planning.
    const qsizetype shared = std::min(qsizetype(rows.size()), targetSize);
    qsizetype head = 0;
    while (head < shared && sameKey(rows[size_t(head)], next[size_t(head)]))
        ++head;
    qsizetype tail = 0;
    while (tail < shared - head && sameKey(rows[rows.size() - size_t(tail) - 1], next[size_t(targetSize - tail - 1)]))
        ++tail;
    const qsizetype rowsEnd = qsizetype(rows.size()) - tail;
    const qsizetype targetEnd = targetSize - tail;
    if (head >= rowsEnd && head >= targetEnd)
        return 0;

    // Moves one row to before the row at `to` (as `beginMoveRows` counts).
    const auto move = [this, &rows](qsizetype from, qsizetype to) {
        beginMoveRows({}, int(from), int(from), {}, int(to));
        rows.move(size_t(from), size_t(to));
        endMoveRows();
    };
    // An edit that changes one task's place moves one row: it stands at one end of the rows
    // between the ends, the others are the same rows one place off, and a walk finds that without
    // planning (which would hash every row between the ends).
    if (rowsEnd - head == targetEnd - head && rowsEnd - head >= 2) {
        const auto shifted = [&](qsizetype rowsFrom, qsizetype nextFrom) {
            for (qsizetype i = 0; i < rowsEnd - head - 1; ++i) {
                if (!sameKey(rows[size_t(rowsFrom + i)], next[size_t(nextFrom + i)]))
                    return false;
            }
            return true;
        };
        if (sameKey(rows[size_t(head)], next[size_t(targetEnd - 1)]) && shifted(head + 1, head)) {
            move(head, rowsEnd);
            return 1;
        }
        if (sameKey(rows[size_t(rowsEnd - 1)], next[size_t(head)]) && shifted(head, head + 1)) {
            move(rowsEnd - 1, head);
            return 1;
        }
    }

    // A search or a filter only takes rows away, or only brings rows back: then walking both in
    // step finds them, without planning.
    using Ranges = QList<std::pair<qsizetype, qsizetype>>; // first, count
    // Rows of the same record only, where rows have records: a walk that fails (an order that
    // changed too) then costs no text comparisons, and the plan below finds edited rows.
    const auto sameRow = [&sameKey, &keyOf](const Row& a, const Row& b) {
        const void* identity = identityOf(a, keyOf);
        return identity ? identity == identityOf(b, keyOf) : sameKey(a, b);
    };
    const auto missing = [&sameRow](const auto& longer, qsizetype longerEnd, const auto& shorter, qsizetype shorterEnd,
                             qsizetype from) -> std::optional<Ranges> {
        Ranges ranges;
        qsizetype kept = from;
        for (qsizetype i = from; i < longerEnd; ++i) {
            if (kept < shorterEnd && sameRow(longer[size_t(i)], shorter[size_t(kept)]))
                ++kept;
            else if (!ranges.isEmpty() && ranges.last().first + ranges.last().second == i)
                ++ranges.last().second;
            else
                ranges.append({i, 1});
        }
        return kept == shorterEnd ? std::optional<Ranges>(std::move(ranges)) : std::nullopt;
    };
    const auto relayoutAll = [this, &rows, next, keyOf, large](qsizetype operations) {
        replaceRows(rows, next, keyOf, large);
        return operations;
    };
    if (targetEnd < rowsEnd) {
        if (const std::optional<Ranges> removed = missing(rows, rowsEnd, next, targetEnd, head)) {
            if (removed->size() > maxOperations)
                return relayoutAll(removed->size());
            for (auto range = removed->crbegin(); range != removed->crend(); ++range) {
                beginRemoveRows({}, int(range->first), int(range->first + range->second - 1));
                rows.erase(size_t(range->first), size_t(range->second));
                endRemoveRows();
            }
            return removed->size();
        }
    } else if (targetEnd > rowsEnd) {
        if (const std::optional<Ranges> added = missing(next, targetEnd, rows, rowsEnd, head)) {
            if (added->size() > maxOperations)
                return relayoutAll(added->size());
            for (const auto& [first, count] : *added) {
                beginInsertRows({}, int(first), int(first + count - 1));
                rows.insert(size_t(first), next.begin() + first, next.begin() + first + count);
                endInsertRows();
            }
            return added->size();
        }
    }

    // Where each row between the ends goes (-1: it leaves).
    const std::vector<qsizetype> target = targetsOf(rows, next, head, rowsEnd, targetEnd, keyOf, match, successor);

    // Plan, between the ends: rows to remove (as ranges), rows that stay in place (a longest run
    // already in target order), rows that move and rows that are new.
    Ranges removals;
    std::vector<qsizetype> staying; // target rows of the kept rows, in current order
    staying.reserve(size_t(rowsEnd - head));
    for (qsizetype row = head; row < rowsEnd; ++row) {
        const qsizetype found = target[size_t(row - head)];
        if (found < 0) {
            if (!removals.isEmpty() && removals.last().first + removals.last().second == row)
                ++removals.last().second;
            else
                removals.append({row, 1});
        } else {
            staying.push_back(found);
        }
    }
    // By target row from `head`; 1: in place, 2: present but moves, 0: new.
    std::vector<char> settled(size_t(targetEnd - head), 0);
    const auto settledAt = [&settled, head](qsizetype i) -> char& { return settled[size_t(i - head)]; };
    for (const qsizetype found : staying)
        settledAt(found) = 2;
    // Removals and runs of new rows alone may be too many already (another list): then the rows
    // that move need not be worked out.
    qsizetype operations = removals.size();
    for (qsizetype i = head; i < targetEnd; ++i) {
        if (settledAt(i) == 0 && (i == head || settledAt(i - 1) != 0))
            ++operations;
    }
    if (operations > maxOperations)
        return relayoutAll(operations);
    const std::vector<bool> inPlace = longestIncreasing(staying);
    for (size_t i = 0; i < staying.size(); ++i) {
        if (inPlace[i])
            settledAt(staying[i]) = 1;
        else
            ++operations;
    }
    if (operations > maxOperations)
        return relayoutAll(operations);

    for (auto range = removals.crbegin(); range != removals.crend(); ++range) {
        beginRemoveRows({}, int(range->first), int(range->first + range->second - 1));
        rows.erase(size_t(range->first), size_t(range->second));
        endRemoveRows();
    }

    PlanPlaces places(staying, inPlace, settled, head);
    qsizetype lastInPlace = -1;
    for (qsizetype i = head; i < targetEnd; ++i) {
        if (settledAt(i) == 1) {
            lastInPlace = places.keptOf(i);
            continue;
        }
        const qsizetype to = places.after(i, lastInPlace);
        if (settledAt(i) == 2) {
            const qsizetype from = places.take(i);
            if (from != to && from + 1 != to)
                move(from, to);
            continue;
        }
        qsizetype last = i;
        while (last + 1 < targetEnd && settledAt(last + 1) == 0)
            ++last;
        beginInsertRows({}, int(to), int(to + last - i));
        rows.insert(size_t(to), next.begin() + i, next.begin() + last + 1);
        endInsertRows();
        i = last;
    }
    return operations;
}

template <typename Row, typename KeyOf>
void KeyedRowsModel::replaceRows(ChunkedRows<Row>& rows, std::span<const Row> next, KeyOf keyOf, LargeChange large)
{
    switch (large) {
    case LargeChange::Relayout:
        relayout(rows, next, keyOf);
        return;
    case LargeChange::Reset:
        beginResetModel();
        rows.assign(next.begin(), next.end());
        endResetModel();
        return;
    case LargeChange::Replace:
        // A reset would make the view drop its row items for good and make a screenful anew.
        if (!rows.empty()) {
            beginRemoveRows({}, 0, int(rows.size()) - 1);
            rows.clear();
            endRemoveRows();
        }
        if (!next.empty()) {
            beginInsertRows({}, 0, int(next.size()) - 1);
            rows.assign(next.begin(), next.end());
            endInsertRows();
        }
        return;
    }
}

template <typename Row, typename KeyOf>
void KeyedRowsModel::relayout(ChunkedRows<Row>& rows, std::span<const Row> next, KeyOf keyOf)
{
    const qsizetype before = qsizetype(rows.size());
    const qsizetype after = qsizetype(next.size());
    // Rows added or taken away at the end: a view scrolled anywhere else makes or drops no row
    // item for them.
    if (after > before) {
        beginInsertRows({}, int(before), int(after - 1));
        rows.insert(rows.size(), next.begin() + before, next.end());
        endInsertRows();
    }

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal: listeners hold rows with indexes they make as it comes.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList followed;
    if (!persistent.isEmpty()) {
        QHash<QStringView, qsizetype> rowOf;
        rowOf.reserve(after);
        for (qsizetype i = 0; i < after; ++i)
            rowOf.insert(keyOf(next[size_t(i)]), i);
        followed.reserve(persistent.size());
        for (const QModelIndex& index : persistent) {
            const qsizetype row = rowOf.value(keyOf(rows[size_t(index.row())]), -1);
            followed.append(row < 0 ? QModelIndex() : this->index(int(row), index.column()));
        }
    }
    // While the layout changes the row count stays: rows about to go stay at the end until then.
    std::vector<Row> leaving;
    for (qsizetype i = after; i < before; ++i)
        leaving.push_back(std::move(rows[size_t(i)]));
    rows.assign(next.begin(), next.end());
    rows.insert(rows.size(), std::make_move_iterator(leaving.begin()), std::make_move_iterator(leaving.end()));
    if (!persistent.isEmpty())
        changePersistentIndexList(persistent, followed);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);

    if (after < before) {
        beginRemoveRows({}, int(after), int(before - 1));
        rows.erase(size_t(after), size_t(before - after));
        endRemoveRows();
    }
}

template <typename Row, typename KeyOf> const void* KeyedRowsModel::identityOf(const Row& row, KeyOf keyOf)
{
    if constexpr (std::is_pointer_v<Row>) {
        return row;
    } else if constexpr (requires { row.task; }) {
        // Rows without a record have keys of their own text.
        return row.task ? static_cast<const void*>(row.task) : static_cast<const void*>(keyOf(row).data());
    } else {
        return nullptr;
    }
}

template <typename Row, typename KeyOf>
std::vector<qsizetype> KeyedRowsModel::targetsOf(const ChunkedRows<Row>& rows, std::span<const Row> next,
    qsizetype first, qsizetype rowsEnd, qsizetype targetEnd, KeyOf keyOf, Match match, const Successor& successor)
{
    std::vector<qsizetype> target(size_t(rowsEnd - first), -1);
    // Most rows keep their record between two lists: find those by address, and read the key
    // text only of the rest (an edited task, a header).
    std::vector<bool> claimed(size_t(targetEnd - first), false);
    bool unresolved = false;
    if (first < targetEnd && identityOf(next[size_t(first)], keyOf)) {
        IdentityIndex byIdentity(targetEnd - first, m_rowSlots);
        for (qsizetype i = first; i < targetEnd; ++i)
            byIdentity.insert(identityOf(next[size_t(i)], keyOf), i);
        for (qsizetype row = first; row < rowsEnd; ++row) {
            const qsizetype found = byIdentity.value(identityOf(rows[size_t(row)], keyOf));
            target[size_t(row - first)] = found;
            if (found >= 0)
                claimed[size_t(found - first)] = true;
            else
                unresolved = true;
        }
        // Records that did not change: a row not found by its record has left.
        if (match == Match::Record)
            return target;
        // Then edited rows, by the record that replaced theirs, once every row of an unchanged
        // record has taken its place: the keys must still agree.
        if (unresolved && successor) {
            unresolved = false;
            for (qsizetype row = first; row < rowsEnd; ++row) {
                if (target[size_t(row - first)] >= 0)
                    continue;
                const void* replacement = successor(identityOf(rows[size_t(row)], keyOf));
                const qsizetype found = replacement ? byIdentity.value(replacement) : -1;
                if (found >= 0 && !claimed[size_t(found - first)]
                    && keyOf(rows[size_t(row)]) == keyOf(next[size_t(found)])) {
                    target[size_t(row - first)] = found;
                    claimed[size_t(found - first)] = true;
                } else {
                    unresolved = true;
                }
            }
        }
    } else {
        unresolved = true;
    }
    if (!unresolved)
        return target;
    QHash<QStringView, qsizetype> byKey;
    for (qsizetype i = first; i < targetEnd; ++i) {
        if (!claimed[size_t(i - first)])
            byKey.insert(keyOf(next[size_t(i)]), i);
    }
    for (qsizetype row = first; row < rowsEnd; ++row) {
        if (target[size_t(row - first)] < 0)
            target[size_t(row - first)] = byKey.value(keyOf(rows[size_t(row)]), -1);
    }
    return target;
}
