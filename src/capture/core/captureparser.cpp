#include "captureparser.h"

#include "capture/core/capturepattern.h"
#include "model/blanks.h"
#include "model/isodates.h"

#include <algorithm>
#include <array>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// ---- Patterns ----------------------------------------------------------------------------------

struct WeekdayName
{
    QStringView name;
    int number;
};

constexpr std::array<WeekdayName, 14> weekdayNames{{
    {u"dimanche", 1},
    {u"lundi", 2},
    {u"mardi", 3},
    {u"mercredi", 4},
    {u"jeudi", 5},
    {u"vendredi", 6},
    {u"samedi", 7},
    {u"sunday", 1},
    {u"monday", 2},
    {u"tuesday", 3},
    {u"wednesday", 4},
    {u"thursday", 5},
    {u"friday", 6},
    {u"saturday", 7},
}};

QString weekdayAlternation()
{
    QStringList names;
    for (const WeekdayName& entry : weekdayNames)
        names.append(entry.name.toString());
    return names.join(u'|');
}

struct PresetRow
{
    QStringView phrases;
    RepeatRule::Preset preset;
};

// Tried in this order; the first row found anywhere in the sentence wins.
constexpr std::array<PresetRow, 8> presetRows{{
    {u"every weekday|weekdays|en semaine|jours ouvr[ée]s|du lundi au vendredi", RepeatRule::Preset::Weekdays},
    {u"every weekend|chaque week-?end|tous les week-?ends", RepeatRule::Preset::Weekends},
    {u"every other week|every two weeks|biweekly|toutes les deux semaines|une semaine sur deux",
        RepeatRule::Preset::Biweekly},
    {u"every hour|hourly|toutes les heures|chaque heure", RepeatRule::Preset::Hourly},
    {u"every day|daily|each day|tous les jours|chaque jour|quotidiennement", RepeatRule::Preset::Daily},
    {u"every week|weekly|each week|toutes les semaines|chaque semaine", RepeatRule::Preset::Weekly},
    {u"every month|monthly|each month|tous les mois|chaque mois", RepeatRule::Preset::Monthly},
    {u"every year|yearly|annually|each year|tous les ans|chaque ann[ée]e", RepeatRule::Preset::Yearly},
}};

QString presetPattern(QStringView phrases)
{
    return u"\\b("_s + phrases + u")\\b"_s;
}

// The texts of every pattern, in the order the parser tries them.
struct PatternTexts
{
    QString weekdayList;
    QString anyRepeat;
    std::array<QString, presetRows.size()> presets;
    QString deadline;
    QString clockAmPm;
    QString clockColon;
    QString clockFrench;
    QString partOfDay;
    QString dayWord;

    PatternTexts()
    {
        // A connector is a whole word: "every Monday Andrew" keeps "Andrew".
        weekdayList = u"\\b(?:every|each|chaque|tous les|toutes les)\\s+((?:(?:"_s + weekdayAlternation()
            + u")s?(?:\\s*(?:,|\\band\\b|\\bet\\b)\\s*)?)+)"_s;
        for (std::size_t i = 0; i < presetRows.size(); ++i)
            presets[i] = presetPattern(presetRows[i].phrases);
        // The start of every repeat phrase, the weekday list's lead words and each group's: it
        // matches wherever one of them does, so when it finds nothing no repeat needs a look.
        anyRepeat = u"\\b(?:every|each|chaque|tous les|toutes les|weekdays|en semaine|jours ouvr|du lundi|biweekly|"
                    "une semaine|hourly|daily|quotidiennement|weekly|monthly|yearly|annually)"_s;
        deadline = u"\\b(?:avant|before|by|pour|d['’]ici|deadline|due|au plus tard)\\s+(?:le |la |the )?("_s
            + CaptureParser::dayWordsPattern() + u")\\b"_s;
        // "." separates the minutes too ("9.30pm"), and a number right after "9." or "9:" is a
        // minute, never an hour of its own.
        clockAmPm = u"\\b(?:at\\s+)?(?<![0-9][.:])(\\d{1,2})(?:[:.](\\d{2}))?\\s*(am|pm)\\b"_s;
        clockColon = u"(?:\\b(?:à|a|at)\\s+)?\\b(\\d{1,2}):(\\d{2})\\b"_s;
        clockFrench = u"(?:(?:^|\\s)[àa]\\s+)?\\b(\\d{1,2})\\s*h\\s*(\\d{2})?\\b"_s;
        partOfDay = u"\\b(ce matin|le matin|matin|morning|midi|noon|apr[èe]s[- ]midi|afternoon|ce soir|soir|tonight|"
                    "evening)\\b"_s;
        dayWord = u"\\b(?:le |on |this )?("_s + CaptureParser::dayWordsPattern() + u")\\b"_s;
    }

