#include "isodates.h"

#include "environment.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QVarLengthArray>
#include <array>
#include <limits>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 msPerSecond = 1000;
constexpr qint64 msPerHour = 3600 * msPerSecond;
constexpr qint64 msPerDay = 24 * msPerHour;
// QDate's Julian day of 1970-01-01.
constexpr qint64 julianDayOfEpoch = 2440588;

constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date with astronomical year numbering.
constexpr qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil
{
    qint64 year;
    int month;
    int day;
};

constexpr Civil civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr bool isLeapYear(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int daysInMonth(qint64 y, int m)
{
    constexpr std::array<int, 12> lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : lengths[m - 1];
}

QDateTime utcFromMs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

qint64 daysOfDate(const QDate& date)
{
    return date.toJulianDay() - julianDayOfEpoch;
}

QDate dateOfDays(qint64 days)
{
    return QDate::fromJulianDay(days + julianDayOfEpoch);
}

// ---- Reading timestamps ------------------------------------------------------------------------

enum class Fraction
{
    Required,
    Forbidden
};

// Reads `count` ASCII digits at `pos`; -1 when any of them is not a digit.
int digits(QStringView text, qsizetype pos, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The internet date-time profile: yyyy-MM-ddTHH:mm:ss[.f+](Z|±hh:mm). Checked by hand because
// general ISO readers also take forms this system must refuse (no seconds, no zone, a comma).
std::optional<QDateTime> readTimestamp(QStringView text, Fraction fraction)
{
    constexpr qsizetype secondsEnd = 19; // "yyyy-MM-ddTHH:mm:ss"
    if (text.size() < secondsEnd + 1)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;

    qsizetype pos = secondsEnd;
    int millis = 0;
    if (text[pos] == u'.') {
        if (fraction == Fraction::Forbidden)
            return std::nullopt;
        ++pos;
        const qsizetype fractionStart = pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            if (pos - fractionStart < 3)
                millis = millis * 10 + (text[pos].unicode() - u'0');
            ++pos;
        }
        const qsizetype fractionDigits = pos - fractionStart;
        if (fractionDigits == 0)
            return std::nullopt;
        for (qsizetype i = fractionDigits; i < 3; ++i)
            millis *= 10;
    } else if (fraction == Fraction::Required) {
        return std::nullopt;
    }

    if (pos >= text.size())
        return std::nullopt;
    qint64 offsetSeconds = 0;
    if (text[pos] == u'Z') {
        ++pos;
    } else if (text[pos] == u'+' || text[pos] == u'-') {
        if (text.size() - pos < 6 || text[pos + 3] != u':')
            return std::nullopt;
        const int offsetHours = digits(text, pos + 1, 2);
        const int offsetMinutes = digits(text, pos + 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (text[pos] == u'-' ? -1 : 1);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return utcFromMs(seconds * msPerSecond + millis);
}

// ---- Writing timestamps ------------------------------------------------------------------------

QString formatTimestamp(const QDateTime& instant, bool withFraction)
{
    if (!instant.isValid())
        return {};
    const qint64 ms = instant.toMSecsSinceEpoch();
    const qint64 days = floorDiv(ms, msPerDay);
    const qint64 msOfDay = ms - days * msPerDay;
    const Civil civil = civilFromDays(days);
    const int secondOfDay = int(msOfDay / msPerSecond);
    const int millis = int(msOfDay % msPerSecond);
    if (civil.year < 0 || civil.year > 9999) {
        // Outside the four-digit years; keep the shape as far as it goes.
        const auto year = static_cast<long long>(civil.year);
        const int h = secondOfDay / 3600;
        const int m = secondOfDay / 60 % 60;
        const int s = secondOfDay % 60;
        return withFraction
            ? QString::asprintf("%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ", year, civil.month, civil.day, h, m, s, millis)
            : QString::asprintf("%04lld-%02d-%02dT%02d:%02d:%02dZ", year, civil.month, civil.day, h, m, s);
    }

    std::array<char16_t, 24> buffer{};
    qsizetype n = 0;
    auto put = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            buffer[n + i] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        n += width;
    };
    put(int(civil.year), 4);
    buffer[n++] = u'-';
    put(civil.month, 2);
    buffer[n++] = u'-';
    put(civil.day, 2);
    buffer[n++] = u'T';
    put(secondOfDay / 3600, 2);
    buffer[n++] = u':';
    put(secondOfDay / 60 % 60, 2);
    buffer[n++] = u':';
    put(secondOfDay % 60, 2);
    if (withFraction) {
        buffer[n++] = u'.';
        put(millis, 3);
    }
    buffer[n++] = u'Z';
    return QString(reinterpret_cast<const QChar*>(buffer.data()), n);
}

// ---- The parse cache ---------------------------------------------------------------------------

struct ParseCache
{
    // Room for every reminder of a large account: a walk over 50,000 tasks that clears the cache
    // halfway parses every text again. An entry shares its text with the task.
    static constexpr qsizetype limit = 1 << 16;
    std::mutex mutex;
    QHash<QString, QDateTime> entries;
};

ParseCache& parseCache()
{
    static ParseCache cache;
    return cache;
}

// ---- Wall-clock time ---------------------------------------------------------------------------

// A stretch of time over which a zone keeps one offset from UTC: [from, to).
struct ZoneSpan
{
    qint64 from = 0;
    qint64 to = 0;
    int offset = 0;
};

ZoneSpan computeSpan(const QTimeZone& zone, qint64 utcMs)
{
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const int offset = zone.offsetFromUtc(utcFromMs(utcMs));
    if (!zone.hasTransitions())
        return {min, max, offset};
    const QTimeZone::OffsetData previous = zone.previousTransition(utcFromMs(utcMs + 1));
    const QTimeZone::OffsetData next = zone.nextTransition(utcFromMs(utcMs));
    const qint64 from = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : min;
    const qint64 to = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : max;
    if (from > utcMs || to <= utcMs)
        return {utcMs, utcMs + 1, offset};
    return {from, to, offset};
}

// Zone look-ups cost far more than the arithmetic around them, and sorting a list asks about the
// same few weeks over and over, often on both sides of a clock change: each thread remembers the
// last few stretches it was told about.
ZoneSpan spanAt(const QTimeZone& zone, qint64 utcMs)
{
    constexpr qsizetype slots = 4;
    thread_local struct
    {
        QTimeZone zone;
        std::array<ZoneSpan, slots> spans{};
        qsizetype next = 0;
    } memo;
    if (memo.zone == zone) {
        for (const ZoneSpan& span : memo.spans) {
            if (span.from <= utcMs && utcMs < span.to)
                return span;
        }
    } else {
        memo.zone = zone;
        memo.spans.fill(ZoneSpan{});
    }
    const ZoneSpan span = computeSpan(zone, utcMs);
    memo.spans[memo.next] = span;
    memo.next = (memo.next + 1) % slots;
    return span;
}

qint64 localMs(const QTimeZone& zone, qint64 utcMs)
{
    return utcMs + spanAt(zone, utcMs).offset * msPerSecond;
}

// `wallMs` is the zone's wall time written as if it were UTC milliseconds.
std::optional<qint64> resolveWallMs(qint64 wallMs, const QTimeZone& zone)
{
    if (!zone.isValid())
        return std::nullopt;
    // No offset is more than a day away from UTC, so every instant that can show this wall time
    // lies within a day and a quarter of it.
    constexpr qint64 window = 30 * msPerHour;
    const qint64 from = wallMs - window;
    const qint64 to = wallMs + window;
    QVarLengthArray<ZoneSpan, 4> spans{spanAt(zone, from)};
    if (spans.first().to > to)
        return wallMs - spans.first().offset * msPerSecond;
    while (spans.last().to <= to && spans.size() < 64)
        spans.append(spanAt(zone, spans.last().to));

    // Each offset in force near the wall time gives a candidate, real when the zone applies that
    // offset at the instant it gives. The earliest real one is the first occurrence.
    std::optional<qint64> earliest;
    for (const ZoneSpan& span : spans) {
        const qint64 candidate = wallMs - span.offset * msPerSecond;
        if (span.from <= candidate && candidate < span.to && (!earliest || candidate < *earliest))
            earliest = candidate;
    }
    if (earliest)
        return earliest;

    // Skipped by a clock change: the first instant after the gap is the change itself.
    for (qsizetype i = 0; i + 1 < spans.size(); ++i) {
        const qint64 at = spans[i].to;
        if (at + spans[i].offset * msPerSecond <= wallMs && wallMs < at + spans[i + 1].offset * msPerSecond)
            return at;
    }
    return std::nullopt;
}

// ---- Day text ----------------------------------------------------------------------------------

// An optional sign and ASCII digits only, within 64 bits.
std::optional<qint64> readInteger(QStringView piece)
{
    qsizetype pos = 0;
    bool negative = false;
    if (!piece.isEmpty() && (piece[0] == u'+' || piece[0] == u'-')) {
        negative = piece[0] == u'-';
        pos = 1;
    }
    if (pos == piece.size())
        return std::nullopt;
    // Accumulate negatively so that the minimum of the range reads too.
    qint64 value = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    for (; pos < piece.size(); ++pos) {
        const char16_t c = piece[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == min)
            return std::nullopt;
        return -value;
    }
    return value;
}

// ---- Labels ------------------------------------------------------------------------------------

struct FormatToken
{
    QChar field; // 0 for literal text
    qsizetype width = 0;
    QString text; // the literal as written in the format, quotes included
};

QList<FormatToken> tokenize(const QString& format)
{
    QList<FormatToken> tokens;
    auto literal = [&]() -> QString& {
        if (tokens.isEmpty() || !tokens.last().field.isNull())
            tokens.append(FormatToken{});
        return tokens.last().text;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            qsizetype end = i + 1;
            while (end < format.size()) {
                if (format[end] == u'\'') {
                    if (end + 1 < format.size() && format[end + 1] == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            literal() += format.mid(i, end - i + 1);
            i = end + 1;
        } else if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype end = i;
            while (end < format.size() && format[end] == c)
                ++end;
            tokens.append(FormatToken{c, end - i, {}});
            i = end;
        } else {
            literal() += c;
            ++i;
        }
    }
    return tokens;
}

// Quoted words between day and month ("d 'de' MMMM") read oddly beside an abbreviated month, so
// only the unquoted joining text is kept, with its spaces collapsed.
QString separatorBetween(const QString& literal)
{
    QString plain;
    bool quoted = false;
    for (const QChar c : literal) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !(c.isSpace() && plain.endsWith(u' ')))
            plain += c.isSpace() ? QChar(u' ') : c;
    }
    return plain;
}

// A suffix that belongs to the last of day and month ("d日", "d.") but not the punctuation that
// led on to the year ("d, yyyy").
QString suffixAfter(const QString& literal)
{
    qsizetype end = 0;
    while (end < literal.size()) {
        const QChar c = literal[end];
        if (c.isSpace() || c == u',' || c == QChar(0x060C))
            break;
        ++end;
    }
    const QString suffix = literal.left(end);
    return suffix.count(u'\'') % 2 == 0 ? suffix : QString();
}

} // namespace

