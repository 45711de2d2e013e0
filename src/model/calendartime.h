#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

/// Reads a wall time of the exact form "yyyy-MM-ddTHH:mm:ss" (no zone, no fraction) in the user's
/// current time zone and gives the instant in UTC, or nothing when the whole text does not match.
/// A wall time that a clock change skips moves forward by the length of the skip; one that occurs
/// twice is the later of the two.
std::optional<QDateTime> parseLocalDateTime(const QString& text);

/// Reads the start or end of a calendar event or plan item: an ISO-8601 timestamp first, and when
/// that does not parse, a local wall time (`parseLocalDateTime`).
std::optional<QDateTime> parseCalendarTime(const QString& text);
