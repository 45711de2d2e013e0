#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

/// A moment told relative to another, in words: "yesterday", "3 hours ago", "in 2 weeks", "now"
/// (the named presentation, with units in full words). The calendar difference is taken in the
/// user's zone from the reference to the moment, and its largest non-zero unit (year, month,
/// week, day, hour, minute, second) is told; a neighbouring day, week, month or year goes by
/// its name ("last week", "tomorrow"). English, and French for a French locale.
namespace RelativeTime {

QString format(const QDateTime& moment, const QDateTime& reference, const QTimeZone& zone, const QLocale& locale);
/// Against the current time, in the user's zone and locale.
QString format(const QDateTime& moment);

} // namespace RelativeTime