// ---- Public API --------------------------------------------------------------------------------

QString dayMonthFormat(const QLocale& locale)
{
    const QList<FormatToken> tokens = tokenize(locale.dateFormat(QLocale::LongFormat));
    qsizetype dayIndex = -1;
    qsizetype monthIndex = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].field == u'd' && tokens[i].width <= 2 && dayIndex < 0)
            dayIndex = i;
        else if (tokens[i].field == u'M' && monthIndex < 0)
            monthIndex = i;
    }
    if (dayIndex < 0 || monthIndex < 0)
        return u"MMM d"_s;

    const bool numericMonth = tokens[monthIndex].width <= 2;
    const QString day = u"d"_s;
    const QString month = numericMonth ? u"M"_s : u"MMM"_s;
    const qsizetype first = std::min(dayIndex, monthIndex);
    const qsizetype last = std::max(dayIndex, monthIndex);
    QString between;
    for (qsizetype i = first + 1; i < last; ++i) {
        if (tokens[i].field.isNull())
            between += tokens[i].text;
    }
    const QString suffix
        = last + 1 < tokens.size() && tokens[last + 1].field.isNull() ? suffixAfter(tokens[last + 1].text) : QString();
    const QString& firstField = first == dayIndex ? day : month;
    const QString& lastField = last == dayIndex ? day : month;
    return firstField + separatorBetween(between) + lastField + suffix;
}

