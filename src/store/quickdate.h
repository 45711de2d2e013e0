#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

/// A named date of the reminder and deadline menus ("Tonight (7 PM)", "This Friday", …), turned
/// into an instant from the current time in the user's time zone.
class QuickDate
{
    Q_GADGET
    Q_PROPERTY(Case value READ value)
    Q_PROPERTY(QString label READ label)

public:
    enum class Case
    {
        LaterToday,
        Tonight,
        TomorrowMorning,
        NextWeek,
        Today,
        Tomorrow,
        EndOfWeek,
        NextMonday
    };
    Q_ENUM(Case)

    QuickDate() = default;
    QuickDate(Case value)
        : m_value(value)
    { }

    /// The reminder menu in order: in 3 hours, tonight, tomorrow morning, next Monday morning.
    static QList<QuickDate> reminderPresets();
    /// The deadline menu in order: today, tomorrow, this Friday, next Monday (each at noon).
    static QList<QuickDate> deadlinePresets();

    Case value() const { return m_value; }
    /// The localised button title.
    QString label() const;
    /// The instant this preset names now.
    QDateTime date() const;
    /// The instant this preset names at `now` in `zone`.
    QDateTime date(const QDateTime& now, const QTimeZone& zone) const;

    friend bool operator==(const QuickDate&, const QuickDate&) = default;

private:
    Case m_value = Case::LaterToday;
};

size_t qHash(const QuickDate& date, size_t seed = 0);

namespace QuickDates {

/// `hour`:00:00 on the day of `instant` in `zone`; a skipped wall time gives the next existing
/// one, a repeated one the first. `instant` itself when the zone cannot form it.
QDateTime atHour(const QDateTime& instant, int hour, const QTimeZone& zone);

/// Midnight starting the first day with `weekday` (1 = Sunday … 7 = Saturday) strictly after
/// `start`: on a Monday, the next Monday is a week away. `start` for a weekday out of range.
QDateTime nextWeekday(int weekday, const QTimeZone& zone, const QDateTime& start);

/// The weekday of `instant` in `zone`, 1 = Sunday … 7 = Saturday.
int weekday(const QDateTime& instant, const QTimeZone& zone);

} // namespace QuickDates
