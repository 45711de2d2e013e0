/*
 * Compiles one pattern with PCRE2 and searches UTF-16 text with it. The constructor leaves either
 * compiled code or an error text, and a search without compiled code finds nothing. Both public
 * searches go through one private search, which lets PCRE2 write positions into a block owned by
 * the calling thread and then copies them into the result, so a later search on that thread
 * doesn't disturb an earlier match. The match keeps a view of the searched text, which must
 * therefore outlive it.
 */
#include "capturepattern.h"

// Must stand before the include, since pcre2.h refuses to compile without it; 16 is the width of a
// QString code unit.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

using namespace Qt::StringLiterals;

struct CapturePattern::Code
{
    pcre2_code_16* compiled = nullptr;
    bool jit = false;
};

namespace {

// Each thread reuses one block for the positions of its matches.
struct MatchData
{
    // One pair of positions for the whole match and one for each possible group; the constructor
    // refuses patterns that would need more.
    pcre2_match_data_16* data = pcre2_match_data_create_16(CapturePattern::maxGroups + 1, nullptr);
    ~MatchData() { pcre2_match_data_free_16(data); }
};

pcre2_match_data_16* threadMatchData()
{
    thread_local MatchData block;
    return block.data;
}

} // namespace

CapturePattern::CapturePattern(const QString& pattern)
{
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // The options QRegularExpression gives for CaseInsensitiveOption | UseUnicodePropertiesOption.
    pcre2_code_16* compiled = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()),
        PCRE2_SIZE(pattern.size()), PCRE2_CASELESS | PCRE2_UTF | PCRE2_UCP, &errorCode, &errorOffset, nullptr);
    if (!compiled) {
        std::array<PCRE2_UCHAR16, 256> message{};
        pcre2_get_error_message_16(errorCode, message.data(), message.size());
        m_error = QString::fromUtf16(reinterpret_cast<const char16_t*>(message.data())) + u" at "_s
            + QString::number(errorOffset);
        return;
    }
    uint32_t groups = 0;
    pcre2_pattern_info_16(compiled, PCRE2_INFO_CAPTURECOUNT, &groups);
    // Keeps the thread's block and the fixed array in Match large enough: 8 groups fill 9 pairs,
    // and a ninth group would overrun them.
    if (groups > uint32_t(maxGroups)) {
        m_error = u"more than %1 groups"_s.arg(maxGroups);
        pcre2_code_free_16(compiled);
        return;
    }
    // Without a JIT the interpreter runs the same pattern, only slower.
    const bool jit = pcre2_jit_compile_16(compiled, PCRE2_JIT_COMPLETE) == 0;
    m_captureCount = int(groups);
    m_code = new Code{compiled, jit};
}

CapturePattern::~CapturePattern()
{
    if (m_code)
        pcre2_code_free_16(m_code->compiled);
    delete m_code;
}

bool CapturePattern::isValidUtf16(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is stepped over as a pair; a high one at the very
        // end, or a low one alone, falls to the next test.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

std::optional<CapturePattern::Match> CapturePattern::match(QStringView text) const
{
    return search(text, false);
}

std::optional<CapturePattern::Match> CapturePattern::matchValid(QStringView text) const
{
    return search(text, true);
}

std::optional<CapturePattern::Match> CapturePattern::search(QStringView text, bool checked) const
{
    if (!m_code)
        return std::nullopt;
    pcre2_match_data_16* data = threadMatchData();
    // An empty view may have no data at all; PCRE2 wants an address even for no characters.
    static const char16_t nothing = 0;
    const auto* subject = text.isEmpty() ? &nothing : reinterpret_cast<const char16_t*>(text.utf16());
    const auto* start = reinterpret_cast<PCRE2_SPTR16>(subject);
    const auto length = PCRE2_SIZE(text.size());
    // The JIT entry skips the interpreter's checks of the subject and options, so it may only
    // take a text already known to be valid.
    const int found = checked && m_code->jit
        ? pcre2_jit_match_16(m_code->compiled, start, length, 0, 0, data, nullptr)
        : pcre2_match_16(m_code->compiled, start, length, 0, checked ? PCRE2_NO_UTF_CHECK : 0, data, nullptr);
    // Negative results cover errors such as malformed UTF-16 as well as a plain failure to match,
    // so callers see the same empty answer for both.
    if (found < 0)
        return std::nullopt;
    const PCRE2_SIZE* spans = pcre2_get_ovector_pointer_16(data);
    Match match;
    match.m_text = text;
    match.m_count = m_captureCount + 1;
    for (int group = 0; group < match.m_count; ++group) {
        const PCRE2_SIZE start = spans[2 * group];
        const PCRE2_SIZE end = spans[2 * group + 1];
        // The -1 mark keeps a group that took no part apart from one that matched nothing, whose
        // start and end are equal but not negative.
        match.m_spans[group] = start == PCRE2_UNSET ? std::pair<qsizetype, qsizetype>(-1, -1)
                                                    : std::pair<qsizetype, qsizetype>(qsizetype(start), qsizetype(end));
    }
    return match;
}

bool CapturePattern::Match::hasCaptured(int group) const
{
    return group >= 0 && group < m_count && m_spans[group].first >= 0;
}

QStringView CapturePattern::Match::captured(int group) const
{
    if (!hasCaptured(group))
        return {};
    const auto [start, end] = m_spans[group];
    return m_text.sliced(start, end - start);
}
