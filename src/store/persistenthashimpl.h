/*
 * Finds, inserts and removes keys by walking from a table slot down a trie of reference-counted
 * nodes. The low 12 bits of the hash pick the slot and each level reads the next 6, until the walk
 * meets an entry, an empty place or the level of equal hashes. A write first makes the table this
 * map's own with `detached`, then a recursive walk returns the node that is to stand in the slot,
 * and `replace` puts it there. Nodes whose entry or child counts change are built anew by
 * `rebuilt`, which moves or copies the parts depending on who else holds them.
 */
#pragma once

#include "persistenthash.h"

#include <memory>
#include <new>

// The trie's walks, for the files that instantiate a `PersistentHash`.
//
// Ownership while writing: a walk is told whether the node it writes is `unique`, that is held
// by this map alone along the whole way from the root (a node shared with another copy is read
// by that copy, and so is everything below it). A unique node may be changed in place or be
// consumed (its parts moved into the node that replaces it). A shared node is never touched: the
// walk returns a new node, and the old one keeps the references its other holders count on.

template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::allocate(Bitmap dataMap, Bitmap nodeMap, quint32 dataCount, quint32 nodeCount)
    -> Node*
{
    // One block holds the header, the entries and the child pointers. Both arrays are left raw:
    // the caller must construct `dataCount` entries and set `nodeCount` children before the node
    // is released. The count starts at one, which is the caller's reference.
    void* memory = ::operator new(sizeof(Node) + dataCount * sizeof(Entry) + nodeCount * sizeof(Node*));
    Node* node = new (memory) Node;
    node->dataMap = dataMap;
    node->nodeMap = nodeMap;
    node->dataCount = dataCount;
    node->nodeCount = nodeCount;
    return node;
}

// Leaves the children's counts alone, because their references have passed to another node.
// Entries that were moved from are still objects and are destroyed here.
template <typename Key, typename T, typename Hash, typename KeyOf>
void PersistentHash<Key, T, Hash, KeyOf>::freeShell(Node* node)
{
    std::destroy_n(node->entries(), node->dataCount);
    node->~Node();
    ::operator delete(node);
}

