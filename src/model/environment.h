#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <optional>

/// The current time, the user's time zone and the user's locale, read afresh at every call.
/// Tests pin each of them; the app never sets them. Safe to read from any thread.
namespace Environment {

/// The current instant (UTC).
QDateTime now();
/// The user's current time zone.
QTimeZone timeZone();
/// The user's current locale (formats weekdays, months and times).
QLocale locale();
/// The instant expressed in the user's time zone.
QDateTime toLocal(const QDateTime& instant);

void setNowOverride(std::optional<QDateTime> now);
void setTimeZoneOverride(std::optional<QTimeZone> zone);
void setLocaleOverride(std::optional<QLocale> locale);

/// Pins the environment for the lifetime of the guard, then restores what was there.
class Pin
{
public:
    Pin(const QDateTime& now, const QTimeZone& zone,
        const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates));
    ~Pin();
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    void setNow(const QDateTime& now);

private:
    std::optional<QDateTime> m_previousNow;
    std::optional<QTimeZone> m_previousZone;
    std::optional<QLocale> m_previousLocale;
};

} // namespace Environment