    QStringList all() const
    {
        QStringList list{weekdayList, anyRepeat};
        for (const QString& preset : presets)
            list.append(preset);
        list << deadline << clockAmPm << clockColon << clockFrench << partOfDay << dayWord;
        return list;
    }
};

const PatternTexts& patternTexts()
{
    static const PatternTexts texts;
    return texts;
}

// Expressions compiled so far, by their exact text. Compiling happens under the lock; searching
// happens outside it, on a compiled expression that any number of threads may search at once.
using Expression = std::shared_ptr<const CapturePattern>;

struct ExpressionCache
{
    std::mutex mutex;
    QHash<QString, Expression> compiled;
};

ExpressionCache& expressionCache()
{
    static ExpressionCache cache;
    return cache;
}

// An invalid expression is not kept: it is tried again at its next use.
Expression compiled(const QString& pattern)
{
    ExpressionCache& cache = expressionCache();
    std::lock_guard lock(cache.mutex);
    const auto found = cache.compiled.constFind(pattern);
    if (found != cache.compiled.cend())
        return *found;
    auto expression = std::make_shared<const CapturePattern>(pattern);
    if (expression->isValid())
        cache.compiled.insert(pattern, expression);
    return expression;
}

// The parser's own expressions, looked up once: the hot path takes no lock.
struct Expressions
{
    Expression weekdayList;
    Expression anyRepeat;
    std::array<Expression, presetRows.size()> presets;
    Expression deadline;
    Expression clockAmPm;
    Expression clockColon;
    Expression clockFrench;
    Expression partOfDay;
    Expression dayWord;

    Expressions()
    {
        const PatternTexts& texts = patternTexts();
        weekdayList = compiled(texts.weekdayList);
        anyRepeat = compiled(texts.anyRepeat);
        for (std::size_t i = 0; i < presets.size(); ++i)
            presets[i] = compiled(texts.presets[i]);
        deadline = compiled(texts.deadline);
        clockAmPm = compiled(texts.clockAmPm);
        clockColon = compiled(texts.clockColon);
        clockFrench = compiled(texts.clockFrench);
        partOfDay = compiled(texts.partOfDay);
        dayWord = compiled(texts.dayWord);
    }
};

const Expressions& expressions()
{
    static const Expressions instance;
    return instance;
}

// Searches a text known to be valid UTF-16 (the parser checks the sentence once).
std::optional<CapturePattern::Match> search(const Expression& expression, QStringView text)
{
    return expression->matchValid(text);
}

// ---- Characters --------------------------------------------------------------------------------

char32_t codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

char32_t codePointBefore(QStringView text, qsizetype i)
{
    const QChar c = text[i - 1];
    if (c.isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[i - 2], c);
    return c.unicode();
}

// What `\w` takes, and the combining marks that belong to the letter before them.
bool isWordCharacter(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing;
}

// What each clock form cannot match without, found in one pass: a form whose characters are
// missing is not searched at all. No other character folds to a, h, m or p, so the letters are
// compared in both cases only.
struct ClockHints
{
    bool digit = false;
    bool colon = false;
    bool hourLetter = false;
    bool dayPeriod = false;

    explicit ClockHints(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80) {
                const char16_t lower = c | 0x20;
                colon |= c == u':';
                hourLetter |= lower == u'h';
                dayPeriod |= (lower == u'a' || lower == u'p') && i + 1 < text.size()
                    && (text[i + 1].unicode() | 0x20) == u'm';
                digit |= c >= u'0' && c <= u'9';
            } else {
                // Digits of other scripts, some of them beyond the first plane.
                digit |= text[i].isDigit() || text[i].isSurrogate();
            }
        }
    }
};

