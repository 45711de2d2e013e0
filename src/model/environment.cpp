#include "environment.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <mutex>

using namespace Qt::StringLiterals;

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

// The system's zone, resolved once and kept: resolving it reads the TZ variable and the
// /etc/localtime link and builds the zone, which costs far more than the date arithmetic of the
// callers (the lists ask once per task). A change of TZ is seen at the next call; a change of the
// link (the desktop's time-zone setting) within a minute, the step of the lists' clock: looking
// at the link more often made every poll of an idle app read it.
class SystemZone
{
public:
    QTimeZone zone()
    {
        std::lock_guard lock(m_mutex);
        const QByteArray tz = qgetenv("TZ");
        const bool tzChanged = !m_resolved || tz != m_tz || tz.isNull() != m_tz.isNull();
        if (tzChanged || !m_checked.isValid() || m_checked.hasExpired(recheckMs)) {
            const QString link = QFileInfo(u"/etc/localtime"_s).symLinkTarget();
            m_checked.start();
            if (tzChanged || link != m_link) {
                m_tz = tz;
                m_link = link;
                m_zone = QTimeZone::systemTimeZone();
                m_resolved = true;
            }
        }
        return m_zone;
    }

private:
    static constexpr qint64 recheckMs = 60 * 1000;
    std::mutex m_mutex;
    bool m_resolved = false;
    QByteArray m_tz;
    QString m_link;
    QElapsedTimer m_checked;
    QTimeZone m_zone;
};

SystemZone& systemZone()
{
    static SystemZone instance;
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
    {
        auto& o = overrides();
        std::lock_guard lock(o.mutex);
        if (o.zone)
            return *o.zone;
    }
    return systemZone().zone();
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
