#include "environment.h"

#include <mutex>

namespace {
struct Overrides
{
    std::mutex mutex;
    std::optional<QDateTime> now;
    std::optional<QTimeZone> zone;
    std::optional<QLocale> locale;
};

Overrides& overrides()
{
    static Overrides instance;
    return instance;
}
} // namespace

namespace Environment {

QDateTime now()
{
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    return o.now ? *o.now : QDateTime::currentDateTimeUtc();
}

QTimeZone timeZone()
{
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    return o.zone ? *o.zone : QTimeZone::systemTimeZone();
}

QLocale locale()
{
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    return o.locale ? *o.locale : QLocale();
}

QDateTime toLocal(const QDateTime& instant)
{
    return instant.toTimeZone(timeZone());
}

void setNowOverride(std::optional<QDateTime> now)
{
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.now = now ? std::optional(now->toUTC()) : std::nullopt;
}

void setTimeZoneOverride(std::optional<QTimeZone> zone)
{
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.zone = std::move(zone);
}

void setLocaleOverride(std::optional<QLocale> locale)
{
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.locale = std::move(locale);
}

Pin::Pin(const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    {
        auto& o = overrides();
        std::lock_guard lock(o.mutex);
        m_previousNow = o.now;
        m_previousZone = o.zone;
        m_previousLocale = o.locale;
    }
    setNowOverride(now);
    setTimeZoneOverride(zone);
    setLocaleOverride(locale);
}

Pin::~Pin()
{
    // Restores an outer pin rather than unpinning everything, so pins nest.
    setNowOverride(m_previousNow);
    setTimeZoneOverride(m_previousZone);
    setLocaleOverride(m_previousLocale);
}

void Pin::setNow(const QDateTime& now)
{
    setNowOverride(now);
}

} // namespace Environment
