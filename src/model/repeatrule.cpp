/*
 * Matches repeat rules against the fixed presets, words them for display, and reads and writes
 * their JSON form. summary() asks preset() first and uses that title on a match; otherwise it
 * joins translated pieces for the interval, days, months and set position, with names and lists
 * taken from the Environment locale. Stored lists keep their order, because equality and preset
 * matching compare them element by element; only summary() sorts, and it does so on copies.
 * fromJson() and toJson() must agree on their keys, and jsonValue() builds on toJson().
 */
#include "repeatrule.h"

#include "environment.h"
#include "recordsupport.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Fills "%lld" and "%@" placeholders in order, as the translated keys carry them.
QString fill(QString pattern, const QStringList& arguments)
{
    qsizetype from = 0;
    for (const QString& argument : arguments) {
        const qsizetype text = pattern.indexOf(u"%@"_s, from);
        const qsizetype number = pattern.indexOf(u"%lld"_s, from);
        qsizetype at = text;
        qsizetype length = 2;
        // Takes whichever placeholder comes first, whatever its type, so arguments are matched by
        // position alone. If neither is left, at becomes -1 and the loop ends, dropping the
        // surplus arguments; surplus placeholders stay in the text.
        if (at < 0 || (number >= 0 && number < at)) {
            at = number;
            length = 4;
        }
        if (at < 0)
            break;
        pattern.replace(at, length, argument);
        // The search resumes behind the inserted text, so an argument that itself contains "%@" is
        // not filled again. In "on the %@ %@", "first" goes in at 7 and the next search starts at
        // 12.
        from = at + argument.size();
    }
    return pattern;
}

// Sunday-first position of a weekday number, wrapping out-of-range numbers instead of failing.
int qtDayOfWeek(qint64 weekday)
{
    // Qt counts from 1 = Monday to 7 = Sunday, while rules count from 1 = Sunday. So 1 gives
    // position 0 and returns 7, and 2 gives 1, Monday. Adding 6 after the remainder keeps negative
    // numbers in range: -1 gives 5, Friday.
    const qint64 position = (weekday % 7 + 6) % 7; // 0 = Sunday; no overflow at the 64-bit limits
    return position == 0 ? 7 : int(position);
}

QString weekdayName(qint64 weekday, QLocale::FormatType format)
{
    return Environment::locale().dayName(qtDayOfWeek(weekday), format);
}

QString monthName(qint64 month)
{
    // A number that is no month is shown as digits, so a rule with odd stored data still gets a
    // readable summary.
    if (month < 1 || month > 12)
        return Environment::locale().toString(month);
    return Environment::locale().monthName(int(month), QLocale::ShortFormat);
}

// The short "and" list: the platform's list format only knows the long form, which in English reads
// "Mon, Wed, and Fri" where the short form reads "Mon, Wed, & Fri".
QString shortAndList(const QStringList& items)
{
    const QLocale locale = Environment::locale();
    if (locale.language() != QLocale::English)
        return locale.createSeparatedList(items);
    // value(0) yields an empty string for an empty list, where at(0) would be out of bounds.
    if (items.size() <= 1)
        return items.value(0);
    if (items.size() == 2)
        return items.at(0) + u" & "_s + items.at(1);
    return QStringList(items.begin(), items.end() - 1).join(u", "_s) + u", & "_s + items.last();
}

// Works on its own copy, so the caller's list keeps the stored order that equality and the JSON
// form depend on.
QList<qint64> sorted(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// For the wording an empty list counts the same as an absent one; preset() does tell them apart.
bool nonEmpty(const std::optional<QList<qint64>>& list)
{
    return list && !list->isEmpty();
}

} // namespace

// SetPos

bool RepeatRule::SetPos::Kind::accepts(int weekday) const
{
    switch (m_case) {
    case Case::Weekday:
        // Compares the number as stored. One outside 1 to 7 matches no day of the week, although
        // name() wraps it onto a weekday name.
        return weekday == m_weekday;
    case Case::Day:
        return true;
    case Case::WeekdayAny:
        return weekday >= 2 && weekday <= 6;
    case Case::Weekend:
        return weekday == 1 || weekday == 7;
    }
    return false;
}

