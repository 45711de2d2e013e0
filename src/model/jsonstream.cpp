/*
 * Reads one JSON object as a series of events, so that chosen top-level members reach their
 * callbacks element by element and the document need not stand in memory as one tree. TextEvents
 * scans the text or device and calls the StreamedObject, which answers false to stop.
 * StreamedObject keeps a mode that says where an event goes: to its own bookkeeping, to a
 * section's reader, into a JsonCapture, or nowhere. Sections and kept names have to be registered
 * before parse(), because a member is sorted when it begins and is not seen again. Failures from
 * either side leave parse() as a DecodeError.
 */
#include "jsonstream.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string_view>

using namespace Qt::StringLiterals;

// ---- JsonCapture -------------------------------------------------------------------------------

void JsonCapture::scalar(Json value)
{
    m_stack.clear();
    m_tree = std::move(value);
}

// Starts a tree at its outermost container. m_stack holds pointers into m_tree, the innermost open
// container last, so the tree must stay in place until it closes.
void JsonCapture::open(Json container)
{
    m_tree = std::move(container);
    m_stack.assign(1, &m_tree);
}

// True once the outermost container has closed and the tree can be taken.
bool JsonCapture::close()
{
    m_stack.pop_back();
    return m_stack.empty();
}

Json JsonCapture::take()
{
    m_stack.clear();
    return std::exchange(m_tree, Json());
}

// The reference leads into the parent, and growing an array can move its elements. An open child
// is not disturbed by this, since new values go into the child until it closes.
Json& JsonCapture::insert(Json value)
{
    Json& parent = *m_stack.back();
    // A repeated key overwrites the earlier value, so the last one counts.
    if (parent.is_object())
        return parent[m_key] = std::move(value);
    parent.push_back(std::move(value));
    return parent.back();
}

// ---- StreamedObject ----------------------------------------------------------------------------

StreamedObject::ObjectReader::~ObjectReader() = default;

void StreamedObject::addSection(std::string name, Section section)
{
    m_sections.insert(JsonCodec::toQString(name), std::move(section));
}

void StreamedObject::keep(std::string name)
{
    m_kept.insert(JsonCodec::toQString(name));
}

// Text read as the document parser reads it (strict JSON; a leading byte order mark passed over;
// whole numbers beyond 64 bits read as doubles; a double that overflows refused), and handed to a
// streamed object as its parse events. Reads spans at a time where the document parser reads and
// appends character by character. The text is held whole, or read from a device a chunk at a
// time: then only the chunk and the token being read are ever in memory.
class TextEvents
{
public:
    TextEvents(QByteArrayView text, StreamedObject& sink)
        : m_at(text.data())
        , m_end(text.data() + text.size())
        , m_begin(m_at)
        , m_sink(sink)
    { }
    TextEvents(QIODevice& device, StreamedObject& sink)
        : m_sink(sink)
        , m_device(&device)
    { }

    // False when the text is malformed (`failure()` says why), the object stopped the reading, or
    // the device could not be read (`readFailed()`).
    bool read();
    const QString& failure() const { return m_failure; }
    bool readFailed() const { return m_readFailed; }

private:
    // What the grammar allows at the reading position: a value, a member name, or whatever follows
    // a finished value.
    enum class Next
    {
        Value,
        Key,
        After
    };

    // A number as read, before it is handed over.
    struct Number
    {
        enum
        {
            Signed,
            Unsigned,
            Float
        } kind = Signed;
        qint64 integer = 0;
        quint64 whole = 0;
        double real = 0;
    };

    // The position counts from the start of the whole text: with 65536 bytes let go and the
    // reading 10 bytes into the buffer, it reports byte 65546.
    bool fail(const QString& why)
    {
        m_failure = u"malformed JSON: %1 at byte %2"_s.arg(why).arg(m_offset + (m_at - m_begin));
        return false;
    }
    void skipSpace()
    {
        for (;;) {
            while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
                ++m_at;
            // Nothing before m_at is needed any more, so the next chunk may replace the whole
            // buffer.
            if (m_at < m_end || !more(m_at))
                return;
        }
    }
    bool more(const char* keep);
    template <typename Read> bool token(Read&& read);
    bool readValue(Next& next);
    bool skipObject();
    bool skipString();
    bool readString(std::string& out);
    bool readEscape(std::string& out);
    bool readUtf8(std::string& out);
    bool readHex(char32_t& unit);
    bool readNumber(Number& number);
    bool readLiteral(std::string_view word);
    bool emit(const Number& number);
    bool close(bool object);

