/*
 * Holds the folded title and notes of a task in one reference-counted block and searches them for
 * a needle that is folded beforehand. A block stores one byte per character when all of them fit
 * Latin-1, otherwise UTF-16. Without a block, the caller's own title and notes are searched with
 * ASCII case ignored. The needle works out its forms once, so contains() only picks the one that
 * suits. Title and notes are searched apart, so a match never runs from one into the other.
 */
#include "foldedtext.h"

#include <algorithm>
#include <new>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool fitsLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x100; });
}

char16_t lowerAscii(char16_t unit)
{
    // Below 'A' the difference wraps to a huge unsigned number, so one comparison checks both ends
    // of the range. 'Q' is 81, and 81 - 65 = 16 is below 26, so 1 << 5 adds 32 and gives 113, 'q'.
    // '[' gives 26 and stays as it is.
    return char16_t(unit + (char16_t(unsigned(unit - u'A') < 26u) << 5));
}

// Whether plain ASCII `text`, lowered, holds `needle`, ASCII and lower case: where the needle's
// first character stands in either case, the rest is compared lowered.
bool containsLowered(QStringView text, std::string_view needle)
{
    const size_t size = size_t(text.size());
    const size_t length = needle.size();
    if (length == 0)
        return true;
    if (length > size)
        return false;
    const char16_t* units = text.utf16();
    const char16_t first = char16_t(uchar(needle[0]));
    const char16_t firstUpper = first >= u'a' && first <= u'z' ? char16_t(first - 32) : first;
    const auto restMatches = [&](size_t at) {
        for (size_t j = 1; j < length; ++j) {
            if (lowerAscii(units[at + j]) != char16_t(uchar(needle[j])))
                return false;
        }
        return true;
    };
    // The last place a match can start; it cannot wrap, as longer needles have returned above.
    const size_t last = size - length;
    size_t at = 0;
#if defined(__SSE2__)
    // Eight characters at a time: a search walks every title and note of the list per keystroke.
    const __m128i lower = _mm_set1_epi16(short(first));
    const __m128i upper = _mm_set1_epi16(short(firstUpper));
    // A chunk is read only if all eight of its characters are possible starts, which also keeps
    // the load inside the text. With 20 characters and a needle of 8, last is 12: the chunk at 0
    // is read, the one at 8 is not, and the loop below checks 8 to 12.
    for (; at + 8 <= last + 1; at += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        unsigned starts
            = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, lower), _mm_cmpeq_epi16(chunk, upper))));
        while (starts) {
            // The mask has one bit per byte, so a matching character sets two. A hit at character
            // 3 sets bits 6 and 7: bit is 6, half of it is 3, and clearing 3 << 6 removes both.
            const int bit = __builtin_ctz(starts);
            if (restMatches(at + size_t(bit / 2)))
                return true;
            starts &= ~(3u << bit);
        }
    }
#endif
    for (; at <= last; ++at) {
        if ((units[at] == first || units[at] == firstUpper) && restMatches(at))
            return true;
    }
    return false;
}

} // namespace

FoldedText::Needle::Needle(QString folded)
    : m_text(std::move(folded))
    , m_fitsLatin1(fitsLatin1(m_text))
    , m_ascii(isPlain(m_text))
{
    // m_latin1 stays empty for a needle that does not fit, and an empty needle is found
    // everywhere, so contains() must test m_fitsLatin1 or m_ascii before using it.
    if (m_fitsLatin1) {
        m_latin1.resize(size_t(m_text.size()));
        std::transform(
            m_text.cbegin(), m_text.cend(), m_latin1.begin(), [](QChar unit) { return char(unit.unicode()); });
    }
}

bool FoldedText::isPlain(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x80; });
}

FoldedText::FoldedText(QStringView title, QStringView notes)
{
    // One character from U+0100 up in either text makes both wide.
    const bool wide = !fitsLatin1(title) || !fitsLatin1(notes);
    const size_t units = size_t(title.size() + notes.size());
    // The characters follow the header in the same allocation, title first. A title of 3 and notes
    // of 5 add 8 bytes when narrow and 16 when wide.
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
    // Relaxed order is enough: the other object holds a reference, so the count cannot reach zero
    // here.
    if (m_block)
        m_block->ref.fetch_add(1, std::memory_order_relaxed);
}

FoldedText::FoldedText(FoldedText&& other) noexcept
    : m_block(std::exchange(other.m_block, nullptr))
{ }

FoldedText& FoldedText::operator=(FoldedText other) noexcept
{
    // The parameter is already a copy or a moved value; after the swap it holds the old block,
    // which its destructor releases. Assigning an object to itself works too.
    std::swap(m_block, other.m_block);
    return *this;
}

FoldedText::~FoldedText()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last owner. The
    // acquire-release order makes other threads' earlier use of the block come before its release.
    if (m_block && m_block->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_block->~Block();
        ::operator delete(m_block);
    }
}

bool FoldedText::contains(const Needle& needle, QStringView title, QStringView notes) const
{
    if (!m_block) {
        // Plain text folds to plain text: a needle with anything else is not in it.
        if (!needle.m_ascii)
            return false;
        return containsLowered(title, needle.m_latin1) || containsLowered(notes, needle.m_latin1);
    }
    const quint32 titleSize = m_block->titleSize;
    const quint32 notesSize = m_block->notesSize;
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

QString FoldedText::text(quint32 from, quint32 size) const
{
    // Needs a block, which title() and notes() test first. Both from and size count characters,
    // whatever their width.
    if (m_block->wide)
        return QStringView(m_block->units() + from, size).toString();
    return QString::fromLatin1(m_block->bytes() + from, size);
}

QString FoldedText::title(QStringView title) const
{
    return m_block ? text(0, m_block->titleSize) : title.toString().toLower();
}

QString FoldedText::notes(QStringView notes) const
{
    return m_block ? text(m_block->titleSize, m_block->notesSize) : notes.toString().toLower();
}
