#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringView>
#include <algorithm>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

/// A list model whose rows carry a key that stays with the row while it moves. Turns a new row
/// order into row removals, moves and insertions (a reset beyond `maxOperations`), so a view
/// animates them and keeps its place.
class KeyedRowsModel : public QAbstractListModel
{
public:
    /// Beyond this many row operations a change is applied as one reset: a view cannot animate
    /// that many moves, and each one shifts every row after it.
    static constexpr int maxOperations = 256;

    using QAbstractListModel::QAbstractListModel;

protected:
    /// Brings `rows` into the key order of `next`. Rows that stay keep their old value: the
    /// caller compares and replaces them afterwards. `keyOf(row)` gives a QStringView.
    template <typename Row, typename KeyOf>
    void applyKeyedOrder(std::vector<Row>& rows, std::span<const Row> next, KeyOf keyOf);

private:
    // Positions (in `sequence`) of one longest strictly increasing subsequence of `sequence`.
    static std::vector<bool> longestIncreasing(const std::vector<qsizetype>& sequence);
};

template <typename Row, typename KeyOf>
void KeyedRowsModel::applyKeyedOrder(std::vector<Row>& rows, std::span<const Row> next, KeyOf keyOf)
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
    const auto rowOf = [&rows, &keyOf](QStringView key, qsizetype hint) -> qsizetype {
        // Rows move little between two lists, so look outward from where the row is expected.
        const qsizetype size = qsizetype(rows.size());
        hint = std::clamp<qsizetype>(hint, 0, size ? size - 1 : 0);
        for (qsizetype distance = 0; distance < size; ++distance) {
            const qsizetype after = hint + distance;
            const qsizetype before = hint - distance;
            if (after < size && keyOf(rows[size_t(after)]) == key)
                return after;
            if (before >= 0 && keyOf(rows[size_t(before)]) == key)
                return before;
            if (after >= size && before < 0)
                break;
        }
        return -1;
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
        return;

    QHash<QStringView, qsizetype> targetRow;
    targetRow.reserve(targetEnd - head);
    for (qsizetype i = head; i < targetEnd; ++i)
        targetRow.insert(keyOf(next[size_t(i)]), i);

    // Plan, between the ends: rows to remove (as ranges), rows that stay in place (a longest run
    // already in target order), rows that move and rows that are new.
    QList<std::pair<qsizetype, qsizetype>> removals; // first, count
    std::vector<qsizetype> staying; // target rows of the kept rows, in current order
    staying.reserve(size_t(rowsEnd - head));
    for (qsizetype row = head; row < rowsEnd; ++row) {
        const auto found = targetRow.constFind(keyOf(rows[size_t(row)]));
        if (found == targetRow.cend()) {
            if (!removals.isEmpty() && removals.last().first + removals.last().second == row)
                ++removals.last().second;
            else
                removals.append({row, 1});
        } else {
            staying.push_back(*found);
        }
    }
    const std::vector<bool> inPlace = longestIncreasing(staying);
    // By target row from `head`; 1: in place, 2: present but moves, 0: new.
    std::vector<char> settled(size_t(targetEnd - head), 0);
    const auto settledAt = [&settled, head](qsizetype i) -> char& { return settled[size_t(i - head)]; };
    for (size_t i = 0; i < staying.size(); ++i)
        settledAt(staying[i]) = inPlace[i] ? 1 : 2;
    qsizetype operations = removals.size();
    for (qsizetype i = head; i < targetEnd; ++i) {
        if (settledAt(i) == 2 || (settledAt(i) == 0 && (i == head || settledAt(i - 1) != 0)))
            ++operations;
    }
    if (operations > maxOperations) {
        beginResetModel();
        rows.assign(next.begin(), next.end());
        endResetModel();
        return;
    }

    for (auto range = removals.crbegin(); range != removals.crend(); ++range) {
        beginRemoveRows({}, int(range->first), int(range->first + range->second - 1));
        const auto from = rows.begin() + range->first;
        rows.erase(from, from + range->second);
        endRemoveRows();
    }

    for (qsizetype i = head; i < targetEnd; ++i) {
        if (settledAt(i) == 1)
            continue;
        const qsizetype to = i == 0 ? 0 : rowOf(keyOf(next[size_t(i - 1)]), i - 1) + 1;
        if (settledAt(i) == 2) {
            const qsizetype from = rowOf(keyOf(next[size_t(i)]), i);
            if (from == to || from + 1 == to)
                continue;
            beginMoveRows({}, int(from), int(from), {}, int(to));
            const auto at = rows.begin();
            if (from < to)
                std::rotate(at + from, at + from + 1, at + to);
            else
                std::rotate(at + to, at + from, at + from + 1);
            endMoveRows();
            continue;
        }
        qsizetype last = i;
        while (last + 1 < targetEnd && settledAt(last + 1) == 0)
            ++last;
        beginInsertRows({}, int(to), int(to + last - i));
        rows.insert(rows.begin() + to, next.begin() + i, next.begin() + last + 1);
        endInsertRows();
        i = last;
    }
}
