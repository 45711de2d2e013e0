#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QTimeZone>
#include <optional>

/// Reads an ISO-8601 internet date-time ("2024-03-05T09:00:00.000Z", with or without a fraction
/// of a second, with "Z" or an offset such as "+01:00") into a UTC instant. Absent for absent or
/// unreadable text. Successful reads are cached; callable from any thread.
std::optional<QDateTime> parseISODate(const std::optional<QString>& text);

/// Reads only text that carries a fraction of a second; absent otherwise.
std::optional<QDateTime> readISOFractional(QStringView text);
/// Reads only text without a fraction of a second; absent otherwise.
std::optional<QDateTime> readISOPlain(QStringView text);

/// The instant in UTC with "Z" and three fractional digits: the form of every timestamp this
/// system writes. Empty for an invalid instant.
QString formatISOFractional(const QDateTime& instant);
/// The instant in UTC with "Z" and no fraction. Empty for an invalid instant.
QString formatISOPlain(const QDateTime& instant);

/// A deadline day ("2024-03-05") to noon of that day in the user's time zone. Absent unless the
/// text splits at "-" into exactly three integers; out-of-range months and days roll over.
std::optional<QDateTime> parseDay(const std::optional<QString>& text);

/// The "yyyy-MM-dd" day that holds the instant in the user's time zone.
QString dayKey(const QDateTime& instant);

/// "Today", "Tomorrow", "Yesterday", a weekday name for the next days (abbreviated when
/// `shortForm`), otherwise the day and abbreviated month in the user's locale.
QString relativeDayLabel(const QDateTime& instant, bool shortForm);

/// The locale's day-and-month date format without year or weekday ("MMM d", "d MMM", "M月d日"),
/// built from its long date format so that the order and joining text follow the locale.
QString dayMonthFormat(const QLocale& locale);

/// The default reminder time: 09:00 today while it is earlier, else the next whole hour when it
/// is still today, else 30 minutes from now.
QDateTime nextReminderSlot();

/// The cache behind parseISODate, exposed for tests and measurements.
namespace IsoDateCache {
qsizetype size();
void clear();
} // namespace IsoDateCache

/// Wall-clock arithmetic in a time zone, shared by the date helpers.
namespace WallTime {

/// The instant at which the zone's clocks show `date` `time`. A wall time skipped by a clock
/// change resolves to the first instant after the gap; one that occurs twice, to the first.
/// Absent when the zone cannot express it.
std::optional<QDateTime> toInstant(const QDate& date, const QTime& time, const QTimeZone& zone);

/// The calendar day that holds `instant` in `zone`.
QDate localDate(const QDateTime& instant, const QTimeZone& zone);

/// The first instant strictly after `instant` at which the zone's clocks show a whole hour.
std::optional<QDateTime> nextWholeHour(const QDateTime& instant, const QTimeZone& zone);

/// The civil day of a deadline text as parseDay reads it, before any time zone is applied.
std::optional<QDate> parseDayDate(QStringView text);

} // namespace WallTime