QString RepeatRule::SetPos::Kind::name() const
{
    switch (m_case) {
    case Case::Weekday:
        return weekdayName(m_weekday, QLocale::LongFormat);
    case Case::Day:
        return QCoreApplication::translate("RepeatRule", "day");
    case Case::WeekdayAny:
        return QCoreApplication::translate("RepeatRule", "weekday");
    case Case::Weekend:
        return QCoreApplication::translate("RepeatRule", "weekend day");
    }
    return {};
}

QString RepeatRule::SetPos::ordinalName(qint64 ordinal)
{
    switch (ordinal) {
    case 1:
        return QCoreApplication::translate("RepeatRule", "first");
    case 2:
        return QCoreApplication::translate("RepeatRule", "second");
    case 3:
        return QCoreApplication::translate("RepeatRule", "third");
    case 4:
        return QCoreApplication::translate("RepeatRule", "fourth");
    case 5:
        return QCoreApplication::translate("RepeatRule", "fifth");
    default:
        return QCoreApplication::translate("RepeatRule", "last");
    }
}

RepeatRule::SetPos RepeatRule::SetPos::fromJson(const Json& json)
{
    JsonCodec::requireObject(json);
    SetPos pos;
    pos.ordinal = JsonCodec::required<qint64>(json, "ordinal");
    const Json* day = JsonCodec::member(json, "day");
    // The day is either a weekday number or a word. The number is stored without a range check; a
    // missing member or any other type goes on to the string reading.
    if (day && day->is_number_integer()) {
        try {
            pos.day = Kind::weekday(JsonCodec::decode<qint64>(*day));
            return pos;
        } catch (const DecodeError&) {
            // Out of the 64-bit range: the string reading below reports the error.
        }
    }
    const QString text = JsonCodec::required<QString>(json, "day");
    // Any word other than these two, not just "day", is read as every day of the month, and
    // toJson() then writes it back as "day".
    if (text == u"weekday"_s)
        pos.day = Kind::weekdayAny();
    else if (text == u"weekend"_s)
        pos.day = Kind::weekend();
    else
        pos.day = Kind::day();
    return pos;
}

Json RepeatRule::SetPos::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "ordinal", ordinal);
    // Mirrors fromJson(): a single weekday is written as a number, the other kinds as words.
    switch (day.kind()) {
    case Kind::Case::Weekday:
        JsonCodec::put(json, "day", day.weekdayNumber());
        break;
    case Kind::Case::Day:
        json["day"] = "day";
        break;
    case Kind::Case::WeekdayAny:
        json["day"] = "weekday";
        break;
    case Kind::Case::Weekend:
        json["day"] = "weekend";
        break;
    }
    return json;
}

// Presets

QList<RepeatRule::Preset> RepeatRule::allPresets()
{
    // The name table supplies both the members and their order, so a preset left out of it would
    // be neither listed here nor recognised by preset().
    QList<Preset> presets;
    for (const auto& [preset, name] : JsonEnumNames<Preset>::values)
        presets.append(preset);
    return presets;
}

QString RepeatRule::title(Preset preset)
{
    switch (preset) {
    case Preset::Hourly:
        return QCoreApplication::translate("RepeatRule", "Hourly");
    case Preset::Daily:
        return QCoreApplication::translate("RepeatRule", "Daily");
    case Preset::Weekdays:
        return QCoreApplication::translate("RepeatRule", "Weekdays");
    case Preset::Weekends:
        return QCoreApplication::translate("RepeatRule", "Weekends");
    case Preset::Weekly:
        return QCoreApplication::translate("RepeatRule", "Weekly");
    case Preset::Biweekly:
        return QCoreApplication::translate("RepeatRule", "Biweekly");
    case Preset::Monthly:
        return QCoreApplication::translate("RepeatRule", "Monthly");
    case Preset::Every3Months:
        return QCoreApplication::translate("RepeatRule", "Every 3 Months");
    case Preset::Every6Months:
        return QCoreApplication::translate("RepeatRule", "Every 6 Months");
    case Preset::Yearly:
        return QCoreApplication::translate("RepeatRule", "Yearly");
    }
    return {};
}

