#include "calendartime.h"

#include "environment.h"
#include "isodates.h"

#include <QTimeZone>

namespace {

std::optional<int> digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

std::optional<QDateTime> parseLocalDateTime(const QString& text)
{
    // Fixed positions: "yyyy-MM-ddTHH:mm:ss" is 19 characters.
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    // The wall time written as if it were UTC. The offsets a day either side are those in force
    // before and after any clock change of that day, so each gives one candidate instant.
    const QDateTime wall(date, time, Qt::UTC);
    const QTimeZone zone = Environment::timeZone();
    const int offsetBefore = zone.offsetFromUtc(wall.addDays(-1));
    const int offsetAfter = zone.offsetFromUtc(wall.addDays(1));
    const QDateTime earlier = wall.addSecs(-qMax(offsetBefore, offsetAfter));
    const QDateTime later = wall.addSecs(-qMin(offsetBefore, offsetAfter));
    const auto shows = [&](const QDateTime& instant) { return instant.addSecs(zone.offsetFromUtc(instant)) == wall; };
    if (shows(later))
        return later;
    if (shows(earlier))
        return earlier;
    // Skipped by a clock change: read with the offset from before it, which lands as far past the
    // change as the wall time lies past its start.
    return wall.addSecs(-offsetBefore);
}

std::optional<QDateTime> parseCalendarTime(const QString& text)
{
    if (auto instant = parseISODate(text))
        return instant;
    return parseLocalDateTime(text);
}