    // No token reader looks further than this past the place where it stops or fails for want of
    // text (a cut escape, character or literal, a number that reaches the end).
    static constexpr qsizetype tokenReach = 8;
    // Bytes asked for at a time, 65536; the buffer grows beyond this by the part of a token
    // carried over.
    static constexpr qsizetype chunk = 1 << 16;

    const char* m_at = nullptr;
    const char* m_end = nullptr;
    const char* m_begin = nullptr;
    // How much of the text lies before `m_begin`, no longer held.
    qint64 m_offset = 0;
    StreamedObject& m_sink;
    // Null once it has nothing more to give.
    QIODevice* m_device = nullptr;
    QByteArray m_buffer;
    bool m_readFailed = false;
    // Whether each open container is an object.
    std::vector<bool> m_open;
    // The current name or text. The sink may move it away, since readString() clears it before
    // filling it again.
    std::string m_text;
    QString m_failure;
};

// Reads the device's next chunk behind the text from `keep` on, which moves to the front of the
// buffer and becomes the reading position; what lies before it is let go.
bool TextEvents::more(const char* keep)
{
    if (!m_device)
        return false;
    const qsizetype kept = m_end - keep;
    m_offset += keep - m_begin;
    // The two ranges may overlap, hence memmove. It must come before the resize, which may
    // reallocate and leave `keep` dangling.
    if (kept > 0)
        std::memmove(m_buffer.data(), keep, size_t(kept));
    m_buffer.resize(kept + chunk);
    const qint64 read = m_device->read(m_buffer.data() + kept, chunk);
    // A failed read gives -1, which must not cut into the kept text.
    m_buffer.resize(kept + std::max<qint64>(read, 0));
    // Zero counts as the end and a negative result as an error. Either way the device is dropped,
    // which also ends the retries in token().
    if (read <= 0) {
        m_readFailed = read < 0;
        m_device = nullptr;
    }
    // The buffer may have moved, so all three pointers are set anew, and older ones held by a
    // caller are stale.
    m_begin = m_buffer.constData();
    m_at = m_begin;
    m_end = m_begin + m_buffer.size();
    return read > 0;
}

// Reads one token. One that reaches the end of the text held may go on in text not yet read: it is
// read again from its start once the rest of the text, or the next chunk of it, is held.
template <typename Read> bool TextEvents::token(Read&& read)
{
    // `read` can run several times for one token, so it has to reset whatever it fills in.
    for (;;) {
        const char* const start = m_at;
        const bool done = read();
        // Even a success is doubtful near the end: 1234 cut after "12" reads well as 12. With 8 or
        // more bytes left, or no device, the outcome stands.
        if (m_end - m_at >= tokenReach || !m_device)
            return done;
        more(start);
        // The message may come only from the cut. Left in place, it would later hide the reason
        // the object gives for stopping.
        m_failure.clear();
    }
}

bool TextEvents::read()
{
    // A device may deliver fewer than three bytes at first, so reading goes on until a byte order
    // mark can be told or the text ends.
    while (m_end - m_at < 3 && more(m_at)) { }
    if (m_end - m_at >= 3 && std::string_view(m_at, 3) == "\xEF\xBB\xBF")
        m_at += 3;
    Next next = Next::Value;
    for (;;) {
        skipSpace();
        switch (next) {
        case Next::Value:
            if (!readValue(next))
                return false;
            break;
        case Next::Key:
            // An empty object does not get here, as readValue() closes it at once, so a `}` after
            // a comma is refused.
            if (m_at == m_end || *m_at != '"')
                return fail(u"expected a member name"_s);
            if (!token([this] { return readString(m_text); }) || !m_sink.key(m_text))
                return false;
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                return fail(u"expected ':'"_s);
            ++m_at;
            next = Next::Value;
            break;
        case Next::After:
            // skipSpace() has already asked the device for more, so reaching m_end means that
            // nothing is left to read.
            if (m_open.empty())
                return m_at == m_end || fail(u"text after the end of the document"_s);
            if (m_at == m_end)
                return fail(u"unexpected end of the text"_s);
            if (*m_at == ',') {
                ++m_at;
                // The innermost open container decides whether a comma leads to a name or a value.
                next = m_open.back() ? Next::Key : Next::Value;
            } else if (*m_at == (m_open.back() ? '}' : ']')) {
                ++m_at;
                const bool object = m_open.back();
                m_open.pop_back();
                if (!close(object))
                    return false;
            } else {
                return fail(u"expected ',' or the end of a container"_s);
            }
            break;
        }
    }
}

