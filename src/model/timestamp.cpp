/*
 * Holds a timestamp's text in one 64-bit word. A text of a known form is packed into bit fields
 * from which it can be spelled back exactly; other texts live in a heap QString whose address is
 * the word, and zero stands for nothing. Reading, hashing and JSON output spell the text again
 * where they need it, while comparisons stay on the bits as long as these order like the texts.
 * Equality and hashing rely on a packable text being stored packed.
 */
#include "timestamp.h"

#include "isodates.h"
#include "taskorder.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {

// The packed form, from the lowest bit: the tag (1), the count of fraction digits (2 bits), the
// zone (8 bits: 0 for "Z", else 96 plus the offset in quarter hours), the mark of a day alone
// ("yyyy-MM-dd", 1 bit; its time and zone fields are zero), two spare bits, then the fields as
// written, least significant first: milliseconds (10), second (6), minute (6), hour (5), day (5),
// month (4), year (14). The fields sit as their text does, so between two packed texts of one form
// the larger number is the later text.
constexpr int digitsShift = 1;
constexpr int zoneShift = 3;
constexpr quint64 dayOnlyBit = quint64(1) << 11;
constexpr int millisShift = 14;
constexpr int secondShift = 24;
constexpr int minuteShift = 30;
constexpr int hourShift = 36;
constexpr int dayShift = 41;
constexpr int monthShift = 46;
constexpr int yearShift = 50;
// The bits below the milliseconds: tag, digit count, zone and day mark. Two stamps that agree in
// them have texts of the same layout and zone.
constexpr quint64 formBits = (quint64(1) << millisShift) - 1;
constexpr int utcZone = 0;
// The widest offset, 23:45, is 95 quarter hours, so the stored values run from 1 to 191. They fit
// the 8 bits and cannot meet the 0 of "Z".
constexpr int zoneOfNoOffset = 96;

// "yyyy-MM-ddTHH:mm:ss.fff+hh:mm", the longest packed text.
constexpr qsizetype longestPacked = 29;
constexpr qsizetype secondsEnd = 19;
// "yyyy-MM-dd".
constexpr qsizetype dayEnd = 10;

int field(quint64 bits, int shift, int width)
{
    return int((bits >> shift) & ((quint64(1) << width) - 1));
}

// Works on UTF-16 and on UTF-8 alike: a byte above ASCII never matches a digit or a separator.
template <typename Char> std::optional<quint64> pack(const Char* text, qsizetype size)
{
    // Besides the bare day, only texts of 20 to 29 characters pass, which makes the fixed
    // positions read below, up to `text[19]`, valid.
    if ((size != dayEnd && size <= secondsEnd) || size > longestPacked)
        return std::nullopt;
    const auto digit = [&](qsizetype at) { return text[at] >= '0' && text[at] <= '9' ? int(text[at] - '0') : -1; };
    const auto number = [&](qsizetype at, int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const int d = digit(at + i);
            if (d < 0)
                return -1;
            value = value * 10 + d;
        }
        return value;
    };
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (size == dayEnd) {
        // The day is checked against 31 whatever the month: "2024-02-31" packs, since the aim is
        // to give the text back, not to judge the date.
        if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31)
            return std::nullopt;
        return quint64(1) | dayOnlyBit | quint64(day) << dayShift | quint64(month) << monthShift
            | quint64(year) << yearShift;
    }
    if (text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    // A text with second 60 is not packed and is kept as written.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;

    qsizetype pos = secondsEnd;
    int digits = 0;
    int millis = 0;
    if (text[pos] == '.') {
        for (++pos; pos < size && digit(pos) >= 0; ++pos) {
            // A fourth digit would not survive the round trip, so such a text is kept whole.
            if (++digits > 3)
                return std::nullopt;
            millis = millis * 10 + digit(pos);
        }
        if (digits == 0)
            return std::nullopt;
        // Scales to milliseconds: ".5" gives 500 with a digit count of 1. The count keeps ".5" and
        // ".500" apart as texts.
        for (int i = digits; i < 3; ++i)
            millis *= 10;
    }

    int zone = 0;
    // The length is tested before the character, because after a fraction `pos` may already be the
    // end of the text.
    if (pos + 1 == size && text[pos] == 'Z') {
        zone = utcZone;
    } else if (size - pos == 6 && (text[pos] == '+' || text[pos] == '-') && text[pos + 3] == ':') {
        const int offsetHours = number(pos + 1, 2);
        const int offsetMinutes = number(pos + 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes % 15 != 0 || offsetMinutes > 45)
            return std::nullopt;
        // "+05:30" gives 22 quarters and is stored as 118; "-03:00" gives -12 and is stored as 84.
        const int quarters = offsetHours * 4 + offsetMinutes / 15;
        const bool negative = text[pos] == '-';
        // "-00:00" would come back as "+00:00".
        if (negative && quarters == 0)
            return std::nullopt;
        zone = zoneOfNoOffset + (negative ? -quarters : quarters);
    } else {
        return std::nullopt;
    }

    return quint64(1) | quint64(digits) << digitsShift | quint64(zone) << zoneShift | quint64(millis) << millisShift
        | quint64(second) << secondShift | quint64(minute) << minuteShift | quint64(hour) << hourShift
        | quint64(day) << dayShift | quint64(month) << monthShift | quint64(year) << yearShift;
}