// The value of a run of decimal digits of any one script; -1 when a character is no digit.
int numberValue(QStringView digits)
{
    int value = 0;
    for (qsizetype i = 0; i < digits.size();) {
        const char32_t c = codePointAt(digits, i);
        const int digit = QChar::digitValue(c);
        if (digit < 0)
            return -1;
        value = value * 10 + digit;
        i += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return value;
}

// The sentence as the steps see it: the sentence itself until a step cuts a phrase out of it.
class WorkingText
{
public:
    explicit WorkingText(QStringView sentence)
        : m_view(sentence)
    { }

    QStringView view() const { return m_view; }

    void take(QString text)
    {
        m_storage = std::move(text);
        m_view = m_storage;
    }

    // Each exact occurrence becomes one space.
    void cut(const QString& phrase)
    {
        if (m_view.data() != m_storage.constData())
            m_storage = m_view.toString();
        m_storage.replace(phrase, u" "_s);
        m_view = m_storage;
    }

private:
    QStringView m_view;
    QString m_storage;
};

// French typed on a keyboard without accents: "apres-demain", "apres-midi". Every accented word
// the patterns read has its unaccented form beside it.
bool saysAfter(QStringView lowered)
{
    return lowered.contains(u"après") || lowered.contains(u"apres");
}

// ---- Days --------------------------------------------------------------------------------------

// 1 = Sunday … 7 = Saturday, the numbering of repeat rules.
int weekdayNumber(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}

// The first day strictly after `day` with that weekday number: a week later on that weekday itself.
QDate nextWeekday(const QDate& day, int number)
{
    const int ahead = (number - weekdayNumber(day) + 6) % 7 + 1;
    return day.addDays(ahead);
}

} // namespace

CaptureParser::CaptureParser(QDateTime now, QTimeZone zone)
    : m_now(std::move(now))
    , m_zone(std::move(zone))
    , m_today(WallTime::localDate(m_now, m_zone))
{ }

const QHash<QString, int>& CaptureParser::weekdayTable()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> result;
        for (const WeekdayName& entry : weekdayNames)
            result.insert(entry.name.toString(), entry.number);
        return result;
    }();
    return table;
}

const QString& CaptureParser::dayWordsPattern()
{
    static const QString pattern
        = u"aujourd['’ ]?hui|today|ce soir|tonight|apr[èe]s[- ]demain|demain|tomorrow|la semaine prochaine|next week|"_s
        + weekdayAlternation();
    return pattern;
}

QStringList CaptureParser::patterns()
{
    return patternTexts().all();
}

std::optional<CaptureParser::Match> CaptureParser::firstMatch(const QString& pattern, QStringView text)
{
    const Expression expression = compiled(pattern);
    const auto match = expression->match(text);
    if (!match)
        return std::nullopt;
    Match result;
    result.text = match->captured().toString();
    for (int group = 1; group <= expression->captureCount(); ++group)
        result.groups.append(match->captured(group).toString());
    return result;
}

QString CaptureParser::replacingWholeWords(QStringView text, QStringView phrase, QStringView replacement)
{
    if (phrase.isEmpty())
        return text.toString();
    const bool wordAtStart = isWordCharacter(codePointAt(phrase, 0));
    const bool wordAtEnd = isWordCharacter(codePointBefore(phrase, phrase.size()));
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(phrase, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype end = at + phrase.size();
        const bool joinedBefore = wordAtStart && at > 0 && isWordCharacter(codePointBefore(text, at));
        const bool joinedAfter = wordAtEnd && end < text.size() && isWordCharacter(codePointAt(text, end));
        if (joinedBefore || joinedAfter) {
            from = at + 1;
            continue;
        }
        result += text.sliced(copied, at - copied);
        result += replacement;
        copied = end;
        from = end;
    }
    result += text.sliced(copied);
    return result;
}

std::optional<QDate> CaptureParser::resolveDate(QStringView word) const
{
    QString lowered = word.toString().toLower();
    lowered.replace(u'’', u'\'');
    if (lowered.contains(u"aujourd") || lowered == u"today")
        return m_today;
    if (lowered.contains(u"soir") || lowered == u"tonight")
        return m_today;
    if (saysAfter(lowered))
        return m_today.addDays(2);
    if (lowered == u"demain" || lowered == u"tomorrow")
        return m_today.addDays(1);
    if (lowered.contains(u"semaine") || lowered.contains(u"week"))
        return nextWeekday(m_today, 2);
    const auto weekday = weekdayTable().constFind(lowered);
    if (weekday != weekdayTable().cend())
        return nextWeekday(m_today, *weekday);
    return std::nullopt;
}

