// The reading half of the import: the source's open tasks as import items, and their lists.

#include "import/core/remindersimport.h"
#include "import/core/vtodo.h"
#include "model/environment.h"
#include "model/isodates.h"

#include <QSet>
#include <QUrl>
#include <algorithm>
#include <libical/ical.h>

using namespace Qt::StringLiterals;

namespace RemindersImport {

namespace {

struct Day
{
    int weekday = 0;
    /// 0 for every week of the period; 2 for the second, −1 for the last.
    int week = 0;
};

QList<qint64> values(const short* array, int size)
{
    QList<qint64> result;
    for (int i = 0; i < size && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        result.append(array[i]);
    return result;
}

std::optional<RepeatRule::Freq> frequency(icalrecurrencetype_frequency freq)
{
    switch (freq) {
    case ICAL_DAILY_RECURRENCE:
        return RepeatRule::Freq::Daily;
    case ICAL_WEEKLY_RECURRENCE:
        return RepeatRule::Freq::Weekly;
    case ICAL_MONTHLY_RECURRENCE:
        return RepeatRule::Freq::Monthly;
    case ICAL_YEARLY_RECURRENCE:
        return RepeatRule::Freq::Yearly;
    default:
        return std::nullopt;
    }
}

// The days a set position counts, when one kind of `RepeatRule` names exactly that set.
std::optional<RepeatRule::SetPos::Kind> kindOf(const QList<Day>& days)
{
    QSet<int> set;
    for (const Day& day : days)
        set.insert(day.weekday);
    if (set.size() == 1)
        return RepeatRule::SetPos::Kind::weekday(*set.cbegin());
    if (set == QSet<int>{2, 3, 4, 5, 6})
        return RepeatRule::SetPos::Kind::weekdayAny();
    if (set == QSet<int>{1, 7})
        return RepeatRule::SetPos::Kind::weekend();
    if (set == QSet<int>{1, 2, 3, 4, 5, 6, 7})
        return RepeatRule::SetPos::Kind::day();
    return std::nullopt;
}

// The position of a monthly or yearly rule ("the last weekday", "the second Tuesday"), or none
// when `RepeatRule` cannot say it: a rule is dropped rather than moved to other days.
std::optional<RepeatRule::SetPos> setPosition(const QList<qint64>& setPositions, const QList<Day>& days)
{
    RepeatRule::SetPos pos;
    if (!setPositions.isEmpty()) {
        const bool numberedDay = std::any_of(days.cbegin(), days.cend(), [](const Day& day) { return day.week != 0; });
        const auto kind = kindOf(days);
        if (setPositions.size() != 1 || numberedDay || !kind)
            return std::nullopt;
        pos.ordinal = setPositions.first();
        pos.day = *kind;
    } else {
        // "2TU,4TU" is two days a month; one numbered day is all a position can hold.
        if (days.size() != 1)
            return std::nullopt;
        pos.ordinal = days.first().week;
        pos.day = RepeatRule::SetPos::Kind::weekday(days.first().weekday);
    }
    if (pos.ordinal != -1 && (pos.ordinal < 1 || pos.ordinal > 5))
        return std::nullopt;
    return pos;
}

std::optional<QString> untilDay(const icaltimetype& until)
{
    if (icaltime_is_null_time(until))
        return std::nullopt;
    const QDate date(until.year, until.month, until.day);
    if (until.is_date || !icaltime_is_utc(until))
        return date.toString(u"yyyy-MM-dd"_s);
    return dayKey(QDateTime(date, QTime(until.hour, until.minute, until.second), Qt::UTC));
}

std::optional<QDateTime> alertDate(const Vtodo& todo)
{
    if (const auto due = todo.due()) {
        // A day without a time reminds at 09:00 of that day.
        const QTime time = due->time.value_or(QTime(9, 0));
        if (const auto instant = WallTime::toInstant(due->date, time, due->zone.value_or(Environment::timeZone())))
            return instant;
    }
    std::optional<QDateTime> earliest;
    for (const auto& time : todo.alarmTimes()) {
        if (time && (!earliest || *time < *earliest))
            earliest = time;
    }
    return earliest;
}

QString folded(const QString& text)
{
    QString result;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result.toCaseFolded();
}

} // namespace

QCoro::Task<bool> requestAccess(std::shared_ptr<RemindersStore> store)
{
    auto asking = store->requestAccess();
    co_return co_await std::move(asking);
}

QCoro::Task<Loaded> load(std::shared_ptr<RemindersStore> store)
{
    auto listing = store->lists();
    const QList<RemindersStore::List> calendars = co_await std::move(listing);
    QStringList ids;
    for (const RemindersStore::List& calendar : calendars)
        ids.append(calendar.id);

    Loaded loaded;
    if (!ids.isEmpty()) {
        auto fetching = store->incompleteItems(ids);
        loaded.items = items(co_await std::move(fetching));
    }
    QHash<QString, qint64> counts;
    for (const Item& item : std::as_const(loaded.items))
        ++counts[item.listId];
    for (const RemindersStore::List& calendar : calendars) {
        const qint64 count = counts.value(calendar.id);
        if (count > 0)
            loaded.lists.append({calendar.id, calendar.title, count, guessArea(calendar.title)});
    }
    sortListsByCount(loaded.lists);
    co_return loaded;
}

std::optional<Item> item(const RemindersStore::Reminder& reminder)
{
    const auto todo = Vtodo::parse(reminder.ical);
    if (!todo || todo->isClosed() || reminder.listId.isEmpty())
        return std::nullopt;
    Item item;
    item.title = todo->summary().value_or(QString()).trimmed();
    if (item.title.isEmpty())
        return std::nullopt;
    item.id = reminder.id;
    item.listId = reminder.listId;
    item.notes = todo->description().value_or(QString());
    if (const auto url = todo->url(); url && !url->isEmpty() && QUrl(*url).isValid())
        item.url = url;
    item.alert = alertDate(*todo);
    const int priority = todo->priority();
    item.important = priority > 0 && priority < 5;
    const QStringList rules = todo->recurrenceRules();
    if (!rules.isEmpty()) {
        const Repeat converted = repeat(rules.first());
        item.rule = converted.rule;
        item.ruleExact = converted.exact && rules.size() == 1;
    }
    if (todo->hasRecurrenceBeyondRules())
        item.ruleExact = false;
    item.created = todo->created();
    return item;
}

QList<Item> items(const QList<RemindersStore::Reminder>& reminders)
{
    QList<Item> result;
    result.reserve(reminders.size());
    for (const RemindersStore::Reminder& reminder : reminders) {
        if (auto converted = item(reminder))
            result.append(std::move(*converted));
    }
    return result;
}

Repeat repeat(QStringView rrule)
{
    const QByteArray text = rrule.toUtf8();
    const icalrecurrencetype recurrence = icalrecurrencetype_from_string(text.constData());
    // Another calendar than the Gregorian one counts its months and years otherwise.
    const bool gregorian = !recurrence.rscale || qstricmp(recurrence.rscale, "GREGORIAN") == 0;
    const auto freq = frequency(recurrence.freq);
    if (!freq)
        return {};

    Repeat result;
    RepeatRule& rule = result.rule.emplace();
    // Each part of the source's rule that the repeat does not say clears this.
    bool exact = gregorian && recurrence.count <= 0;
    rule.freq = *freq;
    rule.interval = recurrence.interval >= 2 ? recurrence.interval : 1;

    QList<Day> days;
    for (const qint64 value : values(recurrence.by_day, ICAL_BY_DAY_SIZE)) {
        days.append(
            {int(icalrecurrencetype_day_day_of_week(short(value))), icalrecurrencetype_day_position(short(value))});
    }
    const QList<qint64> setPositions = values(recurrence.by_set_pos, ICAL_BY_SETPOS_SIZE);
    const QList<qint64> monthDaysGiven = values(recurrence.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const QList<qint64> monthsGiven = values(recurrence.by_month, ICAL_BY_MONTH_SIZE);
    const bool numberedDay = std::any_of(days.cbegin(), days.cend(), [](const Day& day) { return day.week != 0; });
    const bool positioned = !setPositions.isEmpty() || numberedDay;
    const bool monthlyOrYearly = rule.freq == RepeatRule::Freq::Monthly || rule.freq == RepeatRule::Freq::Yearly;
    const auto weekdaysOf = [&days] {
        QList<qint64> weekdays;
        for (const Day& day : std::as_const(days)) {
            if (!weekdays.contains(day.weekday))
                weekdays.append(day.weekday);
        }
        std::sort(weekdays.begin(), weekdays.end());
        return weekdays;
    };

    // Times of the day, days of the year and week numbers have no place in a repeat.
    if (!values(recurrence.by_second, ICAL_BY_SECOND_SIZE).isEmpty()
        || !values(recurrence.by_minute, ICAL_BY_MINUTE_SIZE).isEmpty()
        || !values(recurrence.by_hour, ICAL_BY_HOUR_SIZE).isEmpty()
        || !values(recurrence.by_year_day, ICAL_BY_YEARDAY_SIZE).isEmpty()
        || !values(recurrence.by_week_no, ICAL_BY_WEEKNO_SIZE).isEmpty())
        exact = false;
    if (!monthsGiven.isEmpty() && rule.freq != RepeatRule::Freq::Yearly)
        exact = false;
    if (!monthDaysGiven.isEmpty() && (rule.freq != RepeatRule::Freq::Monthly || !days.isEmpty()))
        exact = false;
    if (!setPositions.isEmpty() && (days.isEmpty() || !monthlyOrYearly))
        exact = false;

    if (positioned && !days.isEmpty() && monthlyOrYearly) {
        rule.setPos = setPosition(setPositions, days);
        if (!rule.setPos)
            return {};
        // Without a month, a position counts the days of the whole year.
        if (rule.freq == RepeatRule::Freq::Yearly && monthsGiven.isEmpty())
            exact = false;
    } else if (rule.freq == RepeatRule::Freq::Weekly && !days.isEmpty()) {
        rule.weekdays = weekdaysOf();
        // Velnor's weeks start on Sunday: every other week on Sunday and Monday groups the days
        // otherwise than weeks that start on Monday.
        if (numberedDay
            || (rule.interval > 1 && rule.weekdays->size() > 1 && rule.weekdays->contains(1)
                && recurrence.week_start != ICAL_SUNDAY_WEEKDAY))
            exact = false;
    } else if (rule.freq == RepeatRule::Freq::Daily && !days.isEmpty() && !numberedDay && rule.interval == 1) {
        // Every day that is a Monday to a Friday is every week on those days.
        rule.freq = RepeatRule::Freq::Weekly;
        rule.weekdays = weekdaysOf();
    } else if (!days.isEmpty()) {
        // Days of a daily rule every few days, or of a monthly or yearly rule without a position
        // ("every Tuesday of the month"), that the repeat would not keep.
        exact = false;
    }

    if (rule.freq == RepeatRule::Freq::Monthly && !rule.setPos) {
        QList<qint64> monthDays;
        for (const qint64 day : monthDaysGiven) {
            if (day > 0)
                monthDays.append(day);
            else
                exact = false;
        }
        std::sort(monthDays.begin(), monthDays.end());
        if (!monthDays.isEmpty())
            rule.monthDays = monthDays;
    }
    if (rule.freq == RepeatRule::Freq::Yearly) {
        QList<qint64> months;
        for (const qint64 month : monthsGiven)
            months.append(icalrecurrencetype_month_month(short(month)));
        std::sort(months.begin(), months.end());
        if (!months.isEmpty())
            rule.months = months;
    }
    rule.until = untilDay(recurrence.until);
    result.exact = exact;
    return result;
}

std::optional<RepeatRule> repeatRule(QStringView rrule)
{
    return repeat(rrule).rule;
}

std::optional<Area> guessArea(const QString& title)
{
    static const QStringList work{u"work"_s, u"travail"_s, u"boulot"_s, u"pro"_s, u"bureau"_s, u"office"_s, u"job"_s,
        u"varno"_s, u"business"_s, u"clients"_s};
    static const QStringList personal{u"perso"_s, u"personal"_s, u"home"_s, u"maison"_s, u"famille"_s, u"family"_s,
        u"courses"_s, u"shopping"_s, u"groceries"_s, u"kids"_s, u"enfants"_s, u"sante"_s, u"health"_s};
    const QString key = folded(title);
    const auto found = [&key](const QStringList& words) {
        return std::any_of(words.cbegin(), words.cend(), [&key](const QString& word) { return key.contains(word); });
    };
    if (found(work))
        return Area::Work;
    if (found(personal))
        return Area::Perso;
    return std::nullopt;
}

void sortListsByCount(QList<List>& lists)
{
    std::stable_sort(lists.begin(), lists.end(), [](const List& a, const List& b) { return a.count > b.count; });
}

} // namespace RemindersImport