std::optional<QDateTime> readISOFractional(QStringView text)
{
    return readTimestamp(text, Fraction::Required);
}

std::optional<QDateTime> readISOPlain(QStringView text)
{
    return readTimestamp(text, Fraction::Forbidden);
}

QString formatISOFractional(const QDateTime& instant)
{
    return formatTimestamp(instant, true);
}

QString formatISOPlain(const QDateTime& instant)
{
    return formatTimestamp(instant, false);
}

std::optional<QDateTime> parseISODate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    ParseCache& cache = parseCache();
    {
        std::lock_guard lock(cache.mutex);
        const auto found = cache.entries.constFind(*text);
        if (found != cache.entries.constEnd())
            return *found;
    }
    std::optional<QDateTime> instant = readISOFractional(*text);
    if (!instant)
        instant = readISOPlain(*text);
    if (!instant)
        return std::nullopt;
    {
        std::lock_guard lock(cache.mutex);
        if (cache.entries.size() > ParseCache::limit)
            cache.entries.clear();
        cache.entries.insert(*text, *instant);
    }
    return instant;
}

namespace IsoDateCache {

qsizetype size()
{
    ParseCache& cache = parseCache();
    std::lock_guard lock(cache.mutex);
    return cache.entries.size();
}

void clear()
{
    ParseCache& cache = parseCache();
    std::lock_guard lock(cache.mutex);
    cache.entries.clear();
}

} // namespace IsoDateCache

