#include "zoneoffsets.h"

#include <QHash>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr qint64 msPerDay = 86'400'000;
// QDate's Julian day of 1970-01-01.
constexpr qint64 julianDayOfEpoch = 2440588;

// The offsets of one zone over one year (UTC): the offset at its start, then each change.
struct YearOffsets
{
    int startOffset = 0;
    std::vector<std::pair<qint64, int>> changes;

    int at(qint64 utcMs) const
    {
        int offset = startOffset;
        for (const auto& [from, changed] : changes) {
            if (from > utcMs)
                break;
            offset = changed;
        }
        return offset;
    }
};

YearOffsets yearOffsets(const QTimeZone& zone, int year)
{
    const QDateTime start(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime end(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);
    YearOffsets offsets;
    offsets.startOffset = zone.offsetFromUtc(start);
    if (zone.hasTransitions()) {
        for (const QTimeZone::OffsetData& change : zone.transitions(start, end.addMSecs(-1))) {
            if (change.atUtc > start)
                offsets.changes.emplace_back(change.atUtc.toMSecsSinceEpoch(), change.offsetFromUtc);
        }
    }
    return offsets;
}

struct Table
{
    // Far more than the few zones and years a session looks at; emptied whole when reached.
    static constexpr qsizetype limit = 4096;
    std::mutex mutex;
    QHash<QByteArray, QHash<int, YearOffsets>> zones;
    qsizetype size = 0;
};

Table& table()
{
    static Table instance;
    return instance;
}

} // namespace

namespace ZoneOffsets {

int offsetAt(const QTimeZone& zone, qint64 utcMs)
{
    const qint64 days = utcMs >= 0 ? utcMs / msPerDay : -((-utcMs - 1) / msPerDay) - 1;
    const QDate date = QDate::fromJulianDay(days + julianDayOfEpoch);
    if (!zone.isValid() || !date.isValid())
        return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC));
    const int year = date.year();
    const QByteArray id = zone.id();
    Table& cache = table();
    {
        std::lock_guard lock(cache.mutex);
        const auto zoneYears = cache.zones.constFind(id);
        if (zoneYears != cache.zones.cend()) {
            const auto found = zoneYears->constFind(year);
            if (found != zoneYears->cend())
                return found->at(utcMs);
        }
    }
    // Worked out outside the lock; two threads that miss together both store the same offsets.
    const YearOffsets offsets = yearOffsets(zone, year);
    std::lock_guard lock(cache.mutex);
    if (cache.size >= Table::limit) {
        cache.zones.clear();
        cache.size = 0;
    }
    cache.zones[id].insert(year, offsets);
    ++cache.size;
    return offsets.at(utcMs);
}

} // namespace ZoneOffsets