template <typename Key, typename T, typename Hash, typename KeyOf>
void PersistentHash<Key, T, Hash, KeyOf>::release(Node* node)
{
    // Null is accepted, so empty table slots need no check by the caller. The last holder's
    // decrement also acquires what other threads did before they let go, so the node is destroyed
    // after their reads.
    if (!node || node->ref.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    for (quint32 i = 0; i < node->nodeCount; ++i)
        release(node->children()[i]);
    freeShell(node);
}

template <typename Key, typename T, typename Hash, typename KeyOf>
void PersistentHash<Key, T, Hash, KeyOf>::release(Table* table)
{
    if (!table || table->ref.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    for (Node* node : table->slots)
        release(node);
    delete table;
}

// After a copy, each node is held by both the old table and the new one, so its count is at least
// two and the walks copy nodes instead of writing in place.
template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::detached() -> Table*
{
    if (!m_root) {
        m_root = new Table;
    } else if (m_root->ref.load(std::memory_order_acquire) != 1) {
        Table* copy = new Table;
        copy->slots = m_root->slots;
        // The nodes gain their new holder before the old table is released: another thread may
        // drop its copy meanwhile, which makes this release the last one and takes a reference
        // from every node.
        for (Node* node : copy->slots) {
            if (node)
                node->ref.fetch_add(1, std::memory_order_relaxed);
        }
        release(m_root);
        m_root = copy;
    }
    return m_root;
}

template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::withChild(Node* node, bool unique, int at, Node* written, bool childUnique)
    -> Node*
{
    if (unique) {
        replace(node->children()[at], written, childUnique);
        return node;
    }
    // The old node keeps its own reference to the old child, so nothing is released here. The new
    // node takes over the reference that came with `written`.
    Edit edit;
    edit.dropChild = at;
    edit.addChildAt = at;
    edit.addChild = written;
    return rebuilt(node, false, node->dataMap, node->nodeMap, edit);
}

template <typename Key, typename T, typename Hash, typename KeyOf>
void PersistentHash<Key, T, Hash, KeyOf>::replace(Node*& slot, Node* written, bool unique)
{
    // A unique node that was written anew has been consumed by the walk; a shared one keeps its
    // other holders and loses only this one.
    if (written == slot)
        return;
    if (!unique)
        release(slot);
    // `written` is null when a removal emptied the node, which leaves a table slot empty again.
    slot = written;
}

// Copies the old arrays in order while leaving out the dropped item and putting in the added one.
// With entries A, B, C, a drop at 1 and an addition X at 1, place 0 takes A, place 1 takes X, and
// at place 2 the old index 1 is skipped, so C follows. The maps passed in must already describe
// the result.
template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::rebuilt(
    Node* from, bool consume, Bitmap dataMap, Bitmap nodeMap, const Edit& edit) -> Node*
{
    const quint32 dataCount = from->dataCount - (edit.dropEntry >= 0 ? 1 : 0) + (edit.addEntry ? 1 : 0);
    const quint32 nodeCount = from->nodeCount - (edit.dropChild >= 0 ? 1 : 0) + (edit.addChild ? 1 : 0);
    Node* node = allocate(dataMap, nodeMap, dataCount, nodeCount);
    Entry* entries = from->entries();
    int next = 0;
    for (quint32 at = 0; at < dataCount; ++at) {
        Entry* target = node->entries() + at;
        if (edit.addEntry && int(at) == edit.addEntryAt) {
            new (target) Entry(std::move(*edit.addEntry));
            continue;
        }
        if (next == edit.dropEntry)
            ++next;
        if (consume)
            new (target) Entry(std::move(entries[next]));
        else
            new (target) Entry(entries[next]);
        ++next;
    }
    Node** children = from->children();
    next = 0;
    for (quint32 at = 0; at < nodeCount; ++at) {
        if (edit.addChild && int(at) == edit.addChildAt) {
            node->children()[at] = edit.addChild;
            continue;
        }
        if (next == edit.dropChild)
            ++next;
        Node* child = children[next++];
        // A source that lives on still points to this child, so the child gains a holder. A
        // consumed source hands its reference over and the count stays as it is.
        if (!consume)
            child->ref.fetch_add(1, std::memory_order_relaxed);
        node->children()[at] = child;
    }
    // A dropped child is the caller's to let go of.
    if (consume)
        freeShell(from);
    return node;
}

// Builds the smallest trie that tells two entries apart. If both hashes read slot 5 at shift 18
// but 2 and 9 at shift 24, the result is a node with one child, and that child holds the entry of
// slot 2 before that of slot 9.
template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::pair(Entry&& a, Entry&& b, int shift) -> Node*
{
    // The hash has no bits left, so the two are equal in all of it. The maps stay zero and the
    // entries are told apart by key alone.
    if (shift >= hashBits) {
        Node* node = allocate(0, 0, 2, 0);
        new (node->entries()) Entry(std::move(a));
        new (node->entries() + 1) Entry(std::move(b));
        return node;
    }
    const Bitmap bitA = slotBit(a.hash, shift);
    const Bitmap bitB = slotBit(b.hash, shift);
    if (bitA == bitB) {
        Node* node = allocate(0, bitA, 0, 1);
        node->children()[0] = pair(std::move(a), std::move(b), shift + levelBits);
        return node;
    }
    Node* node = allocate(bitA | bitB, 0, 2, 0);
    new (node->entries()) Entry(std::move(bitA < bitB ? a : b));
    new (node->entries() + 1) Entry(std::move(bitA < bitB ? b : a));
    return node;
}

// Returns `node` itself when it was written in place, otherwise a new node carrying one reference
// for the caller. `entry` is moved from, and `added` is set only for a new key, so it must come in
// false.
template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::inserted(Node* node, bool unique, int shift, Entry& entry, bool& added)
    -> Node*
{
    if (shift >= hashBits) {
        // Below the last level every entry has the same hash.
        for (quint32 i = 0; i < node->dataCount; ++i) {
            Entry& stored = node->entries()[i];
            if (!(keyOf(stored) == keyOf(entry)))
                continue;
            if (unique) {
                stored.value = std::move(entry.value);
                return node;
            }
            Edit edit;
            edit.dropEntry = int(i);
            edit.addEntryAt = int(i);
            edit.addEntry = &entry;
            return rebuilt(node, false, 0, 0, edit);
        }
        added = true;
        Edit edit;
        edit.addEntryAt = int(node->dataCount);
        edit.addEntry = &entry;
        return rebuilt(node, unique, 0, 0, edit);
    }

    const Bitmap bit = slotBit(entry.hash, shift);
    if (node->dataMap & bit) {
        const int at = indexOf(node->dataMap, bit);
        Entry& stored = node->entries()[at];
        // Sharing a slot means only that these 6 bits and the ones above them on the path agree.
        // Comparing the stored hashes first spares most key comparisons between different keys.
        if (stored.hash == entry.hash && keyOf(stored) == keyOf(entry)) {
            if (unique) {
                stored.value = std::move(entry.value);
                return node;
            }
            Edit edit;
            edit.dropEntry = at;
            edit.addEntryAt = at;
            edit.addEntry = &entry;
            return rebuilt(node, false, node->dataMap, node->nodeMap, edit);
        }
        // Two keys in one slot: both go one level down.
        added = true;
        Node* child = nullptr;
        if (unique) {
            child = pair(std::move(stored), std::move(entry), shift + levelBits);
        } else {
            // Other copies of the map still read the stored entry, so it is copied rather than
            // moved out.
            Entry copy = stored;
            child = pair(std::move(copy), std::move(entry), shift + levelBits);
        }
        Edit edit;
        edit.dropEntry = at;
        // The index is the number of occupied slots below this one. With children in slots 1 and
        // 3, a new child for slot 2 has one below it and goes to index 1, between them.
        edit.addChildAt = indexOf(node->nodeMap | bit, bit);
        edit.addChild = child;
        return rebuilt(node, unique, node->dataMap & ~bit, node->nodeMap | bit, edit);
    }
    if (node->nodeMap & bit) {
        const int at = indexOf(node->nodeMap, bit);
        Node* child = node->children()[at];
        // A count of one is not enough by itself: below a shared node, a child has that node as
        // its single holder and is still reached from the other copy. Hence `unique` is carried
        // down from the root.
        const bool childUnique = unique && child->ref.load(std::memory_order_acquire) == 1;
        Node* written = inserted(child, childUnique, shift + levelBits, entry, added);
        return withChild(node, unique, at, written, childUnique);
    }
    added = true;
    Edit edit;
    edit.addEntryAt = indexOf(node->dataMap | bit, bit);
    edit.addEntry = &entry;
    return rebuilt(node, unique, node->dataMap | bit, node->nodeMap, edit);
}

// Returns `node` untouched with `found` left false when the key is absent, null when nothing
// remains, and otherwise the node to put in its place. A shared `node` keeps its references, which
// the caller settles through `replace` or by releasing the child.
template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::removed(
    Node* node, bool unique, int shift, const Key& key, size_t hash, bool& found) -> Node*
{
    // The node without its entry at `at`; none when that entry was all it held.
    const auto withoutEntry = [node, unique](int at, Bitmap dataMap, Bitmap nodeMap) -> Node* {
        if (node->dataCount == 1 && node->nodeCount == 0) {
            if (unique)
                release(node);
            return nullptr;
        }
        Edit edit;
        edit.dropEntry = at;
        return rebuilt(node, unique, dataMap, nodeMap, edit);
    };
    if (shift >= hashBits) {
        for (quint32 i = 0; i < node->dataCount; ++i) {
            if (!(keyOf(node->entries()[i]) == key))
                continue;
            found = true;
            return withoutEntry(int(i), 0, 0);
        }
        return node;
    }

    const Bitmap bit = slotBit(hash, shift);
    if (node->dataMap & bit) {
        const int at = indexOf(node->dataMap, bit);
        const Entry& stored = node->entries()[at];
        if (stored.hash != hash || !(keyOf(stored) == key))
            return node;
        found = true;
        return withoutEntry(at, node->dataMap & ~bit, node->nodeMap);
    }
    if (!(node->nodeMap & bit))
        return node;

    const int at = indexOf(node->nodeMap, bit);
    Node* child = node->children()[at];
    const bool childUnique = unique && child->ref.load(std::memory_order_acquire) == 1;
    Node* written = removed(child, childUnique, shift + levelBits, key, hash, found);
    if (!found)
        return node;
    // A child with several entries, or with any deeper node, stays where it is.
    if (written && !(written->dataCount == 1 && written->nodeCount == 0)) {
        return withChild(node, unique, at, written, childUnique);
    }

    // The child is gone, or holds one entry alone: that entry comes up here, so the trie has the
    // same shape whatever order its keys came and went in. `written` is this walk's own.
    if (unique && !childUnique)
        release(child);
    // `rebuilt` does not release the dropped child. Its reference is settled by now: given up just
    // above, consumed by the deeper walk, or still owned by a shared `node` that lives on.
    Edit edit;
    edit.dropChild = at;
    Bitmap dataMap = node->dataMap;
    if (written) {
        // The entry came from below this slot, so its hash reads the same slot here and the bit
        // just changes maps. This can repeat upwards: if two keys part only at shift 24, removing
        // one lifts the other through shift 18 to the node at shift 12, which stays in the table
        // with that single entry.
        dataMap |= bit;
        edit.addEntryAt = indexOf(dataMap, bit);
        edit.addEntry = written->entries();
    } else if (node->dataCount == 0 && node->nodeCount == 1) {
        if (unique)
            freeShell(node);
        return nullptr;
    }
    Node* result = rebuilt(node, unique, dataMap, node->nodeMap & ~bit, edit);
    // Has to follow `rebuilt`, which moves the entry out of `written`. Null is fine here.
    release(written);
    return result;
}

template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::find(const Key& key) const -> const Entry*
{
    if (!m_root)
        return nullptr;
    const size_t hash = Hash()(key);
    const Node* node = m_root->slots[slotOf(hash)];
    if (!node)
        return nullptr;
    // With a 64-bit hash the shifts run 12, 18 and so on to 60, where 4 bits remain; the next, 66,
    // is the level of equal hashes.
    for (int shift = tableBits;; shift += levelBits) {
        if (shift >= hashBits) {
            for (quint32 i = 0; i < node->dataCount; ++i) {
                if (keyOf(node->entries()[i]) == key)
                    return node->entries() + i;
            }
            return nullptr;
        }
        const Bitmap bit = slotBit(hash, shift);
        if (node->dataMap & bit) {
            const Entry& stored = node->entries()[indexOf(node->dataMap, bit)];
            // A different key here means the sought one is absent, since two keys meeting in a
            // slot are both pushed down. The pointer leads into the node, so a later write to this
            // map may move or free the entry.
            return stored.hash == hash && keyOf(stored) == key ? &stored : nullptr;
        }
        if (!(node->nodeMap & bit))
            return nullptr;
        node = node->children()[indexOf(node->nodeMap, bit)];
    }
}

// Takes the same path as `find` but records a frame per level, so that the iterator can go on from
// the entry. A miss returns an iterator with no entry, which equals `end()`.
template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::constFind(const Key& key) const -> const_iterator
{
    const_iterator it;
    if (!m_root)
        return it;
    const size_t hash = Hash()(key);
    const Node* node = m_root->slots[slotOf(hash)];
    if (!node)
        return it;
    it.m_table = m_root;
    it.m_slot = slotOf(hash);
    // Captures the address of `node`, not its value, so it reads the node the loop has reached by
    // the time it is called.
    const auto at = [&it, node = &node](int depth, quint32 index) {
        it.m_frames[size_t(depth)] = {*node, 0};
        it.m_depth = depth;
        it.m_index = index;
        it.m_entry = (*node)->entries() + index;
        return it;
    };
    for (int depth = 0, shift = tableBits;; ++depth, shift += levelBits) {
        if (shift >= hashBits) {
            for (quint32 i = 0; i < node->dataCount; ++i) {
                if (keyOf(node->entries()[i]) == key)
                    return at(depth, i);
            }
            return {};
        }
        const Bitmap bit = slotBit(hash, shift);
        if (node->dataMap & bit) {
            const int index = indexOf(node->dataMap, bit);
            const Entry& stored = node->entries()[index];
            return stored.hash == hash && keyOf(stored) == key ? at(depth, quint32(index)) : const_iterator();
        }
        if (!(node->nodeMap & bit))
            return {};
        // Once past the entry, iteration goes on after this node's child.
        const int child = indexOf(node->nodeMap, bit);
        // Passing through child 1 stores 2, so the earlier children are not visited again.
        it.m_frames[size_t(depth)] = {node, quint32(child + 1)};
        node = node->children()[child];
    }
}

template <typename Key, typename T, typename Hash, typename KeyOf>
auto PersistentHash<Key, T, Hash, KeyOf>::begin() const -> const_iterator
{
    const_iterator it;
    if (!m_root)
        return it;
    it.m_table = m_root;
    // `nextNode` increments before it looks, so the largest value wraps round to slot 0. The depth
    // of -1 makes it skip the search within a slot.
    it.m_slot = size_t(-1);
    it.nextNode();
    return it;
}

template <typename Key, typename T, typename Hash, typename KeyOf>
bool PersistentHash<Key, T, Hash, KeyOf>::insert(const Key& key, T value)
{
    Entry entry = makeEntry(key, std::move(value), Hash()(key));
    Node*& slot = detached()->slots[slotOf(entry.hash)];
    bool added = false;
    if (!slot) {
        slot = allocate(slotBit(entry.hash, tableBits), 0, 1, 0);
        new (slot->entries()) Entry(std::move(entry));
        added = true;
    } else {
        // Read after `detached`, whose table copy raises the count of a node that two tables now
        // hold.
        const bool unique = slot->ref.load(std::memory_order_acquire) == 1;
        replace(slot, inserted(slot, unique, tableBits, entry, added), unique);
    }
    if (added)
        ++m_size;
    return added;
}

template <typename Key, typename T, typename Hash, typename KeyOf>
bool PersistentHash<Key, T, Hash, KeyOf>::remove(const Key& key)
{
    // A shared table is copied only for a key that is there.
    if (!find(key))
        return false;
    // Dropping the table with the last key leaves an empty map with no root, which `isSharedWith`
    // relies on to treat two empty maps as alike.
    if (m_size == 1) {
        clear();
        return true;
    }
    const size_t hash = Hash()(key);
    Node*& slot = detached()->slots[slotOf(hash)];
    bool found = false;
    const bool unique = slot->ref.load(std::memory_order_acquire) == 1;
    // `find` has already shown that the key is there, so the walk removes exactly one entry and
    // the size can drop without looking at `found`.
    replace(slot, removed(slot, unique, tableBits, key, hash, found), unique);
    --m_size;
    return true;
}