bool TextEvents::close(bool object)
{
    return object ? m_sink.end_object() : m_sink.end_array();
}

bool TextEvents::readValue(Next& next)
{
    if (m_at == m_end)
        return fail(u"unexpected end of the text"_s);
    // Holds for scalars and for containers that close at once; only a container left open changes
    // it below.
    next = Next::After;
    switch (*m_at) {
    case '{':
        // The object goes out whole as text, without start_object() or end_object(), so
        // objectText() has to finish the element itself. When reading from a device, the view
        // points into the buffer and goes stale with the next chunk.
        if (m_sink.takesObjectText()) {
            const char* from = nullptr;
            return token([&] {
                // Set inside the callable, because token() may move the text and start again.
                from = m_at;
                return skipObject();
            }) && m_sink.objectText(QByteArrayView(from, m_at));
        }
        [[fallthrough]];
    case '[': {
        const bool object = *m_at == '{';
        ++m_at;
        // The library's sign for a size not known in advance.
        if (!(object ? m_sink.start_object(std::size_t(-1)) : m_sink.start_array(std::size_t(-1))))
            return false;
        skipSpace();
        // Empty containers are settled here, so `[]` passes while `[1,]` is refused for want of a
        // value.
        if (m_at < m_end && *m_at == (object ? '}' : ']')) {
            ++m_at;
            return close(object);
        }
        m_open.push_back(object);
        next = object ? Next::Key : Next::Value;
        return true;
    }
    case '"':
        return token([this] { return readString(m_text); }) && m_sink.string(m_text);
    case 't':
        return token([this] { return readLiteral("true"); }) && m_sink.boolean(true);
    case 'f':
        return token([this] { return readLiteral("false"); }) && m_sink.boolean(false);
    case 'n':
        return token([this] { return readLiteral("null"); }) && m_sink.null();
    // Anything else is tried as a number, so a stray character fails there as "invalid value".
    default: {
        Number number;
        return token([&] { return readNumber(number); }) && emit(number);
    }
    }
}

// Passes over an object by its brackets, skipping strings, without reading it otherwise.
bool TextEvents::skipObject()
{
    // Both kinds of bracket share one count: `{"a":[1]}` goes 1, 2, 1, 0 and ends at the last
    // brace.
    int depth = 0;
    while (m_at < m_end) {
        switch (*m_at++) {
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth == 0)
                return true;
            break;
        case '"':
            if (!skipString())
                return fail(u"unterminated text"_s);
            break;
        default:
            break;
        }
    }
    return fail(u"unexpected end of the text"_s);
}

// After an opening quote: passes over the text up to its closing quote, the first one that an
// odd number of backslashes does not escape.
bool TextEvents::skipString()
{
    for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(m_at, '"', size_t(m_end - m_at)));
        if (!quote) {
            // Standing at the end tells token() that the text ran out, so it loads more and tries
            // again.
            m_at = m_end;
            return false;
        }
        // Counts the backslashes right before the quote: `\"` has one, so the text goes on; `\\"`
        // has two, which escape each other, so the quote closes it.
        const char* escapes = quote;
        while (escapes > m_at && escapes[-1] == '\\')
            --escapes;
        m_at = quote + 1;
        if ((quote - escapes) % 2 == 0)
            return true;
    }
}

bool TextEvents::readLiteral(std::string_view word)
{
    // Compares only as far as the text reaches. A cut "tr" fails without moving, and token() then
    // retries it with more text.
    if (std::string_view(m_at, size_t(std::min<qsizetype>(m_end - m_at, qsizetype(word.size())))) != word)
        return fail(u"invalid literal"_s);
    m_at += word.size();
    return true;
}

