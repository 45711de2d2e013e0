#pragma once

#include <QTimeZone>

/// A time zone's offset from UTC, read from a process-wide table filled one zone and one year at a
/// time. Qt works out each offset afresh, and for the years past the zone database's last explicit
/// change (2037 and later) it reads the zone's rule text again at every call.
namespace ZoneOffsets {

/// The zone's offset from UTC at the instant, in seconds. Callable from any thread.
int offsetAt(const QTimeZone& zone, qint64 utcMs);

} // namespace ZoneOffsets
