#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

/// A list model's rows, kept in blocks of a few hundred. Reading a row by its place finds its
/// block first (at once when the read follows the last one), and moving, inserting or removing
/// rows shifts one block instead of every row after them: a page of the server's changes can move
/// a hundred rows across a list of 50,000, one row move at a time.
template <typename T> class ChunkedRows
{
public:
    ChunkedRows() = default;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const T& operator[](size_t i) const
    {
        const size_t block = blockOf(i);
        return m_blocks[block][i - m_starts[block]];
    }
    T& operator[](size_t i)
    {
        const size_t block = blockOf(i);
        return m_blocks[block][i - m_starts[block]];
    }

    void clear()
    {
        m_blocks.clear();
        m_starts.clear();
        m_size = 0;
        m_hint = 0;
    }

    template <typename It> void assign(It first, It last)
    {
        clear();
        while (first != last) {
            const size_t taken = std::min(blockSize, size_t(std::distance(first, last)));
            const It end = std::next(first, std::ptrdiff_t(taken));
            m_starts.push_back(m_size);
            m_blocks.emplace_back(first, end);
            m_size += taken;
            first = end;
        }
    }

    /// Puts the rows `first`..`last` before the row at `at` (at the end for `size()`).
    template <typename It> void insert(size_t at, It first, It last)
    {
        const size_t count = size_t(std::distance(first, last));
        if (count == 0)
            return;
        if (m_blocks.empty())
            return assign(first, last);
        const size_t block = at == m_size ? m_blocks.size() - 1 : blockOf(at);
        std::vector<T>& rows = m_blocks[block];
        rows.insert(rows.begin() + std::ptrdiff_t(at - m_starts[block]), first, last);
        m_size += count;
        shiftStarts(block + 1, std::ptrdiff_t(count));
        if (rows.size() > 2 * blockSize)
            split(block);
    }

    /// Removes `count` rows from the row at `first` on.
    void erase(size_t first, size_t count)
    {
        while (count > 0) {
            const size_t block = blockOf(first);
            std::vector<T>& rows = m_blocks[block];
            const size_t offset = first - m_starts[block];
            const size_t taken = std::min(count, rows.size() - offset);
            rows.erase(rows.begin() + std::ptrdiff_t(offset), rows.begin() + std::ptrdiff_t(offset + taken));
            m_size -= taken;
            count -= taken;
            shiftStarts(block + 1, -std::ptrdiff_t(taken));
            if (rows.empty()) {
                m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(block));
                m_starts.erase(m_starts.begin() + std::ptrdiff_t(block));
                m_hint = 0;
            }
        }
    }

    /// Moves the row at `from` to before the row at `to`, both counted before the move, as
    /// `QAbstractItemModel::beginMoveRows` counts them.
    void move(size_t from, size_t to)
    {
        T row = std::move((*this)[from]);
        erase(from, 1);
        const size_t at = to > from ? to - 1 : to;
        insert(at, std::make_move_iterator(&row), std::make_move_iterator(&row + 1));
    }

private:
    static constexpr size_t blockSize = 512;

    // The block holding row `i` (< size()).
    size_t blockOf(size_t i) const
    {
        const auto holds = [this, i](size_t block) {
            return block < m_blocks.size() && i >= m_starts[block] && i - m_starts[block] < m_blocks[block].size();
        };
        // Reads mostly walk the rows in order.
        if (holds(m_hint))
            return m_hint;
        if (holds(m_hint + 1))
            return ++m_hint;
        m_hint = size_t(std::upper_bound(m_starts.begin(), m_starts.end(), i) - m_starts.begin()) - 1;
        return m_hint;
    }

    void shiftStarts(size_t fromBlock, std::ptrdiff_t by)
    {
        for (size_t block = fromBlock; block < m_starts.size(); ++block)
            m_starts[block] = size_t(std::ptrdiff_t(m_starts[block]) + by);
    }

    // Cuts an overgrown block into blocks of the usual size.
    void split(size_t block)
    {
        std::vector<T> rows = std::move(m_blocks[block]);
        const size_t start = m_starts[block];
        std::vector<std::vector<T>> pieces;
        std::vector<size_t> starts;
        for (size_t at = 0; at < rows.size(); at += blockSize) {
            const size_t end = std::min(rows.size(), at + blockSize);
            starts.push_back(start + at);
            pieces.emplace_back(std::make_move_iterator(rows.begin() + std::ptrdiff_t(at)),
                std::make_move_iterator(rows.begin() + std::ptrdiff_t(end)));
        }
        m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(block));
        m_starts.erase(m_starts.begin() + std::ptrdiff_t(block));
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(block), std::make_move_iterator(pieces.begin()),
            std::make_move_iterator(pieces.end()));
        m_starts.insert(m_starts.begin() + std::ptrdiff_t(block), starts.begin(), starts.end());
        m_hint = block;
    }

    std::vector<std::vector<T>> m_blocks;
    // The place of each block's first row.
    std::vector<size_t> m_starts;
    size_t m_size = 0;
    // The block of the last read.
    mutable size_t m_hint = 0;
};
