/*
 * Turns a parse result and its capture context into display chips. Each recognised part yields a
 * chip unless the context ignores it, and the context itself can add the Today and area chips.
 * Dates are moved into the given zone first, then written in a short form whose punctuation comes
 * from the locale's long date format.
 */
#include "capturechips.h"

#include "model/isodates.h"
#include "model/timeformat.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// What the locale writes between a full weekday and the rest of a long date (", " in English,
// " " in French); a space when its long date does not start with the weekday.
QString weekdaySeparator(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::LongFormat);
    if (!format.startsWith(u"dddd"))
        return u" "_s;
    QString separator;
    // Starts after the four letters of "dddd" and collects up to the next date field or quoted
    // text: "dddd, MMMM d" gives ", " and "dddd d MMMM" gives " ".
    for (qsizetype i = 4; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'd' || c == u'M' || c == u'y' || c == u'\'')
            break;
        separator += c;
    }
    // Nothing collected means a field or quote follows directly, or the format ends there; a space
    // keeps the parts separate.
    return separator.isEmpty() ? u" "_s : separator;
}

QString weekdayDayMonth(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, u"ddd"_s + weekdaySeparator(locale) + dayMonthFormat(locale));
}

QString translated(const char* text)
{
    return QCoreApplication::translate("CaptureChips", text);
}

} // namespace

namespace CaptureChips {

QString reminderText(const QDateTime& instant, const QLocale& locale, const QTimeZone& zone)
{
    // The zone can change the day: 23:30 UTC on March 14 is already March 15 at UTC+1, so the date
    // is read only after the conversion.
    const QDateTime local = instant.toTimeZone(zone);
    return weekdayDayMonth(local.date(), locale) + u", "_s + TimeFormat::shortTime(local.time(), locale);
}

QString deadlineText(const QDateTime& instant, const QLocale& locale, const QTimeZone& zone)
{
    return weekdayDayMonth(instant.toTimeZone(zone).date(), locale);
}

// Appends in a fixed order and at most one chip per kind; CaptureChipModel::setChips needs both to
// match rows by kind.
QList<CaptureChip> chips(
    const CaptureParser::Result& parsed, const Context& context, const QLocale& locale, const QTimeZone& zone)
{
    using Kind = CaptureChip::Kind;
    QList<CaptureChip> list;
    // Tested apart from remindAt because the branch below must tell a dropped reminder from one
    // that was never found.
    const bool keptReminder = parsed.remindAt && !context.ignoreReminder;
    if (keptReminder) {
        list.append({Kind::Reminder, u"bell.fill"_s, reminderText(*parsed.remindAt, locale, zone), u"accent"_s, true});
    } else if (context.today && !parsed.remindAt) {
        // A removed reminder shows neither chip: the capture still gets a default time.
        list.append({Kind::Today, u"sun.max.fill"_s, translated("Today"), u"flag"_s, false});
    }
    if (parsed.dueDate && !context.ignoreDeadline)
        list.append({Kind::Deadline, u"calendar"_s, deadlineText(*parsed.dueDate, locale, zone), u"soon"_s, true});
    if (parsed.repeatRule && !context.ignoreRepeat)
        list.append({Kind::Repeat, u"repeat"_s, parsed.repeatRule->summary(), u"inkSecondary"_s, true});
    // An unset area equals neither value, so it adds no chip.
    if (context.area == Area::Perso)
        list.append({Kind::Area, u"house"_s, translated("Personal"), u"personal"_s, false});
    else if (context.area == Area::Work)
        list.append({Kind::Area, u"briefcase"_s, translated("Work"), u"work"_s, false});
    return list;
}

} // namespace CaptureChips
