/*
 * Derives time formats from a locale's short one. The format is split into fields and literal
 * text, the unwanted fields are dropped with their separators, and the rest is joined again.
 */
#include "timeformat.h"

#include <QList>
#include <QLocale>
#include <QStringView>
#include <QTime>

namespace {

// The short time format without the fields of `letters`, each with the plain separator before it.
QString shortFormatWithout(const QLocale& locale, QStringView letters)
{
    QList<TimeFormat::FormatPiece> parts = TimeFormat::splitFormat(locale.timeFormat(QLocale::ShortFormat));
    // Runs backwards, so a removal does not shift the pieces still to be visited.
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        if (!parts[i].field || !letters.contains(parts[i].letter))
            continue;
        // Quoted words before the field ("HH 'h' mm") stay.
        const bool plainSeparator = i > 0 && !parts[i - 1].field && !parts[i - 1].text.contains(u'\'');
        // "HH:mm:ss" splits into HH, ":", mm, ":" and ss. Dropping ss starts at the ":" before it
        // and leaves "HH:mm".
        const qsizetype begin = plainSeparator ? i - 1 : i;
        parts.remove(begin, i + 1 - begin);
        i = begin;
    }
    QString format;
    for (const TimeFormat::FormatPiece& part : std::as_const(parts))
        format += part.text;
    // Removing a field at either end can leave a blank there.
    return format.trimmed();
}

} // namespace

namespace TimeFormat {

QList<FormatPiece> splitFormat(const QString& format)
{
    QList<FormatPiece> result;
    auto literal = [&]() -> QString& {
        // Neighbouring literal text is gathered in one piece, so a field has at most one literal
        // piece before it.
        if (result.isEmpty() || result.last().field)
            result.append(FormatPiece{});
        return result.last().text;
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            const qsizetype close = format.indexOf(u'\'', i + 1);
            // An unclosed quote takes the rest of the format.
            const qsizetype end = close < 0 ? format.size() : close + 1;
            literal() += format.mid(i, end - i);
            i = end;
        } else if (c.isLetter() && c.unicode() < 128) {
            qsizetype end = i;
            while (end < format.size() && format[end] == c)
                ++end;
            result.append(FormatPiece{true, c, format.mid(i, end - i)});
            i = end;
        } else {
            literal() += c;
            ++i;
        }
    }
    return result;
}

QString hourMinute(const QLocale& locale)
{
    return shortFormatWithout(locale, u"s");
}

QString hourOnly(const QLocale& locale)
{
    // A set of single letters, minutes and seconds, not one field: "h:mm AP" becomes "h AP".
    return shortFormatWithout(locale, u"ms");
}

QString shortTime(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, hourMinute(locale));
}

} // namespace TimeFormat