bool TextEvents::readString(std::string& out)
{
    out.clear();
    ++m_at;
    for (;;) {
        const char* const start = m_at;
        // Runs over plain ASCII, which is appended in one piece; quotes, escapes, control
        // characters and multi-byte characters stop it.
        while (m_at < m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++m_at;
        }
        out.append(start, size_t(m_at - start));
        if (m_at == m_end)
            return fail(u"unterminated text"_s);
        const auto c = static_cast<unsigned char>(*m_at);
        if (c == '"') {
            ++m_at;
            return true;
        }
        if (c < 0x20)
            return fail(u"control character in text"_s);
        if (!(c == '\\' ? readEscape(out) : readUtf8(out)))
            return false;
    }
}

bool TextEvents::readHex(char32_t& unit)
{
    if (m_end - m_at < 4)
        return fail(u"incomplete escape"_s);
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *m_at++;
        // Each digit shifts in four bits: 00e9 becomes 0xE9.
        unit <<= 4;
        if (c >= '0' && c <= '9')
            unit |= char32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            unit |= char32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            unit |= char32_t(c - 'A' + 10);
        else
            return fail(u"invalid escape"_s);
    }
    return true;
}

bool TextEvents::readEscape(std::string& out)
{
    ++m_at;
    if (m_at == m_end)
        return fail(u"unterminated text"_s);
    const char kind = *m_at++;
    switch (kind) {
    case '"':
    case '\\':
    case '/':
        out.push_back(kind);
        return true;
    case 'b':
        out.push_back('\b');
        return true;
    case 'f':
        out.push_back('\f');
        return true;
    case 'n':
        out.push_back('\n');
        return true;
    case 'r':
        out.push_back('\r');
        return true;
    case 't':
        out.push_back('\t');
        return true;
    case 'u':
        break;
    default:
        return fail(u"invalid escape"_s);
    }
    char32_t code = 0;
    if (!readHex(code))
        return false;
    // A low surrogate has meaning only after a high one, and that pair is consumed together below.
    if (code >= 0xDC00 && code <= 0xDFFF)
        return fail(u"low surrogate without a high one"_s);
    if (code >= 0xD800 && code <= 0xDBFF) {
        char32_t low = 0;
        if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
            return fail(u"high surrogate without a low one"_s);
        m_at += 2;
        if (!readHex(low))
            return false;
        if (low < 0xDC00 || low > 0xDFFF)
            return fail(u"high surrogate without a low one"_s);
        // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    // Written as UTF-8 with six bits in each continuation byte: 0xE9 becomes C3 A9, and 0x1F600
    // becomes F0 9F 98 80.
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
    return true;
}

// One character of well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool TextEvents::readUtf8(std::string& out)
{
    const auto lead = static_cast<unsigned char>(*m_at);
    int length = 0;
    // Bounds for the second byte, narrowed by some leads: E0 80 and F0 80 would be overlong, ED A0
    // a surrogate, and F4 90 past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return fail(u"invalid UTF-8"_s);
    }
    // m_at still stands on the lead byte, so token() can read a character cut by the end of a
    // chunk again.
    if (m_end - m_at < length)
        return fail(u"invalid UTF-8"_s);
    for (int i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(m_at[i]);
        if (c < low || c > high)
            return fail(u"invalid UTF-8"_s);
        // From the third byte on, the full continuation range applies.
        low = 0x80;
        high = 0xBF;
    }
    out.append(m_at, size_t(length));
    m_at += length;
    return true;
}

