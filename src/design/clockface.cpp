/*
 * Reads the locale's short time format once, at construction, and builds the hour, minute and
 * period titles from it. The index methods then convert between hours of 0 to 23 and picker rows,
 * relying on the row order the constructor laid down: on a 12-hour face, row 0 is the one titled
 * 12.
 */
#include "clockface.h"

#include "model/environment.h"

using namespace Qt::StringLiterals;

namespace {
struct Pattern
{
    bool twelveHour = false;
    bool periodFirst = false;
    bool paddedHour = false;
};

// Reads the letters of a time format outside its quoted literals.
Pattern readPattern(const QString& format)
{
    Pattern pattern;
    bool quoted = false;
    bool sawHour = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A doubled quote flips the state twice and so leaves it as it was.
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'a' || c == u'A') {
            // Only the first period letter decides: "AP h:mm" puts the period first, "h:mm AP"
            // does not.
            if (!pattern.twelveHour)
                pattern.periodFirst = !sawHour;
            pattern.twelveHour = true;
        } else if (c == u'h' || c == u'H') {
            // Only the first hour letter is tested; the second one of "HH:mm" is followed by a
            // colon and would undo the padding.
            if (!sawHour)
                pattern.paddedHour = i + 1 < format.size() && format.at(i + 1) == c;
            sawHour = true;
        }
    }
    return pattern;
}

QString twoDigits(const QLocale& locale, int value)
{
    // Pads with the locale's own zero, so that both digits come from the same script.
    return locale.toString(value).rightJustified(2, locale.zeroDigit().at(0));
}
} // namespace

ClockFace::ClockFace(QObject* parent)
    : ClockFace(Environment::locale(), parent)
{ }

ClockFace::ClockFace(const QLocale& locale, QObject* parent)
    : QObject(parent)
{
    const Pattern pattern = readPattern(locale.timeFormat(QLocale::ShortFormat));
    m_twelveHour = pattern.twelveHour;
    m_periodFirst = pattern.periodFirst;
    if (m_twelveHour) {
        for (int row = 0; row < 12; ++row) {
            const int shown = row == 0 ? 12 : row;
            m_hourTitles.append(pattern.paddedHour ? twoDigits(locale, shown) : locale.toString(shown));
        }
        m_periodTitles = {locale.amText(), locale.pmText()};
    } else {
        for (int hour = 0; hour < 24; ++hour)
            m_hourTitles.append(pattern.paddedHour ? twoDigits(locale, hour) : locale.toString(hour));
    }
    for (int minute = 0; minute < 60; ++minute)
        m_minuteTitles.append(twoDigits(locale, minute));
}

int ClockFace::hourIndex(int hour) const
{
    // On a 12-hour face, 15 gives row 3, and both 0 and 12 give row 0; periodIndex() tells them
    // apart.
    hour = qBound(0, hour, 23);
    return m_twelveHour ? hour % 12 : hour;
}

int ClockFace::periodIndex(int hour) const
{
    return m_twelveHour && qBound(0, hour, 23) >= 12 ? 1 : 0;
}

int ClockFace::hourOf(int hourIndex, int periodIndex) const
{
    if (!m_twelveHour)
        return qBound(0, hourIndex, 23);
    // Row 3 with period 1 gives 15; row 0 gives 0 with period 0 and 12 with period 1. Rows out of
    // range are clamped first.
    return qBound(0, hourIndex, 11) + (periodIndex == 1 ? 12 : 0);
}
