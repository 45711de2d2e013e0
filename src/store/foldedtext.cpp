/*
 * Stores a folded title and notes back to back in one reference-counted block and searches them
 * for a needle. The constructor picks one width for both texts, and `contains` and `text` read the
 * block by its `wide` flag. A block is not written after construction except for its count, so
 * copies can share it. Null means not made, while two empty texts point at the static `s_empty`,
 * which is never counted or freed.
 */
#include "foldedtext.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace {

bool fitsLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x100; });
}

} // namespace

// `m_fitsLatin1` is computed from `m_text`, not from the moved-from parameter; this relies on
// `m_text` being declared first.
FoldedText::Needle::Needle(QString folded)
    : m_text(std::move(folded))
    , m_fitsLatin1(fitsLatin1(m_text))
{
    if (m_fitsLatin1) {
        m_latin1.resize(size_t(m_text.size()));
        std::transform(
            m_text.cbegin(), m_text.cend(), m_latin1.begin(), [](QChar unit) { return char(unit.unicode()); });
    }
}

FoldedText::Block FoldedText::s_empty;

FoldedText::FoldedText(QStringView title, QStringView notes)
{
    if (title.isEmpty() && notes.isEmpty()) {
        m_block = &s_empty;
        return;
    }
    // One character from U+0100 up in either text widens both: a title of 5 and notes of 10 then
    // take 30 bytes after the header instead of 15.
    const bool wide = !fitsLatin1(title) || !fitsLatin1(notes);
    const size_t units = size_t(title.size() + notes.size());
    void* memory = ::operator new(sizeof(Block) + units * (wide ? sizeof(char16_t) : 1));
    m_block = new (memory) Block;
    m_block->titleSize = quint32(title.size());
    m_block->notesSize = quint32(notes.size());
    m_block->wide = wide;
    if (wide) {
        char16_t* out = reinterpret_cast<char16_t*>(m_block->bytes());
        out = std::copy(title.utf16(), title.utf16() + title.size(), out);
        std::copy(notes.utf16(), notes.utf16() + notes.size(), out);
    } else {
        const auto narrow = [](QChar unit) { return char(unit.unicode()); };
        char* out = std::transform(title.begin(), title.end(), m_block->bytes(), narrow);
        std::transform(notes.begin(), notes.end(), out, narrow);
    }
}

FoldedText::FoldedText(const FoldedText& other) noexcept
    : m_block(other.m_block)
{
    // Relaxed order is enough, as `other` already keeps the block alive.
    if (owns())
        m_block->ref.fetch_add(1, std::memory_order_relaxed);
}

FoldedText::FoldedText(FoldedText&& other) noexcept
    : m_block(std::exchange(other.m_block, nullptr))
{ }

// The parameter is already a copy or a moved value; after the swap its destructor releases the old
// block, which also makes self-assignment work.
FoldedText& FoldedText::operator=(FoldedText other) noexcept
{
    std::swap(m_block, other.m_block);
    return *this;
}

FoldedText::~FoldedText()
{
    if (owns() && m_block->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The block was built by placement new in raw memory, so destruction and release are
        // separate steps.
        m_block->~Block();
        ::operator delete(m_block);
    }
}

bool FoldedText::contains(const Needle& needle) const
{
    if (!m_block)
        return needle.isEmpty();
    const quint32 titleSize = m_block->titleSize;
    const quint32 notesSize = m_block->notesSize;
    // Title and notes are searched separately, so a match cannot span them: "ab" and "cd" do not
    // contain "bc".
    if (m_block->wide) {
        const char16_t* units = m_block->units();
        return QStringView(units, titleSize).contains(needle.m_text)
            || QStringView(units + titleSize, notesSize).contains(needle.m_text);
    }
    // Every character here is below U+0100: a needle with one above it cannot be found.
    if (!needle.m_fitsLatin1)
        return false;
    const char* bytes = m_block->bytes();
    return std::string_view(bytes, titleSize).find(needle.m_latin1) != std::string_view::npos
        || std::string_view(bytes + titleSize, notesSize).find(needle.m_latin1) != std::string_view::npos;
}

// `from` and `size` count characters, not bytes, in either width.
QString FoldedText::text(quint32 from, quint32 size) const
{
    if (!m_block)
        return {};
    if (m_block->wide)
        return QStringView(m_block->units() + from, size).toString();
    return QString::fromLatin1(m_block->bytes() + from, size);
}

QString FoldedText::title() const
{
    return text(0, m_block ? m_block->titleSize : 0);
}

QString FoldedText::notes() const
{
    return m_block ? text(m_block->titleSize, m_block->notesSize) : QString();
}