bool TextEvents::readNumber(Number& number)
{
    const char* const start = m_at;
    const auto digits = [this] {
        const char* const from = m_at;
        while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        return m_at > from;
    };
    const bool negative = m_at < m_end && *m_at == '-';
    if (negative)
        ++m_at;
    // A leading zero stands alone: in 012 the number ends after the 0, and read() refuses the
    // rest.
    if (m_at < m_end && *m_at == '0')
        ++m_at;
    else if (!digits())
        return fail(u"invalid value"_s);
    bool whole = true;
    if (m_at < m_end && *m_at == '.') {
        ++m_at;
        whole = false;
        if (!digits())
            return fail(u"invalid number"_s);
    }
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        whole = false;
        if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
            ++m_at;
        if (!digits())
            return fail(u"invalid number"_s);
    }
    // A whole number that does not fit falls through to the double below, such as
    // 18446744073709551616, one past the unsigned range.
    if (whole) {
        if (negative) {
            number.kind = Number::Signed;
            if (std::from_chars(start, m_at, number.integer).ec == std::errc())
                return true;
        } else {
            number.kind = Number::Unsigned;
            if (std::from_chars(start, m_at, number.whole).ec == std::errc())
                return true;
        }
    }
    number.kind = Number::Float;
    double& value = number.real;
    // from_chars gives the same error for too large and too small and leaves the value untouched.
    // strtod tells them apart: 1e-400 gives zero, 1e400 infinity, which is refused below.
    if (std::from_chars(start, m_at, value).ec == std::errc::result_out_of_range) {
        // Too small reads as the nearest double (zero or a subnormal), as strtod gives it.
        static const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        // strtod needs a terminated copy, and the "C" locale keeps `.` as the decimal point
        // whatever the process has set.
        value = strtod_l(std::string(start, m_at).c_str(), nullptr, plain);
    }
    if (!std::isfinite(value))
        return fail(u"number too large"_s);
    return true;
}

// 5 goes out as unsigned, -5 as signed and 5.0 as a double.
bool TextEvents::emit(const Number& number)
{
    switch (number.kind) {
    case Number::Signed:
        return m_sink.number_integer(number.integer);
    case Number::Unsigned:
        return m_sink.number_unsigned(number.whole);
    case Number::Float:
        break;
    }
    static const std::string raw;
    return m_sink.number_float(number.real, raw);
}

void StreamedObject::parse(QByteArrayView text)
{
    TextEvents events(text, *this);
    read(events, nullptr);
}

void StreamedObject::parse(QIODevice& device)
{
    TextEvents events(device, *this);
    read(events, &device);
}

void StreamedObject::read(TextEvents& events, QIODevice* device)
{
    const bool parsed = events.read();
    // Checked even after a successful reading, since the device can fail while skipSpace() looks
    // for text behind the last bracket. It stays false for text held whole, so the null `device`
    // is not touched.
    if (events.readFailed())
        throw DecodeError(u"the file could not be read: "_s + device->errorString());
    // A message from the text reader goes first, then the reason the object gave for stopping.
    if (!parsed)
        throw DecodeError(!events.failure().isEmpty() ? events.failure()
                : m_failure.isEmpty()                 ? u"malformed JSON"_s
                                                      : m_failure);
}

// Tells how the latest occurrence of the member was taken; false also when it was captured whole
// or has not been seen.
bool StreamedObject::streamed(const std::string& name) const
{
    return m_streamed.value(JsonCodec::toQString(name), false);
}

bool StreamedObject::key(std::string& name)
{
    switch (m_mode) {
    case Mode::Reading:
        m_reader->key(name);
        return true;
    case Mode::Capturing:
        m_capture.key(std::move(name));
        return true;
    case Mode::Skipping:
        return true;
    case Mode::Structure:
        break;
    }
    // With a section open the name is the key of a map element, otherwise that of a top-level
    // member.
    if (m_section)
        m_element.key = std::move(name);
    else
        m_member = std::move(name);
    return true;
}

bool StreamedObject::objectText(QByteArrayView text)
{
    // This path opens no reader, so objectEnded() is not called for such an element; only the
    // index moves on.
    m_section->objectText(m_element, text);
    elementDone();
    return true;
}

bool StreamedObject::string(std::string& value)
{
    // Hands the reader the string itself, without building a Json value around it.
    if (m_mode == Mode::Reading) {
        m_reader->string(value);
        return true;
    }
    return scalar(std::move(value));
}

bool StreamedObject::scalar(Json value)
{
    switch (m_mode) {
    case Mode::Reading:
        m_reader->value(std::move(value));
        return true;
    case Mode::Capturing:
        m_capture.add(std::move(value));
        return true;
    case Mode::Skipping:
        return true;
    case Mode::Structure:
        break;
    }
    if (!m_rootSeen) {
        m_failure = u"expected an object"_s;
        return false;
    }
    if (m_section) {
        m_section->value(m_element, std::move(value));
        elementDone();
        return true;
    }
    // A scalar cannot be streamed, so startMember() chooses only between keeping and skipping. The
    // mode goes straight back afterwards, because no close() will follow.
    startMember(false, false);
    if (m_mode == Mode::Capturing)
        m_values[m_member] = std::move(value);
    m_mode = Mode::Structure;
    return true;
}

