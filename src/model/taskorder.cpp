#include "taskorder.h"

#include "environment.h"
#include "isodates.h"
#include "taskitem.h"

#include <limits>

namespace {

struct SortFacts
{
    bool late = false;
    qint64 keyMs = std::numeric_limits<qint64>::max(); // no date: after every real one
};

// What the order needs of one task, read once per comparison. Lateness here matches
// TaskItem::isLate(at), without reading the deadline twice.
SortFacts sortFacts(const TaskItem& task, const QDateTime& now, const QDate& today, const QTimeZone& zone)
{
    SortFacts facts;
    if (task.dueDate) {
        if (const auto due = WallTime::parseDayDate(*task.dueDate)) {
            facts.late = *due < today;
            if (const auto noon = WallTime::toInstant(*due, QTime(12, 0), zone))
                facts.keyMs = noon->toMSecsSinceEpoch();
        }
    }
    if (const auto reminder = parseISODate(task.remindAt)) {
        facts.late = facts.late || *reminder < now;
        facts.keyMs = std::min(facts.keyMs, reminder->toMSecsSinceEpoch());
    }
    return facts;
}

// Orders UTF-16 units as their code points: units of a surrogate pair sort above the rest of the
// basic plane.
char32_t codePointRank(char16_t unit)
{
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

} // namespace

bool codePointLess(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y);
    }
    return a.size() < b.size();
}

bool taskOrder(const TaskItem& a, const TaskItem& b)
{
    const QDateTime now = Environment::now();
    const QTimeZone zone = Environment::timeZone();
    const QDate today = WallTime::localDate(now, zone);
    const SortFacts first = sortFacts(a, now, today, zone);
    const SortFacts second = sortFacts(b, now, today, zone);
    if (first.late != second.late)
        return first.late;
    if (a.important != b.important)
        return a.important;
    if (first.keyMs != second.keyMs)
        return first.keyMs < second.keyMs;
    return b.createdAt < a.createdAt;
}
