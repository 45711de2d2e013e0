#include "keyedrowsmodel.h"

std::vector<bool> KeyedRowsModel::longestIncreasing(const std::vector<qsizetype>& sequence)
{
    std::vector<qsizetype> tails; // index into sequence of the last element of each length
    std::vector<qsizetype> previous(sequence.size(), -1);
    for (qsizetype i = 0; i < qsizetype(sequence.size()); ++i) {
        // Most rows keep their order: a value beyond the longest run's end extends it, and needs no
        // search.
        if (!tails.empty() && sequence[tails.back()] < sequence[i]) {
            previous[i] = tails.back();
            tails.push_back(i);
            continue;
        }
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence[i],
            [&sequence](qsizetype tail, qsizetype value) { return sequence[tail] < value; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(sequence.size(), false);
    for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i])
        kept[i] = true;
    return kept;
}

KeyedRowsModel::IdentityIndex::IdentityIndex(qsizetype count, std::vector<Slot>& storage)
    : m_slots(storage)
{
    // At most half full, so a search meets an empty slot soon.
    size_t size = 16;
    int bits = 4;
    while (size < size_t(count) * 2) {
        size *= 2;
        ++bits;
    }
    m_slots.assign(size, Slot{});
    m_mask = size - 1;
    m_shift = 64 - bits;
}

void KeyedRowsModel::IdentityIndex::insert(const void* identity, qsizetype value)
{
    size_t slot = slotOf(identity);
    while (m_slots[slot].identity && m_slots[slot].identity != identity)
        slot = (slot + 1) & m_mask;
    m_slots[slot] = {identity, qint32(value)};
}

KeyedRowsModel::PlanPlaces::PlanPlaces(const std::vector<qsizetype>& staying, const std::vector<bool>& inPlace,
    const std::vector<char>& settled, qsizetype first)
    : m_first(first)
    , m_keptOf(settled.size(), -1)
    , m_inPlaceBefore(staying.size() + 1, 0)
    , m_nextInPlace(staying.size(), -1)
    , m_placedBefore(settled.size() + 1, 0)
    , m_waiting(staying.size() + 1, 0)
{
    const qsizetype kept = qsizetype(staying.size());
    for (qsizetype k = 0; k < kept; ++k) {
        m_keptOf[size_t(staying[size_t(k)] - first)] = qint32(k);
        m_inPlaceBefore[size_t(k + 1)] = m_inPlaceBefore[size_t(k)] + (inPlace[size_t(k)] ? 1 : 0);
    }
    qsizetype nextInPlace = -1;
    for (qsizetype k = kept - 1; k >= 0; --k) {
        m_nextInPlace[size_t(k)] = qint32(nextInPlace);
        if (inPlace[size_t(k)])
            nextInPlace = staying[size_t(k)];
    }
    for (size_t i = 0; i < settled.size(); ++i)
        m_placedBefore[i + 1] = m_placedBefore[i] + (settled[i] != 1 ? 1 : 0);
    // Each row still to move counts one; a tree built in one pass.
    for (qsizetype k = 1; k <= kept; ++k) {
        m_waiting[size_t(k)] += inPlace[size_t(k - 1)] ? 0 : 1;
        const qsizetype parent = k + (k & -k);
        if (parent <= kept)
            m_waiting[size_t(parent)] += m_waiting[size_t(k)];
    }
}

qsizetype KeyedRowsModel::PlanPlaces::waiting(qsizetype kept) const
{
    qsizetype count = 0;
    for (qsizetype k = kept; k > 0; k -= k & -k)
        count += m_waiting[size_t(k)];
    return count;
}

qsizetype KeyedRowsModel::PlanPlaces::after(qsizetype i, qsizetype lastInPlace) const
{
    // Every target row before `i` is placed; the rows still to move that stand before the last
    // row that stays stand before them too.
    return i + (lastInPlace >= 0 ? waiting(lastInPlace) : 0);
}

qsizetype KeyedRowsModel::PlanPlaces::take(qsizetype i)
{
    const qsizetype k = keptOf(i);
    // Before the row: the rows that stay before it, the rows placed before the next row that
    // stays (all of them placed are before `i`), and the rows still to move before it.
    const qsizetype next = m_nextInPlace[size_t(k)];
    const qsizetype placedUpTo = next < 0 ? i : std::min(i, next);
    const qsizetype at
        = m_first + m_inPlaceBefore[size_t(k)] + m_placedBefore[size_t(placedUpTo - m_first)] + waiting(k);
    for (qsizetype node = k + 1; node < qsizetype(m_waiting.size()); node += node & -node)
        --m_waiting[size_t(node)];
    return at;
}