// Writes the packed text into `out` (room for `longestPacked`); returns its length.
template <typename Char> qsizetype spell(quint64 bits, Char* out)
{
    qsizetype n = 0;
    const auto put = [&](int value, int width) {
        // Fills from the right and pads with zeros: 7 at width 2 becomes "07".
        for (int i = width - 1; i >= 0; --i) {
            out[n + i] = Char('0' + value % 10);
            value /= 10;
        }
        n += width;
    };
    put(field(bits, yearShift, 14), 4);
    out[n++] = '-';
    put(field(bits, monthShift, 4), 2);
    out[n++] = '-';
    put(field(bits, dayShift, 5), 2);
    if (bits & dayOnlyBit)
        return n;
    out[n++] = 'T';
    put(field(bits, hourShift, 5), 2);
    out[n++] = ':';
    put(field(bits, minuteShift, 6), 2);
    out[n++] = ':';
    put(field(bits, secondShift, 6), 2);
    const int digits = field(bits, digitsShift, 2);
    if (digits > 0) {
        out[n++] = '.';
        int millis = field(bits, millisShift, 10);
        // Undoes the scaling in `pack`: 500 with one digit goes back to 5.
        for (int i = digits; i < 3; ++i)
            millis /= 10;
        put(millis, digits);
    }
    const int zone = field(bits, zoneShift, 8);
    if (zone == utcZone) {
        out[n++] = 'Z';
    } else {
        const int quarters = zone - zoneOfNoOffset;
        out[n++] = quarters < 0 ? '-' : '+';
        put(std::abs(quarters) / 4, 2);
        out[n++] = ':';
        put(std::abs(quarters) % 4 * 15, 2);
    }
    return n;
}

quint64 keep(QString text)
{
    // The caller takes ownership of the QString. Its address is not zero and, being aligned, has a
    // clear lowest bit, so it cannot be mistaken for nothing or for a packed value.
    return reinterpret_cast<quint64>(new QString(std::move(text)));
}

} // namespace

quint64 Timestamp::store(const QString& text, Empty empty)
{
    // Depending on the caller, an empty text is either nothing or a real text. The second is
    // allocated, so that it differs from the zero word.
    if (text.isEmpty())
        return empty == Empty::IsNothing ? 0 : keep(u""_s);
    if (const auto packed = pack(text.utf16(), text.size()))
        return *packed;
    return keep(text);
}