// Starts from the default rule with interval 1 and no lists, and each case sets only what differs.
// preset() compares against these results, so a change here also changes which existing rules are
// recognised.
RepeatRule RepeatRule::rule(Preset preset)
{
    RepeatRule rule;
    switch (preset) {
    case Preset::Hourly:
        rule.freq = Freq::Hourly;
        break;
    case Preset::Daily:
        rule.freq = Freq::Daily;
        break;
    case Preset::Weekdays:
        rule.freq = Freq::Weekly;
        // The ascending order matters: a rule that stores the same five days in another order is
        // not equal to this list and is not matched as Weekdays.
        rule.weekdays = QList<qint64>{2, 3, 4, 5, 6};
        break;
    case Preset::Weekends:
        rule.freq = Freq::Weekly;
        rule.weekdays = QList<qint64>{1, 7};
        break;
    case Preset::Weekly:
        rule.freq = Freq::Weekly;
        break;
    case Preset::Biweekly:
        rule.freq = Freq::Weekly;
        rule.interval = 2;
        break;
    case Preset::Monthly:
        rule.freq = Freq::Monthly;
        break;
    case Preset::Every3Months:
        rule.freq = Freq::Monthly;
        rule.interval = 3;
        break;
    case Preset::Every6Months:
        rule.freq = Freq::Monthly;
        rule.interval = 6;
        break;
    case Preset::Yearly:
        rule.freq = Freq::Yearly;
        break;
    }
    return rule;
}

QString RepeatRule::id(Preset preset)
{
    return rawValue(preset);
}

std::optional<RepeatRule::Preset> RepeatRule::presetFromId(QStringView id)
{
    return fromRawValue<Preset>(id);
}

std::optional<RepeatRule::Freq> RepeatRule::freqFromString(QStringView name)
{
    return fromRawValue<Freq>(name);
}

// Builds each preset's rule and compares it field by field. No two presets share the same values,
// so at most one can match. A weekly rule with an empty weekday list matches none, yet summary()
// still words it as "Weekly".
std::optional<RepeatRule::Preset> RepeatRule::preset() const
{
    for (const Preset candidate : allPresets()) {
        const RepeatRule presetRule = rule(candidate);
        // The end day is not compared, and every list field must match as stored (an empty list is not absent).
        if (presetRule.freq == freq && presetRule.interval == interval && presetRule.weekdays == weekdays && !monthDays
            && !setPos && !months)
            return candidate;
    }
    return std::nullopt;
}