std::optional<QDateTime> CaptureParser::resolveDay(QStringView word) const
{
    const auto date = resolveDate(word);
    if (!date)
        return std::nullopt;
    return WallTime::toInstant(*date, QTime(0, 0), m_zone);
}

std::optional<CaptureParser::RepeatMatch> CaptureParser::parseRepeat(QStringView sentence) const
{
    if (!CapturePattern::isValidUtf16(sentence))
        return std::nullopt;
    return repeatIn(sentence);
}

std::optional<CaptureParser::RepeatMatch> CaptureParser::repeatIn(QStringView sentence) const
{
    const Expressions& patterns = expressions();
    if (!search(patterns.anyRepeat, sentence))
        return std::nullopt;
    if (const auto list = search(patterns.weekdayList, sentence)) {
        const QString names = list->captured(1).toString().toLower();
        QList<qint64> days;
        for (const WeekdayName& entry : weekdayNames) {
            if (names.contains(entry.name) && !days.contains(entry.number))
                days.append(entry.number);
        }
        std::sort(days.begin(), days.end());
        RepeatRule rule;
        rule.freq = RepeatRule::Freq::Weekly;
        rule.interval = 1;
        rule.weekdays = days;
        return RepeatMatch{rule, Blanks::trimmed(list->captured()).toString()};
    }
    for (std::size_t i = 0; i < presetRows.size(); ++i) {
        if (const auto row = search(patterns.presets[i], sentence))
            return RepeatMatch{RepeatRule::rule(presetRows[i].preset), row->captured().toString()};
    }
    return std::nullopt;
}

// The three clock forms, each tried only when the one before found nothing. A time the clock
// cannot show (25:00, 9:75pm) is no clock time at all, so the next form gets its turn.
std::optional<CaptureParser::Clock> CaptureParser::findClock(QStringView text) const
{
    const ClockHints hints(text);
    if (!hints.digit)
        return std::nullopt;
    const Expressions& patterns = expressions();
    auto valid = [](int hour, int minute) { return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59; };

    if (const auto m = hints.dayPeriod ? search(patterns.clockAmPm, text) : std::nullopt) {
        const bool pm = m->captured(3).compare(u"pm", Qt::CaseInsensitive) == 0;
        const int hour = numberValue(m->captured(1)) % 12 + (pm ? 12 : 0);
        const int minute = m->hasCaptured(2) ? numberValue(m->captured(2)) : 0;
        if (valid(hour, minute))
            return Clock{hour, minute, m->captured().toString()};
    }
    if (const auto m = hints.colon ? search(patterns.clockColon, text) : std::nullopt) {
        const int hour = numberValue(m->captured(1));
        const int minute = numberValue(m->captured(2));
        if (valid(hour, minute))
            return Clock{hour, minute, m->captured().toString()};
    }
    if (const auto m = hints.hourLetter ? search(patterns.clockFrench, text) : std::nullopt) {
        const int hour = numberValue(m->captured(1));
        const int minute = m->hasCaptured(2) ? numberValue(m->captured(2)) : 0;
        if (valid(hour, minute))
            return Clock{hour, minute, m->captured().toString()};
    }
    return std::nullopt;
}

// A time with no day and no deadline: today, or the next day once it has passed. A weekly rule
// with weekdays moves it on to the first day the rule allows, so the first reminder never falls
// on a day outside the repetition.
QDateTime CaptureParser::reminderOnToday(QTime time, const std::optional<RepeatRule>& rule) const
{
    const bool onWeekdays
        = rule && rule->freq == RepeatRule::Freq::Weekly && rule->weekdays && !rule->weekdays->isEmpty();
    if (onWeekdays) {
        for (int ahead = 0; ahead <= 7; ++ahead) {
            const QDate day = m_today.addDays(ahead);
            if (!rule->weekdays->contains(weekdayNumber(day)))
                continue;
            const auto candidate = WallTime::toInstant(day, time, m_zone);
            if (candidate && *candidate > m_now)
                return *candidate;
        }
    }
    const auto today = WallTime::toInstant(m_today, time, m_zone);
    if (!today)
        return WallTime::toInstant(m_today, QTime(0, 0), m_zone).value_or(m_now);
    if (*today > m_now)
        return *today;
    // One calendar day on, at the wall time the candidate shows (after a clock change, the time
    // the gap moved it to).
    const QDateTime local = today->toTimeZone(m_zone);
    return WallTime::toInstant(local.date().addDays(1), local.time(), m_zone).value_or(*today);
}

