/*
 * Turns the gap between a reference and a moment into one short English or French phrase. The
 * longer format() brings both instants into one zone, then takes off whole years, months, weeks
 * and days in that order, each measured from where the previous unit stopped, and leaves the rest
 * as seconds. wholeSteps() does these calendar counts and told() words the first one that is not
 * zero. The sign is taken once at the start and decides both the search direction and the choice
 * between past and future wording.
 */
#include "relativetime.h"

#include "environment.h"

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// told() uses the value as a row index into both word tables, so a unit added or moved here needs
// the same change in each table.
enum class Unit
{
    Year,
    Month,
    Week,
    Day,
    Hour,
    Minute,
    Second
};

struct UnitWords
{
    const char16_t* past; ///< "%1 days ago"
    const char16_t* future; ///< "in %1 days"
    const char16_t* pastOne;
    const char16_t* futureOne;
    const char16_t* last; ///< the named previous unit, or null
    const char16_t* next;
};

// In unit order. The count is the locale's number.
constexpr std::array<UnitWords, 7> english{{
    {u"%1 years ago", u"in %1 years", u"%1 year ago", u"in %1 year", u"last year", u"next year"},
    {u"%1 months ago", u"in %1 months", u"%1 month ago", u"in %1 month", u"last month", u"next month"},
    {u"%1 weeks ago", u"in %1 weeks", u"%1 week ago", u"in %1 week", u"last week", u"next week"},
    {u"%1 days ago", u"in %1 days", u"%1 day ago", u"in %1 day", u"yesterday", u"tomorrow"},
    {u"%1 hours ago", u"in %1 hours", u"%1 hour ago", u"in %1 hour", nullptr, nullptr},
    {u"%1 minutes ago", u"in %1 minutes", u"%1 minute ago", u"in %1 minute", nullptr, nullptr},
    {u"%1 seconds ago", u"in %1 seconds", u"%1 second ago", u"in %1 second", nullptr, nullptr},
}};

constexpr std::array<UnitWords, 7> french{{
    {u"il y a %1 ans", u"dans %1 ans", u"il y a %1 an", u"dans %1 an", u"l’année dernière", u"l’année prochaine"},
    {u"il y a %1 mois", u"dans %1 mois", u"il y a %1 mois", u"dans %1 mois", u"le mois dernier", u"le mois prochain"},
    {u"il y a %1 semaines", u"dans %1 semaines", u"il y a %1 semaine", u"dans %1 semaine", u"la semaine dernière",
        u"la semaine prochaine"},
    {u"il y a %1 jours", u"dans %1 jours", u"il y a %1 jour", u"dans %1 jour", u"hier", u"demain"},
    {u"il y a %1 heures", u"dans %1 heures", u"il y a %1 heure", u"dans %1 heure", nullptr, nullptr},
    {u"il y a %1 minutes", u"dans %1 minutes", u"il y a %1 minute", u"dans %1 minute", nullptr, nullptr},
    {u"il y a %1 secondes", u"dans %1 secondes", u"il y a %1 seconde", u"dans %1 seconde", nullptr, nullptr},
}};

// The largest n >= 0 such that step(from, n) does not pass `to` (in the direction of `sign`),
// starting the search just above an estimate that is never too small by more than one.
qint64 wholeSteps(const QDateTime& from, const QDateTime& to, int sign, qint64 estimate,
    const std::function<QDateTime(const QDateTime&, qint64)>& step)
{
    const auto within = [&](const QDateTime& at) { return sign > 0 ? at <= to : at >= to; };
    qint64 n = estimate + 1;
    // Counting down makes the first n that fits the largest one. From 10 March 2024 to 1 February
    // 2025 the year estimate is 1, so n = 2 and n = 1 both overshoot and the result is 0. Each try
    // steps from the same start, so 31 January plus two months is 31 March, not a day shortened by
    // February.
    while (n > 0 && !within(step(from, sign * n)))
        --n;
    return n;
}

