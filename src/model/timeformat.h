#pragma once

#include <QList>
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

/// One piece of a date or time format: a field (a run of one letter) or the literal text between
/// fields.
struct FormatPiece
{
    bool field = false;
    QChar letter;
    QString text;
};

/// `format` as its fields and literal text; quoted parts keep their quotes so that the pieces join
/// back into a working format.
QList<FormatPiece> splitFormat(const QString& format);

} // namespace TimeFormat
