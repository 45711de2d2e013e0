#pragma once

#include <QtAlgorithms>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

/// An entry of a `PersistentHash` whose key is read from its value by `KeyOf`.
template <typename Key, typename T, typename KeyOf> struct PersistentHashEntry
{
    T value;
    /// `Hash()(key)`.
    size_t hash = 0;
};

/// An entry of a `PersistentHash` that keeps its key.
template <typename Key, typename T> struct PersistentHashEntry<Key, T, void>
{
    Key key;
    T value;
    /// `Hash()(key)`.
    size_t hash = 0;
};

/// A hash map whose copies share everything and never copy it all. A write copies only the nodes
/// on the way from the root to its key (a table of 4096 slots over the hash's low bits, then a
/// trie of 64 ways per level over the next bits) and leaves every other copy as it was; a map
/// nothing else shares is written in place. The wide table keeps a lookup among tens of thousands
/// of keys to one or two nodes; copying it on a shared write costs 32 KB, not the collection. Copying is one counter,
/// so any number of readers can each keep the state of one moment while the owner goes on writing; copies may be read
/// and released on any thread.
///
/// With `KeyOf` given, an entry keeps no key of its own: `KeyOf()(value)` is its key, and a value
/// must be inserted under that key.
///
/// The member functions that walk the trie live in persistenthashimpl.h: include it where the map
/// is instantiated for a new hash.
template <typename Key, typename T, typename Hash, typename KeyOf = void> class PersistentHash
{
public:
    using Entry = PersistentHashEntry<Key, T, KeyOf>;

    /// The entry's key: a reference to the kept key, or what `KeyOf` reads (which may be a view).
    static decltype(auto) keyOf(const Entry& entry)
    {
        if constexpr (std::is_void_v<KeyOf>)
            return static_cast<const Key&>(entry.key);
        else
            return KeyOf()(entry.value);
    }

private:
    // One bit per slot of a level.
    using Bitmap = quint64;
    static constexpr int levelBits = 6;
    static constexpr int hashBits = int(sizeof(size_t) * 8);
    static constexpr int tableBits = 12;
    static constexpr size_t tableSize = size_t(1) << tableBits;
    // The levels that read hash bits below the table, and the level of equal hashes below them.
    static constexpr int maxDepth = (hashBits - tableBits + levelBits - 1) / levelBits + 1;

    struct alignas(Entry) alignas(void*) Node
    {
        std::atomic<int> ref{1};
        quint32 dataCount = 0;
        // Which of the slots of this level hold an entry, which a deeper node. Unused below the
        // last level, where entries whose whole hash is equal stand side by side.
        Bitmap dataMap = 0;
        Bitmap nodeMap = 0;
        quint32 nodeCount = 0;

        // Entries in slot order, then the deeper nodes in slot order, in the same allocation.
        Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
        const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
        Node** children() { return reinterpret_cast<Node**>(entries() + dataCount); }
        Node* const* children() const { return reinterpret_cast<Node* const*>(entries() + dataCount); }
    };
    static_assert(sizeof(Node) % alignof(Entry) == 0 && alignof(Entry) <= alignof(std::max_align_t));

    // The trie under each value of the hash's low bits; null where no key has them.
    struct Table
    {
        std::atomic<int> ref{1};
        std::array<Node*, tableSize> slots{};
    };
    static size_t slotOf(size_t hash) { return hash & (tableSize - 1); }

public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        const_iterator() = default;
        reference operator*() const { return *m_entry; }
        pointer operator->() const { return m_entry; }
        const_iterator& operator++()
        {
            const Node* node = m_frames[size_t(m_depth)].node;
            if (++m_index < node->dataCount)
                m_entry = node->entries() + m_index;
            else
                nextNode();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_entry == b.m_entry; }

    private:
        friend class PersistentHash;
        struct Frame
        {
            const Node* node = nullptr;
            // The next deeper node to visit once this node's entries are done.
            quint32 nextChild = 0;
        };

        // Entries of a node come before its deeper nodes: goes on with the next node that holds one,
        // in this slot's trie or the next slot's.
        void nextNode()
        {
            for (;;) {
                nextNodeInSlot();
                if (m_entry || !m_table)
                    return;
                while (++m_slot < tableSize && !m_table->slots[m_slot]) { }
                if (m_slot == tableSize)
                    return;
                const Node* node = m_table->slots[m_slot];
                m_frames[0] = {node, 0};
                m_depth = 0;
                if (node->dataCount > 0) {
                    m_index = 0;
                    m_entry = node->entries();
                    return;
                }
            }
        }
        void nextNodeInSlot()
        {
            while (m_depth >= 0) {
                Frame& frame = m_frames[size_t(m_depth)];
                if (frame.nextChild == frame.node->nodeCount) {
                    --m_depth;
                    continue;
                }
                const Node* child = frame.node->children()[frame.nextChild++];
                m_frames[size_t(++m_depth)] = {child, 0};
                if (child->dataCount > 0) {
                    m_index = 0;
                    m_entry = child->entries();
                    return;
                }
            }
            m_entry = nullptr;
        }

        std::array<Frame, maxDepth> m_frames;
        const Table* m_table = nullptr;
        size_t m_slot = 0;
        int m_depth = -1;
        quint32 m_index = 0;
        const Entry* m_entry = nullptr;
    };

    PersistentHash() = default;
    PersistentHash(const PersistentHash& other) noexcept
        : m_root(other.m_root)
        , m_size(other.m_size)
    {
        if (m_root)
            m_root->ref.fetch_add(1, std::memory_order_relaxed);
    }
    PersistentHash(PersistentHash&& other) noexcept
        : m_root(std::exchange(other.m_root, nullptr))
        , m_size(std::exchange(other.m_size, 0))
    { }
    PersistentHash& operator=(const PersistentHash& other) noexcept
    {
        PersistentHash copy(other);
        swap(copy);
        return *this;
    }
    PersistentHash& operator=(PersistentHash&& other) noexcept
    {
        PersistentHash moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~PersistentHash() { release(m_root); }
    void swap(PersistentHash& other) noexcept
    {
        std::swap(m_root, other.m_root);
        std::swap(m_size, other.m_size);
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    /// The entry under the key, or null.
    const Entry* find(const Key& key) const;
    const_iterator constFind(const Key& key) const;
    const_iterator begin() const;
    const_iterator end() const { return {}; }

    /// Stores the value under the key, in place of any value there; true when the key is new.
    bool insert(const Key& key, T value);
    /// True when the key was there.
    bool remove(const Key& key);
    void clear() { PersistentHash().swap(*this); }

    /// Whether the two are copies of one map that neither has written since (or both are empty):
    /// then they hold the same entries, without reading any.
    bool isSharedWith(const PersistentHash& other) const { return m_root == other.m_root; }

private:
    // What a node rebuilt from another one changes (indexes in the old node's entries and
    // children, places in the new node's).
    struct Edit
    {
        int dropEntry = -1;
        int addEntryAt = -1;
        Entry* addEntry = nullptr;
        int dropChild = -1;
        int addChildAt = -1;
        Node* addChild = nullptr;
    };

    static Entry makeEntry(const Key& key, T&& value, size_t hash)
    {
        if constexpr (std::is_void_v<KeyOf>)
            return Entry{key, std::move(value), hash};
        else
            return Entry{std::move(value), hash};
    }

    static Bitmap slotBit(size_t hash, int shift)
    {
        return Bitmap(1) << ((hash >> shift) & ((Bitmap(1) << levelBits) - 1));
    }
    static int indexOf(Bitmap map, Bitmap bit) { return int(qPopulationCount(map & (bit - 1))); }

    static void release(Table* table);
    // The table, this map's own to write.
    Table* detached();
    // Puts what a walk wrote in place of the slot's node.
    static void replace(Node*& slot, Node* written, bool unique);

    static Node* allocate(Bitmap dataMap, Bitmap nodeMap, quint32 dataCount, quint32 nodeCount);
    // Frees a node whose entries and children have been moved out.
    static void freeShell(Node* node);
    static void release(Node* node);
    static Node* rebuilt(Node* from, bool consume, Bitmap dataMap, Bitmap nodeMap, const Edit& edit);
    // The node with its child at `at` replaced by what a walk wrote there: in place when unique.
    static Node* withChild(Node* node, bool unique, int at, Node* written, bool childUnique);
    static Node* pair(Entry&& a, Entry&& b, int shift);
    static Node* inserted(Node* node, bool unique, int shift, Entry& entry, bool& added);
    static Node* removed(Node* node, bool unique, int shift, const Key& key, size_t hash, bool& found);

    Table* m_root = nullptr;
    qsizetype m_size = 0;
};