namespace WallTime {

std::optional<QDateTime> toInstant(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const qint64 wallMs = daysOfDate(date) * msPerDay + time.msecsSinceStartOfDay();
    const auto instant = resolveWallMs(wallMs, zone);
    return instant ? std::optional(utcFromMs(*instant)) : std::nullopt;
}

QDate localDate(const QDateTime& instant, const QTimeZone& zone)
{
    if (!instant.isValid() || !zone.isValid())
        return {};
    return dateOfDays(floorDiv(localMs(zone, instant.toMSecsSinceEpoch()), msPerDay));
}

std::optional<QDateTime> nextWholeHour(const QDateTime& instant, const QTimeZone& zone)
{
    if (!instant.isValid() || !zone.isValid())
        return std::nullopt;
    qint64 from = instant.toMSecsSinceEpoch();
    // Each round either finds the hour or steps onto the next clock change; a handful suffices.
    for (int round = 0; round < 8; ++round) {
        const ZoneSpan span = spanAt(zone, from);
        const qint64 wall = from + span.offset * msPerSecond;
        const qint64 candidate = (floorDiv(wall, msPerHour) + 1) * msPerHour - span.offset * msPerSecond;
        if (candidate < span.to)
            return utcFromMs(candidate);
        // The clocks change before that hour: the change itself may land on a whole hour.
        from = span.to;
        if (floorDiv(localMs(zone, from), msPerHour) * msPerHour == localMs(zone, from))
            return utcFromMs(from);
    }
    return std::nullopt;
}

std::optional<QDate> parseDayDate(QStringView text)
{
    std::array<qint64, 3> parts{};
    int count = 0;
    for (const QStringView piece : text.tokenize(u'-', Qt::SkipEmptyParts)) {
        const auto value = readInteger(piece);
        if (!value)
            continue;
        if (count == 3)
            return std::nullopt;
        parts[count++] = *value;
    }
    if (count != 3)
        return std::nullopt;
    // Far beyond any real deadline; the limits keep the arithmetic below from overflowing.
    constexpr qint64 yearLimit = 1'000'000;
    constexpr qint64 monthLimit = 12 * yearLimit;
    constexpr qint64 dayLimit = 366 * yearLimit;
    const auto [year, month, day] = parts;
    if (year < -yearLimit || year > yearLimit || month < -monthLimit || month > monthLimit || day < -dayLimit
        || day > dayLimit)
        return std::nullopt;
    // Month 13 is January of the next year, day 0 the last day of the month before.
    const qint64 monthIndex = month - 1;
    const qint64 normalizedYear = year + floorDiv(monthIndex, 12);
    const qint64 normalizedMonth = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    const qint64 days = daysFromCivil(normalizedYear, normalizedMonth, 1) + day - 1;
    return dateOfDays(days);
}

} // namespace WallTime

std::optional<QDateTime> parseDay(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const auto date = WallTime::parseDayDate(*text);
    if (!date)
        return std::nullopt;
    return WallTime::toInstant(*date, QTime(12, 0), Environment::timeZone());
}

QString dayKey(const QDateTime& instant)
{
    if (!instant.isValid())
        return u"0000-00-00"_s;
    const QTimeZone zone = Environment::timeZone();
    const Civil civil = civilFromDays(floorDiv(localMs(zone, instant.toMSecsSinceEpoch()), msPerDay));
    return QString::asprintf("%04lld-%02d-%02d", static_cast<long long>(civil.year), civil.month, civil.day);
}

QString relativeDayLabel(const QDateTime& instant, bool shortForm)
{
    if (!instant.isValid())
        return {};
    const QTimeZone zone = Environment::timeZone();
    const QDate today = WallTime::localDate(Environment::now(), zone);
    const QDate day = WallTime::localDate(instant, zone);
    const qint64 ahead = today.daysTo(day);
    if (ahead == 0)
        return QCoreApplication::translate("RelativeDay", "Today");
    if (ahead == 1)
        return QCoreApplication::translate("RelativeDay", "Tomorrow");
    if (ahead == -1)
        return QCoreApplication::translate("RelativeDay", "Yesterday");
    const QLocale locale = Environment::locale();
    if (ahead >= 0 && ahead <= 6)
        return locale.dayName(day.dayOfWeek(), shortForm ? QLocale::ShortFormat : QLocale::LongFormat);
    return locale.toString(day, dayMonthFormat(locale));
}

QDateTime nextReminderSlot()
{
    const QDateTime now = Environment::now();
    const QTimeZone zone = Environment::timeZone();
    const QDate today = WallTime::localDate(now, zone);
    const QDateTime nine = WallTime::toInstant(today, QTime(9, 0), zone).value_or(now);
    if (now < nine)
        return nine;
    const QDateTime nextHour = WallTime::nextWholeHour(now, zone).value_or(now);
    if (WallTime::localDate(nextHour, zone) == today)
        return nextHour;
    return now.addSecs(1800);
}