CaptureParser::Result CaptureParser::parse(QStringView sentence, QString* remainder, Parts taken) const
{
    const Expressions& patterns = expressions();
    Result result;
    if (remainder)
        *remainder = sentence.toString().simplified();
    // No pattern matches text with an unpaired surrogate; every search below may skip the check.
    if (!CapturePattern::isValidUtf16(sentence))
        return result;

    WorkingText work(sentence);
    if (auto repeat = repeatIn(sentence)) {
        work.take(replacingWholeWords(sentence, repeat->phrase, u" "));
        result.repeatRule = std::move(repeat->rule);
        result.repeatPhrase = std::move(repeat->phrase);
    }

    std::optional<QDate> dueDay;
    if (const auto m = search(patterns.deadline, work.view())) {
        if (const auto day = resolveDate(m->captured(1))) {
            dueDay = day;
            result.dueDate = WallTime::toInstant(*day, QTime(12, 0), m_zone);
            result.duePhrase = m->captured().toString();
            work.cut(*result.duePhrase);
        }
    }

    std::optional<QTime> time;
    QString clockPhrase;
    if (const auto clock = findClock(work.view())) {
        time = QTime(clock->hour, clock->minute);
        clockPhrase = clock->phrase;
        work.cut(clockPhrase);
    }

    QString partPhrase;
    if (const auto m = search(patterns.partOfDay, work.view())) {
        partPhrase = m->captured().toString();
        if (!time) {
            const QString part = partPhrase.toLower();
            int hour = 9;
            if (saysAfter(part) || part.contains(u"afternoon"))
                hour = 14;
            else if (part.contains(u"midi") || part.contains(u"noon"))
                hour = 12;
            else if (part.contains(u"soir") || part.contains(u"tonight") || part.contains(u"evening"))
                hour = 19;
            time = QTime(hour, 0);
        }
    }

    std::optional<QDate> day;
    QString dayPhrase;
    if (const auto m = search(patterns.dayWord, work.view())) {
        day = resolveDate(m->captured(1));
        if (day)
            dayPhrase = m->captured().toString();
    }

    if (time) {
        if (day || dueDay) {
            const QDate base = day ? *day : *dueDay;
            result.remindAt = WallTime::toInstant(base, *time, m_zone);
            if (!result.remindAt)
                result.remindAt = WallTime::toInstant(base, QTime(0, 0), m_zone);
        } else {
            result.remindAt = reminderOnToday(*time, result.repeatRule);
        }
    } else if (day) {
        result.remindAt = WallTime::toInstant(*day, QTime(9, 0), m_zone);
    }

    QStringList phrases;
    if (result.remindAt) {
        for (const QString& phrase : {dayPhrase, clockPhrase, partPhrase}) {
            const QString trimmed = Blanks::trimmed(phrase).toString();
            if (!trimmed.isEmpty() && !phrases.contains(trimmed))
                phrases.append(trimmed);
        }
        result.remindPhrase = phrases.join(u' ');
    } else if (result.repeatRule && !result.dueDate) {
        result.remindAt = result.repeatRule->firstFire(m_now, m_zone);
    }

    if (remainder) {
        // The cuts of the steps again, in their order, for the parts taken only. The day and
        // part-of-day words go last: "ce soir" is both, and each search had to see it.
        QString rest = sentence.toString();
        if (taken.testFlag(Part::Repeat) && result.repeatPhrase)
            rest = replacingWholeWords(rest, *result.repeatPhrase, u" ");
        if (taken.testFlag(Part::Deadline) && result.duePhrase)
            rest.replace(*result.duePhrase, u" "_s);
        if (taken.testFlag(Part::Reminder)) {
            if (!clockPhrase.isEmpty())
                rest.replace(clockPhrase, u" "_s);
            for (const QString& phrase : std::as_const(phrases))
                rest = replacingWholeWords(rest, phrase, u" ");
        }
        *remainder = rest.simplified();
    }
    return result;
}