QString told(Unit unit, qint64 signedCount, const QLocale& locale)
{
    const bool isFrench = locale.language() == QLocale::French;
    const UnitWords& words = (isFrench ? french : english)[size_t(unit)];
    // One unit away takes its name where the row has one. Hours, minutes and seconds hold null and
    // go on to the counted form: -1 day is "yesterday", -1 hour is "1 hour ago".
    if (signedCount == -1 && words.last)
        return QString::fromUtf16(words.last);
    if (signedCount == 1 && words.next)
        return QString::fromUtf16(words.next);
    // UnitWords has no column for a distance of two, so these two French names are handled before
    // the counted forms.
    if (isFrench && unit == Unit::Day && (signedCount == -2 || signedCount == 2))
        return signedCount < 0 ? u"avant-hier"_s : u"après-demain"_s;
    const qint64 count = qAbs(signedCount);
    // French uses the singular for 0 and 1, English for 1 only.
    const bool one = isFrench ? count <= 1 : count == 1;
    const char16_t* form
        = signedCount < 0 ? (one ? words.pastOne : words.past) : (one ? words.futureOne : words.future);
    return QString::fromUtf16(form).arg(locale.toString(count));
}

} // namespace

QString RelativeTime::format(
    const QDateTime& moment, const QDateTime& reference, const QTimeZone& zone, const QLocale& locale)
{
    const QDateTime from = reference.toTimeZone(zone);
    const QDateTime to = moment.toTimeZone(zone);
    const int sign = to >= from ? 1 : -1;

    const qint64 years = wholeSteps(from, to, sign, qAbs(to.date().year() - from.date().year()),
        [](const QDateTime& at, qint64 n) { return at.addYears(int(n)); });
    const QDateTime afterYears = from.addYears(int(sign * years));
    // Signed distance in calendar months from the point the years reached. From 10 March 2024 to 1
    // February 2025 it is 12 + 2 - 3 = 11, and the search settles on 10, since 10 February would
    // pass the target.
    const qint64 monthSpan
        = (to.date().year() - afterYears.date().year()) * 12 + to.date().month() - afterYears.date().month();
    const qint64 months = wholeSteps(
        afterYears, to, sign, qAbs(monthSpan), [](const QDateTime& at, qint64 n) { return at.addMonths(int(n)); });
    const QDateTime afterMonths = afterYears.addMonths(int(sign * months));
    const qint64 daySpan = qAbs(afterMonths.date().daysTo(to.date()));
    const qint64 weeks = wholeSteps(
        afterMonths, to, sign, daySpan / 7, [](const QDateTime& at, qint64 n) { return at.addDays(7 * n); });
    const QDateTime afterWeeks = afterMonths.addDays(7 * sign * weeks);
    // A day counts only once its full clock time has passed: 23:00 yesterday seen from 09:00 today
    // gives 0 days and is told as "10 hours ago", not "yesterday".
    const qint64 days = wholeSteps(afterWeeks, to, sign, qAbs(afterWeeks.date().daysTo(to.date())),
        [](const QDateTime& at, qint64 n) { return at.addDays(n); });
    const qint64 seconds = qAbs(afterWeeks.addDays(sign * days).secsTo(to));

    const std::array<std::pair<Unit, qint64>, 7> counts{
        {{Unit::Year, years}, {Unit::Month, months}, {Unit::Week, weeks}, {Unit::Day, days},
            {Unit::Hour, seconds / 3600}, {Unit::Minute, seconds / 60 % 60}, {Unit::Second, seconds % 60}}};
    // Smaller units are dropped, not rounded, so one year and eleven months ahead is "next year".
    // A gap below one second leaves every count at zero and falls through to the word for now.
    for (const auto& [unit, count] : counts) {
        if (count != 0)
            return told(unit, sign * count, locale);
    }
    return locale.language() == QLocale::French ? u"maintenant"_s : u"now"_s;
}

QString RelativeTime::format(const QDateTime& moment)
{
    return format(moment, Environment::now(), Environment::timeZone(), Environment::locale());
}