bool StreamedObject::open(bool object)
{
    // Counted in every mode, so skipped members obey the limit too.
    if (++m_depth > maxJsonDepth) {
        m_failure = u"malformed JSON: nested deeper than %1 levels"_s.arg(maxJsonDepth);
        return false;
    }
    switch (m_mode) {
    case Mode::Reading:
        m_reader->open(object);
        return true;
    case Mode::Capturing:
        m_capture.nest(object ? Json::object() : Json::array());
        return true;
    case Mode::Skipping:
        return true;
    case Mode::Structure:
        break;
    }
    if (!m_rootSeen) {
        if (!object) {
            m_failure = u"expected an object"_s;
            return false;
        }
        m_rootSeen = true;
        return true;
    }
    if (m_section) {
        if (object && m_section->object) {
            // The element's own opening brace is not passed to the reader, whose close() has to
            // answer true when this same object ends.
            m_reader = m_section->object(m_element);
            m_mode = Mode::Reading;
        } else {
            // Arrays, and objects of a section without a reader, are collected and handed to
            // value() once complete.
            m_capture.open(object ? Json::object() : Json::array());
            m_mode = Mode::Capturing;
        }
        m_modeDepth = m_depth;
        return true;
    }
    startMember(true, object);
    if (m_mode == Mode::Capturing)
        m_capture.open(object ? Json::object() : Json::array());
    // close() compares against this to know when a skipped member ends.
    m_modeDepth = m_depth;
    return true;
}

bool StreamedObject::close()
{
    const int closing = m_depth--;
    switch (m_mode) {
    case Mode::Reading:
        if (m_reader->close())
            elementDone();
        return true;
    case Mode::Capturing:
        if (!m_capture.close())
            return true;
        if (m_section) {
            m_section->value(m_element, m_capture.take());
            elementDone();
        } else {
            m_values[m_member] = m_capture.take();
            m_mode = Mode::Structure;
        }
        return true;
    case Mode::Skipping:
        // For a skipped `"x":[[1]]` m_modeDepth is 2: the inner array closes at 3 and is ignored,
        // the outer one at 2 ends the skipping.
        if (closing == m_modeDepth)
            m_mode = Mode::Structure;
        return true;
    case Mode::Structure:
        break;
    }
    // The end of a streamed member, or of the whole document.
    m_section = nullptr;
    return true;
}

// A top-level member begins: a section streamed element by element, a value kept whole, or one
// passed over.
void StreamedObject::startMember(bool container, bool object)
{
    // The last occurrence of a repeated name counts, so an earlier value goes even if this one is
    // streamed or skipped.
    m_values.erase(m_member);
    const QString name = JsonCodec::toQString(m_member);
    const auto section = m_sections.constFind(name);
    if (section == m_sections.cend()) {
        m_mode = m_kept.contains(name) ? Mode::Capturing : Mode::Skipping;
        return;
    }
    // Runs at each occurrence, the first included, so a section can drop what an earlier one
    // delivered.
    if (section->restart)
        section->restart();
    // A Map section streams an object, any other shape an array. A mismatch, such as null, is kept
    // whole in m_values instead.
    const bool streams = container && object == (section->shape == Shape::Map);
    m_streamed.insert(name, streams);
    if (streams) {
        // Points into m_sections, which must therefore not change while the member is read.
        m_section = &*section;
        m_element = Element();
        m_mode = Mode::Structure;
        return;
    }
    m_mode = Mode::Capturing;
}

void StreamedObject::elementDone()
{
    // Tested before the mode is reset, as the mode tells that a reader took this element.
    if (m_mode == Mode::Reading && m_section->objectEnded)
        m_section->objectEnded(m_element);
    m_mode = Mode::Structure;
    m_reader = nullptr;
    // Counts elements of every kind, scalars included.
    ++m_element.index;
}
