#pragma once

#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

/// Entries that never move, by the address each one names (`KeyOf{}(entry)`): open addressing, by
/// a hash of the address, in one table. A slot is the entry's address alone; the bits its
/// alignment leaves free carry more of the hash, so that most slots a look-up passes over are told
/// apart without reading their entries. Tens of thousands of them are looked up, added and let go
/// on every page of the server's changes, so every operation probes once.
template <typename Key, typename Entry, typename KeyOf> class AddressIndex
{
public:
    Entry* find(const Key* key) const
    {
        if (m_slots.empty())
            return nullptr;
        const size_t mask = m_slots.size() - 1;
        const quint64 hash = hashOf(key);
        const quintptr tag = tagOf(hash);
        for (size_t slot = slotOf(hash);; slot = (slot + 1) & mask) {
            const quintptr held = m_slots[slot];
            if (!held)
                return nullptr;
            if ((held & tagMask) == tag && KeyOf{}(*entryOf(held)) == key)
                return entryOf(held);
        }
    }

    /// Starts reading the slot a look-up of `key` begins at: a loop over many keys asks for the
    /// one a few steps ahead, and its own look-ups then wait for no memory.
    void prefetch(const Key* key) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[slotOf(hashOf(key))]);
    }

    /// `key` is not in yet and `entry` names it.
    void insert(const Key* key, Entry* entry)
    {
        // At most four in five slots taken: a miss then stops after a few slots.
        if ((m_size + 1) * 5 > m_slots.size() * 4)
            rehash(std::max<size_t>(64, m_slots.size() * 2));
        place(hashOf(key), entry);
        ++m_size;
    }

    /// Takes out `entry`, which still names its key; an entry not in is left alone. Its slot is
    /// found by the entry's own address: no other entry is read to tell it apart.
    void erase(const Entry* entry)
    {
        if (m_slots.empty())
            return;
        const size_t mask = m_slots.size() - 1;
        const quint64 hash = hashOf(KeyOf{}(*entry));
        const quintptr wanted = quintptr(entry) | tagOf(hash);
        size_t hole = slotOf(hash);
        for (; m_slots[hole] != wanted; hole = (hole + 1) & mask) {
            if (!m_slots[hole])
                return;
        }
        // Entries after the hole that could not take their own slot move back into it, so that
        // every entry stays reachable from its slot without a gap.
        for (size_t next = (hole + 1) & mask; m_slots[next]; next = (next + 1) & mask) {
            const size_t home = slotOf(hashOf(KeyOf{}(*entryOf(m_slots[next]))));
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
        }
        m_slots[hole] = 0;
        --m_size;
    }

    /// Room for `count` entries without growing.
    void reserve(size_t count)
    {
        size_t capacity = 64;
        while (count * 5 > capacity * 4)
            capacity *= 2;
        if (capacity > m_slots.size())
            rehash(capacity);
    }

    void clear()
    {
        m_slots = {};
        m_size = 0;
        m_shift = 64;
    }

    size_t size() const { return m_size; }

    /// Every entry, in no particular order.
    template <typename Visit> void forEach(Visit visit) const
    {
        for (const quintptr slot : m_slots) {
            if (slot)
                visit(entryOf(slot));
        }
    }

private:
    static constexpr int tagBits = std::countr_zero(alignof(Entry));
    static constexpr quintptr tagMask = alignof(Entry) - 1;
    static_assert(tagBits >= 3, "three bits of hash at least, or most passed slots are read");

    static Entry* entryOf(quintptr slot) { return reinterpret_cast<Entry*>(slot & ~tagMask); }
    static quint64 hashOf(const Key* key)
    {
        // Fibonacci hashing: addresses of records differ mostly in their middle bits.
        return quint64(quintptr(key)) * 0x9E3779B97F4A7C15ull;
    }
    size_t slotOf(quint64 hash) const { return size_t(hash >> m_shift); }
    // The hash bits below those of the slot.
    quintptr tagOf(quint64 hash) const { return quintptr(hash >> (m_shift - tagBits)) & tagMask; }

    // The first free slot from the hash's own; the count is the caller's.
    void place(quint64 hash, Entry* entry)
    {
        const size_t mask = m_slots.size() - 1;
        size_t slot = slotOf(hash);
        while (m_slots[slot])
            slot = (slot + 1) & mask;
        m_slots[slot] = quintptr(entry) | tagOf(hash);
    }

    void rehash(size_t capacity)
    {
        std::vector<quintptr> slots = std::exchange(m_slots, std::vector<quintptr>(capacity));
        m_shift = 64 - std::countr_zero(capacity);
        for (const quintptr slot : slots) {
            if (slot)
                place(hashOf(KeyOf{}(*entryOf(slot))), entryOf(slot));
        }
    }

    std::vector<quintptr> m_slots;
    size_t m_size = 0;
    int m_shift = 64;
};
