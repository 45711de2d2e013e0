#pragma once

#include <QString>

class QLocale;
class QTime;

/// Times as the views write them: the locale's short form, never with seconds. The short form of
/// some locales (C, and the POSIX default of a bare session) still carries them ("09:00:00").
namespace TimeFormat {

/// Hours and minutes ("h:mm AP", "HH:mm", "HH 'h' mm").
QString hourMinute(const QLocale& locale);
/// The hour alone, with the day period where the locale writes one ("h AP", "HH", "HH 'h'").
QString hourOnly(const QLocale& locale);
/// `time` in the `hourMinute` form of `locale`.
QString shortTime(const QTime& time, const QLocale& locale);

} // namespace TimeFormat