QString RepeatRule::summary() const
{
    // A preset title wins over the assembled text: every 3 months reads "Every 3 Months", while
    // every 4 months goes through the pieces below and reads "Every 4 months". The end day appears
    // in neither form.
    if (const auto matched = preset())
        return title(*matched);

    QStringList pieces;
    if (interval == 1) {
        // Both unit tables are indexed by the numeric value of freq and must follow the order of
        // Freq. The macro only marks the keys for translation; the lookup happens at each call.
        static constexpr const char* units[] = {QT_TRANSLATE_NOOP("RepeatRule", "Hourly"),
            QT_TRANSLATE_NOOP("RepeatRule", "Daily"), QT_TRANSLATE_NOOP("RepeatRule", "Weekly"),
            QT_TRANSLATE_NOOP("RepeatRule", "Monthly"), QT_TRANSLATE_NOOP("RepeatRule", "Yearly")};
        pieces.append(QCoreApplication::translate("RepeatRule", units[int(freq)]));
    } else {
        static constexpr const char* units[] = {QT_TRANSLATE_NOOP("RepeatRule", "Every %lld hours"),
            QT_TRANSLATE_NOOP("RepeatRule", "Every %lld days"), QT_TRANSLATE_NOOP("RepeatRule", "Every %lld weeks"),
            QT_TRANSLATE_NOOP("RepeatRule", "Every %lld months"), QT_TRANSLATE_NOOP("RepeatRule", "Every %lld years")};
        // The interval is printed as stored, including values below 1.
        pieces.append(fill(QCoreApplication::translate("RepeatRule", units[int(freq)]), {QString::number(interval)}));
    }

    // Each list is worded only for the frequency it belongs to. In English, every 2 weeks with
    // stored days {5, 2} sorts to 2, 5 and reads "Every 2 weeks on Mon & Thu".
    if (freq == Freq::Weekly && nonEmpty(weekdays)) {
        QStringList names;
        for (const qint64 weekday : sorted(*weekdays))
            names.append(weekdayName(weekday, QLocale::ShortFormat));
        pieces.append(fill(QCoreApplication::translate("RepeatRule", "on %@"), {shortAndList(names)}));
    }
    // A set position takes precedence over month days, so a monthly rule holding both is described
    // by the position alone.
    if (freq == Freq::Monthly && nonEmpty(monthDays) && !setPos) {
        QStringList numbers;
        for (const qint64 day : sorted(*monthDays))
            numbers.append(Environment::locale().toString(day));
        pieces.append(fill(QCoreApplication::translate("RepeatRule", "on the %@"), {shortAndList(numbers)}));
    }
    if (freq == Freq::Yearly && nonEmpty(months)) {
        QStringList names;
        for (const qint64 month : sorted(*months))
            names.append(monthName(month));
        pieces.append(fill(QCoreApplication::translate("RepeatRule", "in %@"), {shortAndList(names)}));
    }
    // Comes after the months so that a yearly rule reads in natural order, as in "Yearly in Mar on
    // the last day".
    if ((freq == Freq::Monthly || freq == Freq::Yearly) && setPos)
        pieces.append(fill(QCoreApplication::translate("RepeatRule", "on the %@ %@"),
            {SetPos::ordinalName(setPos->ordinal), setPos->day.name()}));
    return pieces.join(u' ');
}

JSONValue RepeatRule::jsonValue() const
{
    // Goes through the written text so the value is exactly what a reader of the JSON form sees.
    try {
        return JSONValue::fromJson(JsonCodec::parse(JsonCodec::serialize(toJson())));
    } catch (const std::exception&) {
        // Standard exceptions from building, writing or parsing the text end here, so callers get
        // a null value instead of an exception.
        return JSONValue::null();
    }
}

// JSON

RepeatRule RepeatRule::fromJson(const Json& json)
{
    // Only freq and interval are required. Values are kept as read: lists are neither sorted nor
    // range-checked, and until stays text without being parsed as a date.
    JsonCodec::requireObject(json);
    RepeatRule rule;
    rule.freq = JsonCodec::required<Freq>(json, "freq");
    rule.interval = JsonCodec::required<qint64>(json, "interval");
    rule.weekdays = JsonCodec::optional<QList<qint64>>(json, "weekdays");
    rule.monthDays = JsonCodec::optional<QList<qint64>>(json, "monthDays");
    rule.setPos = JsonCodec::optional<SetPos>(json, "setPos");
    rule.months = JsonCodec::optional<QList<qint64>>(json, "months");
    rule.until = JsonCodec::optional<QString>(json, "until");
    return rule;
}

Json RepeatRule::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "freq", freq);
    JsonCodec::put(json, "interval", interval);
    JsonCodec::put(json, "weekdays", weekdays);
    JsonCodec::put(json, "monthDays", monthDays);
    JsonCodec::put(json, "setPos", setPos);
    JsonCodec::put(json, "months", months);
    JsonCodec::put(json, "until", until);
    return json;
}

// Covers the same seven fields as the defaulted operator==, including until, which preset()
// ignores. A hash must not depend on anything equality leaves out, or equal rules could be missed
// in a hash lookup.
size_t qHash(const RepeatRule& rule, size_t seed)
{
    return RecordSupport::hashFields(
        seed, rule.freq, rule.interval, rule.weekdays, rule.monthDays, rule.setPos, rule.months, rule.until);
}

size_t qHash(RepeatRule::Freq freq, size_t seed)
{
    return RecordSupport::hashEnum(freq, seed);
}

size_t qHash(RepeatRule::Preset preset, size_t seed)
{
    return RecordSupport::hashEnum(preset, seed);
}