quint64 Timestamp::storeUtf8(std::string_view text, Empty empty)
{
    if (text.empty())
        return empty == Empty::IsNothing ? 0 : keep(u""_s);
    if (const auto packed = pack(text.data(), qsizetype(text.size())))
        return *packed;
    return keep(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

quint64 Timestamp::copied(quint64 bits)
{
    // Nothing and packed values own no memory, so the word itself is the copy. A kept text gets a
    // new QString, so that no two stamps own the same one.
    if (bits == 0 || (bits & packedTag))
        return bits;
    return keep(*reinterpret_cast<const QString*>(bits));
}

Timestamp Timestamp::fromUtf8(std::string_view text)
{
    Timestamp stamp;
    stamp.m_bits = storeUtf8(text, Empty::IsNothing);
    return stamp;
}

QString Timestamp::toString() const
{
    if (isKeptText())
        return *keptText();
    if (!isPacked())
        return QString();
    // The view may point into `chars`, which therefore has to live until the text has been copied
    // out.
    const Chars chars(*this);
    return chars.view().toString();
}

std::string Timestamp::toStdString() const
{
    if (isKeptText())
        return JsonCodec::fromQString(*keptText());
    if (!isPacked())
        return std::string();
    std::array<char, longestPacked> buffer;
    // The longest form needs 10 characters for the day, 9 for the time with its "T", 4 for the
    // fraction and 6 for the offset, which is exactly the buffer's 29.
    return std::string(buffer.data(), size_t(spell(m_bits, buffer.data())));
}

std::optional<QDateTime> Timestamp::instant() const
{
    if (isKeptText())
        return parseISODate(*keptText());
    if (!isPacked())
        return std::nullopt;
    const Chars chars(*this);
    // A bare day has no time or zone to read, so it goes through the general parser. The other
    // packed forms go to the reader for their layout.
    if (m_bits & dayOnlyBit)
        return parseISODate(chars.view().toString());
    return field(m_bits, digitsShift, 2) > 0 ? readISOFractional(chars) : readISOPlain(chars);
}

Timestamp::Chars::Chars(const Timestamp& stamp)
{
    // A kept text is pointed to and not copied, so the stamp must outlive this object. For a stamp
    // holding nothing, neither branch runs.
    if (stamp.isKeptText())
        m_text = stamp.keptText();
    else if (stamp.isPacked())
        m_size = spell(stamp.m_bits, m_buffer.data());
}

bool operator==(const Timestamp& a, const Timestamp& b)
{
    // Covers equal packed texts and two stamps that hold nothing.
    if (a.m_bits == b.m_bits)
        return true;
    // A text that packs is always packed, so a packed text equals no kept one.
    if (a.isPacked() || b.isPacked())
        return false;
    return Timestamp::Chars(a).view() == Timestamp::Chars(b).view();
}

bool operator==(const Timestamp& a, const QString& b)
{
    return Timestamp::Chars(a).view() == QStringView(b);
}

// Orders by text, not by instant: on the same day "10:00:00+02:00" comes after "09:00:00Z",
// although it is the earlier moment.
std::strong_ordering operator<=>(const Timestamp& a, const Timestamp& b)
{
    if (a.isPacked() && b.isPacked()) {
        if ((a.m_bits & formBits) == (b.m_bits & formBits))
            return a.m_bits <=> b.m_bits;
        // Up to the seconds the texts are of one width whatever their form.
        const quint64 aSeconds = a.m_bits >> secondShift;
        const quint64 bSeconds = b.m_bits >> secondShift;
        if (aSeconds != bSeconds)
            return aSeconds <=> bSeconds;
    }
    const Timestamp::Chars x(a);
    const Timestamp::Chars y(b);
    if (codePointLess(x, y))
        return std::strong_ordering::less;
    return codePointLess(y, x) ? std::strong_ordering::greater : std::strong_ordering::equal;
}

size_t qHash(const Timestamp& stamp, size_t seed) noexcept
{
    // Agrees with equality: a packed stamp equals only one with the same bits, and the others are
    // hashed by their characters.
    if (stamp.isPacked())
        return qHash(stamp.m_bits, seed);
    return qHash(Timestamp::Chars(stamp).view(), seed);
}

QDebug operator<<(QDebug debug, const Timestamp& stamp)
{
    return debug << stamp.toString();
}

OptionalTimestamp OptionalTimestamp::fromUtf8(std::string_view text)
{
    OptionalTimestamp stamp;
    // Here an empty text counts as a text, so "" is stored differently from an absent value.
    stamp.m_stamp.m_bits = Timestamp::storeUtf8(text, Timestamp::Empty::IsText);
    return stamp;
}

size_t qHash(const OptionalTimestamp& stamp, size_t seed) noexcept
{
    seed = QtPrivate::QHashCombine{}(seed, stamp.has_value());
    if (stamp)
        seed = qHash(stamp.stamp(), seed);
    return seed;
}

QDebug operator<<(QDebug debug, const OptionalTimestamp& stamp)
{
    if (!stamp)
        return debug << "nullopt";
    return debug << stamp.stamp();
}

namespace JsonCodec {

void put(Json& object, std::string_view key, const Timestamp& stamp)
{
    // The key is written in any case, with "" for a stamp that holds nothing.
    object[std::string(key)] = stamp.toStdString();
}

void put(Json& object, std::string_view key, const OptionalTimestamp& stamp)
{
    // An absent stamp leaves the key out instead of writing null.
    if (stamp)
        object[std::string(key)] = stamp.stamp().toStdString();
}

} // namespace JsonCodec
