// test-labels: unit
#include "capture/core/captureparser.h"

#include "capture/core/capturepattern.h"

#include <QTest>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

// Runs the sentence parser against fixed clocks and compares what it finds, field by field, with
// rows of expected text. A data function fills the table for the test of the same name, and the
// small helpers turn optional dates, rules and phrases into strings, so that an absent value and
// an empty cell compare equal. This zone ties it together: at() builds the clocks in it, the
// parser is given it and local() prints results in it, so the outcome does not depend on the
// machine's own zone. It must stay above the constants made with at(), which read it during static
// initialisation.
const QTimeZone paris("Europe/Paris");

// The arguments are wall time in Paris, so the offset follows the date: at(2025, 3, 13, 19, 30) is
// 18:30 UTC in winter time, while at(2025, 3, 30, 4, 0) is 02:00 UTC because summer time has begun
// by then.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), paris);
}

// Thursday 13 March 2025, the evening; and the other days the cases need.
const QDateTime thursdayEvening = at(2025, 3, 13, 19, 30);
// The two earlier Thursday clocks lie on either side of 09:00, so the same "at 9am" can be tried
// before and after its time.
const QDateTime thursdayMorning = at(2025, 3, 13, 8, 0);
const QDateTime thursdayTen = at(2025, 3, 13, 10, 0);
const QDateTime fridayEvening = at(2025, 3, 14, 20, 0);
const QDateTime sundayMorning = at(2025, 3, 16, 10, 0);
const QDateTime mondayMorning = at(2025, 3, 10, 10, 0);
// Later than the 18:00 of the yoga rows, where mondayMorning is earlier; together they show
// whether a Monday still counts for a rule that names it.
const QDateTime mondayNight = at(2025, 3, 10, 21, 0);

// Prints to the minute and drops seconds, so a result that is only seconds off still passes. An
// absent instant becomes a null string, which QString treats as equal to the empty one in the
// rows.
QString local(const std::optional<QDateTime>& instant)
{
    return instant ? instant->toTimeZone(paris).toString(u"yyyy-MM-dd HH:mm"_s) : QString();
}

// Rules are compared as their JSON text, which lets a QString column hold them. Expected and
// actual rules both pass through here, so no row has to spell out JSON, and a field that toJson()
// did not write would go uncompared.
QString describe(const std::optional<RepeatRule>& rule)
{
    if (!rule)
        return {};
    return QString::fromStdString(rule->toJson().dump());
}

// Days are numbered from Sunday as 1, as weekdayTable() checks, so weekly({2, 5}) means Monday and
// Thursday. The list is kept in the order given; the rows write it in ascending order because the
// parser's result is expected that way.
QString weekly(const QList<int>& days, int interval = 1)
{
    RepeatRule rule;
    rule.freq = RepeatRule::Freq::Weekly;
    rule.interval = interval;
    // With no days the field stays as a new rule has it, instead of becoming an empty list, which
    // may serialise differently. The fortnightly rows rely on this with weekly({}, 2).
    if (!days.isEmpty()) {
        // A QList<int> does not convert to a QList<qint64>, so the numbers are copied one by one.
        QList<qint64> numbers;
        for (int day : days)
            numbers.append(day);
        rule.weekdays = numbers;
    }
    return describe(rule);
}

// The parameter hides the function's own name inside the body, so the argument below is the enum
// value.
QString preset(RepeatRule::Preset preset)
{
    return describe(RepeatRule::rule(preset));
}

// Folds absent and empty into one value, which keeps the rows short but hides the difference;
// parse() therefore checks it separately at its end.
QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

} // namespace

// The sentence parser against a pinned clock in Paris: every field of the result for the cases
// that matter, the mended faults with their new results, Unicode spacing and case, and days on
// which the clocks change.
class CaptureParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A pattern that does not compile finds nothing and reports nothing, as the "(unclosed" case
    // in firstMatch() shows, so a typing error would look like a sentence without dates. Here it
    // fails with the pattern and the engine's message.
    void everyPatternCompiles()
    {
        const QStringList patterns = CaptureParser::patterns();
        // Guards against a pattern that is left out of the list and so never compiled here; the
        // number has to change whenever a pattern is added or removed.
        QCOMPARE(patterns.size(), 16);
        for (const QString& pattern : patterns) {
            const CapturePattern expression(pattern);
            QVERIFY2(expression.isValid(), qPrintable(pattern + u": "_s + expression.errorString()));
        }
    }

    // Every phrase of the eight groups is found (none is kept out by the quick look for any
    // repeat at all), also in capitals.
    void everyRepeatPhrase_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("rule");
        const QList<std::pair<QStringList, RepeatRule::Preset>> groups{
            {{u"every weekday"_s, u"weekdays"_s, u"en semaine"_s, u"jours ouvrés"_s, u"jours ouvres"_s,
                 u"du lundi au vendredi"_s},
                RepeatRule::Preset::Weekdays},
            {{u"every weekend"_s, u"chaque weekend"_s, u"chaque week-end"_s, u"tous les weekends"_s,
                 u"tous les week-ends"_s},
                RepeatRule::Preset::Weekends},
            {{u"every other week"_s, u"every two weeks"_s, u"biweekly"_s, u"toutes les deux semaines"_s,
                 u"une semaine sur deux"_s},
                RepeatRule::Preset::Biweekly},
            {{u"every hour"_s, u"hourly"_s, u"toutes les heures"_s, u"chaque heure"_s}, RepeatRule::Preset::Hourly},
            {{u"every day"_s, u"daily"_s, u"each day"_s, u"tous les jours"_s, u"chaque jour"_s, u"quotidiennement"_s},
                RepeatRule::Preset::Daily},
            {{u"every week"_s, u"weekly"_s, u"each week"_s, u"toutes les semaines"_s, u"chaque semaine"_s},
                RepeatRule::Preset::Weekly},
            {{u"every month"_s, u"monthly"_s, u"each month"_s, u"tous les mois"_s, u"chaque mois"_s},
                RepeatRule::Preset::Monthly},
            {{u"every year"_s, u"yearly"_s, u"annually"_s, u"each year"_s, u"tous les ans"_s, u"chaque année"_s,
                 u"chaque annee"_s},
                RepeatRule::Preset::Yearly},
        };
        // Two rows come from each phrase, so the 43 phrases give 86 rows, and a new phrase needs
        // nothing but its place in a group.
        for (const auto& [phrases, rule] : groups) {
            for (const QString& phrase : phrases) {
                // The phrase goes in as an argument to "%s" because addRow() takes a printf
                // format; a percent sign in a phrase would otherwise be read as a conversion.
                QTest::addRow("%s", qPrintable(phrase)) << phrase << preset(rule);
                // The expected phrase is in capitals too: the match ignores case, but what comes
                // back is the sentence's own spelling.
                QTest::addRow("%s", qPrintable(phrase.toUpper())) << phrase.toUpper() << preset(rule);
            }
        }
    }

    void everyRepeatPhrase()
    {
        // The phrase is set between other words, so it has to be found in mid-sentence and
        // returned without its neighbours or the spaces around it.
        QFETCH(QString, phrase);
        QFETCH(QString, rule);
        // Asks for the repeat alone, so a failure here points at the repeat patterns and not at
        // the dates that parse() derives from them.
        const auto found
            = CaptureParser(thursdayEvening, paris).parseRepeat(QString(u"Plan "_s + phrase + u" please"_s));
        // Must come before the two comparisons, which dereference the optional.
        QVERIFY(found);
        QCOMPARE(describe(found->rule), rule);
        QCOMPARE(found->phrase, phrase);
    }

    // Text with an unpaired surrogate matches nothing, as with any other regular expression search.
    void brokenTextFindsNothing()
    {
        // "tomorrow" and "9am" both stand before the lone surrogate and would be found without it,
        // so the empty result is due to the last character alone.
        const QString broken = u"Call tomorrow at 9am "_s + QChar(0xD800);
        QVERIFY(CaptureParser(thursdayEvening, paris).parse(broken).isEmpty());
        QVERIFY(!CaptureParser::firstMatch(u"tomorrow"_s, broken));
        // The emoji is also stored as surrogates, but as a proper pair. It shows that the refusal
        // concerns broken text and not characters outside the basic plane.
        QVERIFY(!CaptureParser(thursdayEvening, paris).parse(u"Call tomorrow 😀 at 9am"_s).isEmpty());
    }

    void parse_data()
    {
        // The columns are a clock, a sentence, then date and phrase for the reminder, date and
        // phrase for the deadline, and rule and phrase for the repeat. Rows are streamed by
        // position, and six of the columns are strings, so two swapped values would not be caught
        // by their type.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("remindAt");
        QTest::addColumn<QString>("remindPhrase");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("duePhrase");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("repeatPhrase");

        // Streams the first two cells and hands back the row, so that each case goes on with the
        // six expected values.
        auto row = [](const char* name, const QDateTime& now, const QString& sentence) -> QTestData& {
            return QTest::newRow(name) << now << sentence;
        };
        // An empty string stands for "absent" in the six expected columns, since local(),
        // describe() and text() all give one for a missing value.
        const QString none;

        // Nothing to find.
        row("empty", thursdayEvening, u""_s) << none << none << none << none << none << none;
        row("no dates", thursdayEvening, u"Buy milk and eggs"_s) << none << none << none << none << none << none;
        // A bare hour needs am or pm, minutes or the French h to count as a time.
        row("at 9 is no clock time", thursdayEvening, u"Call at 9"_s) << none << none << none << none << none << none;

        // A time alone: today, or tomorrow once it has passed (equal counts as passed).
        row("at 9am after nine", thursdayTen, u"Call Quenlo at 9am"_s)
            << u"2025-03-14 09:00"_s << u"at 9am"_s << none << none << none << none;
        row("at 9am before nine", thursdayMorning, u"Call Quenlo at 9am"_s)
            << u"2025-03-13 09:00"_s << u"at 9am"_s << none << none << none << none;
        // At exactly 09:00 the reminder goes to 14 March; a reminder for this very moment would
        // already be due.
        row("at 9am at nine sharp", at(2025, 3, 13, 9, 0), u"Call Quenlo at 9am"_s)
            << u"2025-03-14 09:00"_s << u"at 9am"_s << none << none << none << none;
        row("12am", thursdayEvening, u"Pay rent 12am"_s)
            << u"2025-03-14 00:00"_s << u"12am"_s << none << none << none << none;
        // 12am is midnight, 00:00. On 13 March that has long passed at 19:30, so the result is the
        // midnight that begins the 14th.
        row("12pm", thursdayEvening, u"Lunch 12pm"_s)
            << u"2025-03-14 12:00"_s << u"12pm"_s << none << none << none << none;
        // The hour is already past noon, so pm adds nothing to it; 12 more would give 25, which no
        // clock shows.
        row("13pm is 13:00", thursdayEvening, u"Call 13pm"_s)
            << u"2025-03-14 13:00"_s << u"13pm"_s << none << none << none << none;
        row("colon", thursdayEvening, u"Call at 9:30"_s)
            << u"2025-03-14 09:30"_s << u"at 9:30"_s << none << none << none << none;
        // Without am or pm the hour is read on the 24-hour clock and not moved to the afternoon,
        // though 13:30 might seem likelier.
        row("1:30 is at night", thursdayEvening, u"Backup 1:30"_s)
            << u"2025-03-14 01:30"_s << u"1:30"_s << none << none << none << none;
        // 20:00 is still ahead of 19:30, and the day word and the time form one phrase.
        row("tonight at 8pm", thursdayEvening, u"Dinner tonight at 8pm"_s)
            << u"2025-03-13 20:00"_s << u"tonight at 8pm"_s << none << none << none << none;

        // A day word keeps its time even when it has passed.
        row("today at 9am, passed", thursdayTen, u"Call Quenlo today at 9am"_s)
            << u"2025-03-13 09:00"_s << u"today at 9am"_s << none << none << none << none;
        // The evening stands for 19:00. At 21:00 that is two hours ago, and it is kept because the
        // sentence named the day.
        row("ce soir at 21:00", at(2025, 3, 13, 21, 0), u"Rappeler ce soir"_s)
            << u"2025-03-13 19:00"_s << u"ce soir"_s << none << none << none << none;
        row("demain à 9h", thursdayEvening, u"Appeler Quenlo demain à 9h"_s)
            << u"2025-03-14 09:00"_s << u"demain à 9h"_s << none << none << none << none;
        // A part of day supplies the hour where no clock time is given: 14:00 for the afternoon
        // and, in the next row, 12:00 for midi. A day word alone gets 09:00.
        row("tomorrow afternoon", thursdayEvening, u"Review tomorrow afternoon"_s)
            << u"2025-03-14 14:00"_s << u"tomorrow afternoon"_s << none << none << none << none;
        row("lundi midi", thursdayEvening, u"Déjeuner lundi midi"_s)
            << u"2025-03-17 12:00"_s << u"lundi midi"_s << none << none << none << none;
        // Next week means its Monday at 09:00. From Sunday the 16th that is one day away; from
        // Monday the 10th, in the next row, it is the full seven.
        row("next week on a Sunday", sundayMorning, u"Plan next week"_s)
            << u"2025-03-17 09:00"_s << u"next week"_s << none << none << none << none;
        row("la semaine prochaine on a Monday", mondayMorning, u"Voir la semaine prochaine"_s)
            << u"2025-03-17 09:00"_s << u"la semaine prochaine"_s << none << none << none << none;
        row("après-demain", thursdayEvening, u"Relancer après-demain"_s)
            << u"2025-03-15 09:00"_s << u"après-demain"_s << none << none << none << none;
        // The clock stands on a Thursday, so the name means the 20th and not today, even though
        // 09:00 today has passed anyway. The deadline on a Friday below follows the same rule and
        // moves from the 14th to the 21st.
        row("a weekday name today is next week", thursdayEvening, u"Call on Thursday"_s)
            << u"2025-03-20 09:00"_s << u"on Thursday"_s << none << none << none << none;

        // Deadlines.
        row("avant vendredi", thursdayEvening, u"Envoyer le deck avant vendredi"_s)
            << none << none << u"2025-03-14 12:00"_s << u"avant vendredi"_s << none << none;
        row("avant vendredi on a Friday", fridayEvening, u"Envoyer le deck avant vendredi"_s)
            << none << none << u"2025-03-21 12:00"_s << u"avant vendredi"_s << none << none;
        row("avant la semaine prochaine", thursdayEvening, u"Finir avant la semaine prochaine"_s)
            << none << none << u"2025-03-17 12:00"_s << u"avant la semaine prochaine"_s << none << none;
        row("pour demain", thursdayEvening, u"Acheter du pain pour demain"_s)
            << none << none << u"2025-03-14 12:00"_s << u"pour demain"_s << none << none;
        // The deadline takes the words "by Friday" and falls at noon, as deadlines here do
        // whatever time is said. The time left over becomes a reminder with a phrase of its own.
        row("by Friday at 3pm", thursdayEvening, u"Send the deck by Friday at 3pm"_s)
            << u"2025-03-14 15:00"_s << u"at 3pm"_s << u"2025-03-14 12:00"_s << u"by Friday"_s << none << none;
        // This row shows where the reminder's day comes from. At 19:30 a lone 3pm would move on to
        // 14 March, but the result stays on the 13th, so the time has taken the day of the
        // deadline and does not roll.
        row("by today at 3pm, passed", thursdayEvening, u"Send the deck by today at 3pm"_s)
            << u"2025-03-13 15:00"_s << u"at 3pm"_s << u"2025-03-13 12:00"_s << u"by today"_s << none << none;
        // With a day word of its own, the reminder keeps that day, Tuesday the 11th, and leaves
        // Friday to the deadline.
        row("a reminder day and a deadline", mondayMorning, u"Call Quenlo tomorrow before Friday"_s)
            << u"2025-03-11 09:00"_s << u"tomorrow"_s << u"2025-03-14 12:00"_s << u"before Friday"_s << none << none;

        // The French hour form looks only at its first match.
        row("25h", thursdayEvening, u"Appeler 25h"_s) << none << none << none << none << none << none;
        // The refused 25h uses up this form's only try, so the valid 9h after it is not reached.
        row("25h à 9h", thursdayEvening, u"Appeler 25h à 9h"_s) << none << none << none << none << none << none;

        // Repeats.
        row("every monday", thursdayEvening, u"every monday"_s)
            << u"2025-03-17 09:00"_s << none << none << none << weekly({2}) << u"every monday"_s;
        row("tous les lundis et jeudis", thursdayEvening, u"Sport tous les lundis et jeudis"_s)
            << u"2025-03-17 09:00"_s << none << none << none << weekly({2, 5}) << u"tous les lundis et jeudis"_s;
        // The days come back in ascending order, {2, 6}, not as spoken. The first reminder is the
        // nearest of them, Friday the 14th, and not the first in the list.
        row("every friday, monday", thursdayEvening, u"Report every friday, monday"_s)
            << u"2025-03-14 09:00"_s << none << none << none << weekly({2, 6}) << u"every friday, monday"_s;
        // Both names map to day 2, and the rule holds it once.
        row("lundi and monday once", thursdayEvening, u"Gym every lundi and monday"_s)
            << u"2025-03-17 09:00"_s << none << none << none << weekly({2}) << u"every lundi and monday"_s;
        row("every weekday is the preset", thursdayEvening, u"Stand-up every weekday"_s)
            << u"2025-03-14 09:00"_s << none << none << none << preset(RepeatRule::Preset::Weekdays)
            << u"every weekday"_s;
        row("every weekend", thursdayEvening, u"Hike every weekend"_s)
            << u"2025-03-15 09:00"_s << none << none << none << preset(RepeatRule::Preset::Weekends)
            << u"every weekend"_s;
        row("tous les week-ends", thursdayEvening, u"Marché tous les week-ends"_s)
            << u"2025-03-15 09:00"_s << none << none << none << preset(RepeatRule::Preset::Weekends)
            << u"tous les week-ends"_s;
        // Every second week is a weekly rule with interval 2 and no named day. With no day to wait
        // for, the first reminder is the next 09:00, here on Friday the 14th.
        row("toutes les deux semaines", thursdayEvening, u"Ménage toutes les deux semaines"_s)
            << u"2025-03-14 09:00"_s << none << none << none << weekly({}, 2) << u"toutes les deux semaines"_s;
        row("biweekly", thursdayEvening, u"Payroll biweekly"_s)
            << u"2025-03-14 09:00"_s << none << none << none << weekly({}, 2) << u"biweekly"_s;
        row("every 2 weeks is no phrase", thursdayEvening, u"Payroll every 2 weeks"_s)
            << none << none << none << none << none << none;
        row("chaque année", thursdayEvening, u"Impôts chaque année"_s)
            << u"2025-03-14 09:00"_s << none << none << none << preset(RepeatRule::Preset::Yearly) << u"chaque année"_s;
        row("chaque annee", thursdayEvening, u"Impôts chaque annee"_s)
            << u"2025-03-14 09:00"_s << none << none << none << preset(RepeatRule::Preset::Yearly) << u"chaque annee"_s;
        row("tous les jours", thursdayEvening, u"Arroser tous les jours"_s)
            << u"2025-03-14 09:00"_s << none << none << none << preset(RepeatRule::Preset::Daily)
            << u"tous les jours"_s;
        // The connector is taken with the list even when no further weekday follows, so whoever
        // removes the phrase from the sentence is left with "call Quenlo".
        row("a trailing connector stays in the phrase", thursdayEvening, u"every monday and call Quenlo"_s)
            << u"2025-03-17 09:00"_s << none << none << none << weekly({2}) << u"every monday and"_s;
        row("the weekday list wins over a preset", thursdayEvening, u"every monday and daily"_s)
            << u"2025-03-17 09:00"_s << none << none << none << weekly({2}) << u"every monday and"_s;
        row("case of the sentence kept", thursdayEvening, u"EVERY MONDAY"_s)
            << u"2025-03-17 09:00"_s << none << none << none << weekly({2}) << u"EVERY MONDAY"_s;
        // The deadline gives the task its date, so the rule is reported without a reminder.
        // Compare the "tous les jours" row, where the same preset without a deadline starts on the
        // 14th.
        row("a repeat with a deadline has no first fire", thursdayEvening, u"Report every day by Friday"_s)
            << none << none << u"2025-03-14 12:00"_s << u"by Friday"_s << preset(RepeatRule::Preset::Daily)
            << u"every day"_s;

        // Mended: connectors are whole words.
        row("connector needs a boundary", thursdayEvening, u"Call every Monday Andrew"_s)
            << u"2025-03-17 09:00"_s << none << none << none << weekly({2}) << u"every Monday"_s;
        row("et needs a boundary", thursdayEvening, u"Call every Monday Etienne"_s)
            << u"2025-03-17 09:00"_s << none << none << none << weekly({2}) << u"every Monday"_s;
        // Mended: the phrase inside a longer word stays.
        row("a name holding the phrase", thursdayEvening, u"Call Dailyn daily"_s)
            << u"2025-03-14 09:00"_s << none << none << none << preset(RepeatRule::Preset::Daily) << u"daily"_s;
        // Mended: "." separates minutes.
        row("9.30pm", thursdayEvening, u"Dinner 9.30pm"_s)
            << u"2025-03-13 21:30"_s << u"9.30pm"_s << none << none << none << none;
        row("10.30am", thursdayEvening, u"Gym at 10.30am"_s)
            << u"2025-03-14 10:30"_s << u"at 10.30am"_s << none << none << none << none;
        // A point needs two digits of minutes after it, and the "5pm" that remains must not be
        // picked out as a time either.
        row("1.5pm is no time", thursdayEvening, u"Call 1.5pm"_s) << none << none << none << none << none << none;
        // Mended: a time the clock cannot show is no time; the next form gets its turn.
        row("25:00", thursdayEvening, u"Call at 25:00"_s) << none << none << none << none << none << none;
        // The refused time does not spoil the day word: tomorrow stands alone and gets 09:00, and
        // the phrase leaves "at 24:00" out.
        row("24:00 tomorrow", thursdayEvening, u"Call tomorrow at 24:00"_s)
            << u"2025-03-14 09:00"_s << u"tomorrow"_s << none << none << none << none;
        row("9:75pm tomorrow", thursdayEvening, u"Call tomorrow at 9:75pm"_s)
            << u"2025-03-14 09:00"_s << u"tomorrow"_s << none << none << none << none;
        row("9h75", thursdayEvening, u"Appeler demain 9h75"_s)
            << u"2025-03-14 09:00"_s << u"demain"_s << none << none << none << none;
        // 75 minutes rule out both the reading with pm and the one without, after which the h form
        // finds 10h15. This differs from the 25h row, where the refused and the valid time share
        // one form.
        row("refused forms leave the French form its turn", thursdayEvening, u"Appeler 9:75pm ou 10h15"_s)
            << u"2025-03-14 10:15"_s << u"10h15"_s << none << none << none << none;
        // Mended: a weekly rule's first reminder falls on one of its days.
        row("weekday rule after its time on a Friday", fridayEvening, u"Stand-up every weekday at 9:30"_s)
            << u"2025-03-17 09:30"_s << u"at 9:30"_s << none << none << preset(RepeatRule::Preset::Weekdays)
            << u"every weekday"_s;
        // 18:00 is still ahead on this Thursday, but Thursday is not in the rule. The next two
        // rows use the same sentence on a Monday: at 10:00 that evening counts, and at 21:00
        // Wednesday the 12th is next.
        row("monday and wednesday, said on a Thursday", thursdayTen, u"each monday and wednesday at 6pm yoga"_s)
            << u"2025-03-17 18:00"_s << u"at 6pm"_s << none << none << weekly({2, 4}) << u"each monday and wednesday"_s;
        row("monday and wednesday, on a Monday before", mondayMorning, u"each monday and wednesday at 6pm yoga"_s)
            << u"2025-03-10 18:00"_s << u"at 6pm"_s << none << none << weekly({2, 4}) << u"each monday and wednesday"_s;
        row("monday and wednesday, on a Monday after", mondayNight, u"each monday and wednesday at 6pm yoga"_s)
            << u"2025-03-12 18:00"_s << u"at 6pm"_s << none << none << weekly({2, 4}) << u"each monday and wednesday"_s;
        row("a part of day counts as a time too", thursdayEvening, u"Run every monday morning"_s)
            << u"2025-03-17 09:00"_s << u"morning"_s << none << none << weekly({2}) << u"every monday"_s;

        // Unicode spaces, accents and case.
        row("no-break space before am", thursdayEvening, u"Call at 9\u00A0am"_s)
            << u"2025-03-14 09:00"_s << u"at 9\u00A0am"_s << none << none << none << none;
        row("à before the time", thursdayEvening, u"Appeler demain à 9:30"_s)
            << u"2025-03-14 09:30"_s << u"demain à 9:30"_s << none << none << none << none;
        row("narrow no-break spaces around h", thursdayEvening, u"Appeler 9\u202Fh\u202F30"_s)
            << u"2025-03-14 09:30"_s << u"9\u202Fh\u202F30"_s << none << none << none << none;
        row("no-break space in a repeat", thursdayEvening, u"Call every\u00A0Monday"_s)
            << u"2025-03-17 09:00"_s << none << none << none << weekly({2}) << u"every\u00A0Monday"_s;
        row("APRÈS-MIDI", thursdayEvening, u"Réunion demain APRÈS-MIDI"_s)
            << u"2025-03-14 14:00"_s << u"demain APRÈS-MIDI"_s << none << none << none << none;
        row("AUJOURD’HUI", thursdayTen, u"Finir AUJOURD’HUI"_s)
            << u"2025-03-13 09:00"_s << u"AUJOURD’HUI"_s << none << none << none << none;
        // The digit is the Arabic-Indic nine, so this is 21:00, still ahead of 19:30. Reading
        // digits has to use their Unicode value and not their distance from '0'.
        row("digits of another script", thursdayEvening, u"Call at \u0669pm"_s)
            << u"2025-03-13 21:00"_s << u"at \u0669pm"_s << none << none << none << none;

        // French typed without accents reads as the accented words.
        row("apres-demain", thursdayEvening, u"Relancer apres-demain"_s)
            << u"2025-03-15 09:00"_s << u"apres-demain"_s << none << none << none << none;
        row("APRES DEMAIN", thursdayEvening, u"Relancer APRES DEMAIN"_s)
            << u"2025-03-15 09:00"_s << u"APRES DEMAIN"_s << none << none << none << none;
        row("jeudi apres-midi", thursdayEvening, u"Réunion jeudi apres-midi"_s)
            << u"2025-03-20 14:00"_s << u"jeudi apres-midi"_s << none << none << none << none;
        // The phrase is put together as day, time, part of day, and not cut from the sentence, so
        // "demain 15h apres-midi" does not occur in the text as written. The 15:00 that was said
        // wins over the 14:00 of the afternoon.
        row("apres-midi with a time keeps the time", thursdayEvening, u"Réunion demain apres-midi 15h"_s)
            << u"2025-03-14 15:00"_s << u"demain 15h apres-midi"_s << none << none << none << none;
        row("pour apres-demain", thursdayEvening, u"Rendre le dossier pour apres-demain"_s)
            << none << none << u"2025-03-15 12:00"_s << u"pour apres-demain"_s << none << none;
        row("demain a 9h", thursdayEvening, u"Appeler Quenlo demain a 9h"_s)
            << u"2025-03-14 09:00"_s << u"demain a 9h"_s << none << none << none << none;
        row("jours ouvres", thursdayEvening, u"Point jours ouvres"_s)
            << u"2025-03-14 09:00"_s << none << none << none << preset(RepeatRule::Preset::Weekdays)
            << u"jours ouvres"_s;

        // Clock changes in Paris: 30 March 2025 skips 02:00–03:00, 26 October repeats it.
        row("a skipped time moves past the gap", at(2025, 3, 30, 1, 0), u"Call at 2:30am"_s)
            << u"2025-03-30 03:00"_s << u"at 2:30am"_s << none << none << none << none;
        // The first try is 02:30, moved to 03:00 by the gap, which has passed at 04:00. The roll
        // adds a day to that moved time, so the 31st gets 03:00 although 02:30 exists on it.
        row("the roll keeps the moved wall time", at(2025, 3, 30, 4, 0), u"Call at 2:30am"_s)
            << u"2025-03-31 03:00"_s << u"at 2:30am"_s << none << none << none << none;
        row("tomorrow over the gap", at(2025, 3, 29, 12, 0), u"Call tomorrow at 2:30am"_s)
            << u"2025-03-30 03:00"_s << u"tomorrow at 2:30am"_s << none << none << none << none;
        // On this day noon comes eleven hours after midnight. Adding twelve hours to the start of
        // the day would give 13:00, so the deadline has to be set as wall time.
        row("a deadline on the short day", at(2025, 3, 29, 12, 0), u"Finish by tomorrow"_s)
            << none << none << u"2025-03-30 12:00"_s << u"by tomorrow"_s << none << none;
    }

    void parse()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, sentence);
        QFETCH(QString, remindAt);
        QFETCH(QString, remindPhrase);
        QFETCH(QString, dueDate);
        QFETCH(QString, duePhrase);
        QFETCH(QString, repeat);
        QFETCH(QString, repeatPhrase);

        // A new parser is made for each row because the clock is given to its constructor.
        const CaptureParser::Result result = CaptureParser(now, paris).parse(sentence);
        QCOMPARE(local(result.remindAt), remindAt);
        QCOMPARE(text(result.remindPhrase), remindPhrase);
        QCOMPARE(local(result.dueDate), dueDate);
        QCOMPARE(text(result.duePhrase), duePhrase);
        QCOMPARE(describe(result.repeatRule), repeat);
        QCOMPARE(text(result.repeatPhrase), repeatPhrase);
        // A phrase is absent, never empty.
        QVERIFY(!result.remindPhrase || !result.remindPhrase->isEmpty());
        // The deadline's phrase has no such check, so an empty one would pass as absent.
        QVERIFY(!result.repeatPhrase || !result.repeatPhrase->isEmpty());
    }

    // A wall time the clocks show twice is the first of the two.
    void repeatedTimeIsTheFirst()
    {
        // 02:30 comes at 00:30 UTC in summer time and again at 01:30 UTC in winter time. local()
        // would print both alike, so the instants themselves are compared.
        const auto result = CaptureParser(at(2025, 10, 25, 12, 0), paris).parse(u"Call tomorrow at 2:30am");
        QVERIFY(result.remindAt);
        QCOMPARE(*result.remindAt, QDateTime(QDate(2025, 10, 26), QTime(0, 30), Qt::UTC));
    }

    void resolveDay_data()
    {
        // The zone travels as its name and is built in the test, which lets one row use a zone
        // other than Paris.
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QDateTime>("start");

        const QTimeZone saoPaulo("America/Sao_Paulo");
        QTest::newRow("today") << u"Europe/Paris"_s << thursdayEvening << u"Today"_s << at(2025, 3, 13, 0, 0);
        QTest::newRow("aujourd'hui") << u"Europe/Paris"_s << thursdayEvening << u"aujourd'hui"_s
                                     << at(2025, 3, 13, 0, 0);
        QTest::newRow("après demain") << u"Europe/Paris"_s << thursdayEvening << u"après demain"_s
                                      << at(2025, 3, 15, 0, 0);
        QTest::newRow("apres-demain") << u"Europe/Paris"_s << thursdayEvening << u"apres-demain"_s
                                      << at(2025, 3, 15, 0, 0);
        QTest::newRow("vendredi on Thursday")
            << u"Europe/Paris"_s << thursdayEvening << u"VENDREDI"_s << at(2025, 3, 14, 0, 0);
        QTest::newRow("next week on Monday")
            << u"Europe/Paris"_s << mondayMorning << u"next week"_s << at(2025, 3, 17, 0, 0);
        // An invalid date-time stands for "no day"; the test puts the same value in place of an
        // absent result before it compares.
        QTest::newRow("unknown word") << u"Europe/Paris"_s << thursdayEvening << u"someday"_s << QDateTime();
        // Sao Paulo skipped midnight on 4 November 2018: that day starts at 01:00.
        QTest::newRow("a day without midnight")
            << u"America/Sao_Paulo"_s << QDateTime(QDate(2018, 11, 3), QTime(12, 0), saoPaulo) << u"demain"_s
            << QDateTime(QDate(2018, 11, 4), QTime(1, 0), saoPaulo);
    }

    void resolveDay()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, now);
        QFETCH(QString, word);
        QFETCH(QDateTime, start);
        const auto day = CaptureParser(now, QTimeZone(zone.toUtf8())).resolveDay(word);
        QCOMPARE(day.value_or(QDateTime()), start);
    }

    void firstMatch()
    {
        // The capital B is matched by a lower-case pattern, so the search ignores case without
        // being told to.
        const auto match = CaptureParser::firstMatch(u"(a)|(b)"_s, u"xxB");
        QVERIFY(match);
        QCOMPARE(match->text, u"B"_s);
        // The alternative that took no part keeps its place as a null string, so group numbers
        // stay in step with the pattern.
        QCOMPARE(match->groups, QStringList({QString(), u"B"_s}));
        QVERIFY(!CaptureParser::firstMatch(u"(a)"_s, u"xyz"));
        // A pattern that does not compile gives no match instead of failing.
        QVERIFY(!CaptureParser::firstMatch(u"(unclosed"_s, u"unclosed"));
        // Word boundaries beside accented letters.
        QCOMPARE(CaptureParser::firstMatch(u"\\bà\\b"_s, u"demain à 9")->text, u"à"_s);
    }

    void weekdayTable()
    {
        const auto& table = CaptureParser::weekdayTable();
        // Seven days in two languages. The numbers run from Sunday as 1 to Saturday as 7, unlike
        // Qt's own dayOfWeek(), where Monday is 1.
        QCOMPARE(table.size(), 14);
        QCOMPARE(table.value(u"dimanche"_s), 1);
        QCOMPARE(table.value(u"saturday"_s), 7);
        QCOMPARE(table.value(u"lundi"_s), table.value(u"monday"_s));
    }

    void replacingWholeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("result");

        // The tests use "|" as the replacement, so the rows show exactly where a cut begins and
        // ends and that the spaces beside it stay.
        QTest::newRow("every occurrence, any case")
            << u"Every day water the plants every day"_s << u"every day"_s << u"| water the plants |"_s;
        QTest::newRow("inside a word stays") << u"Call Dailyn daily"_s << u"daily"_s << u"Call Dailyn |"_s;
        QTest::newRow("a word before") << u"Xdaily daily"_s << u"daily"_s << u"Xdaily |"_s;
        // The accented é counts as a letter, so this is a longer word; a boundary that knew just
        // ASCII would cut it.
        QTest::newRow("an accented letter joins") << u"dailyé daily"_s << u"daily"_s << u"dailyé |"_s;
        // The phrase ends in a comma, so no word can run on past it and no boundary is asked for
        // there, though "Bob" follows at once.
        QTest::newRow("an edge that is no letter")
            << u"Call every monday,Bob"_s << u"every monday,"_s << u"Call |Bob"_s;
        QTest::newRow("punctuation around") << u"(daily)"_s << u"daily"_s << u"(|)"_s;
        QTest::newRow("nothing found") << u"Call Bob"_s << u"daily"_s << u"Call Bob"_s;
    }

    void replacingWholeWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, phrase);
        QFETCH(QString, result);
        QCOMPARE(CaptureParser::replacingWholeWords(text, phrase, u"|"), result);
    }

    // Parsers on several threads at once share the compiled expressions and agree.
    void parsesFromAnyThread()
    {
        const QStringList sentences{u"Call Quenlo tomorrow at 9am"_s, u"Envoyer le deck avant vendredi"_s,
            u"Stand-up every weekday at 9:30"_s, u"Réunion demain APRÈS-MIDI"_s};
        // The expected results are worked out on this thread first, so the workers just read them.
        QList<CaptureParser::Result> expected;
        for (const QString& sentence : sentences)
            expected.append(CaptureParser(thursdayEvening, paris).parse(sentence));
        // Eight jobs; the numbers in them are not used by the lambda.
        QList<int> rounds(8);
        std::iota(rounds.begin(), rounds.end(), 0);
        // The lambda holds references to locals, which works because blockingMapped() returns
        // after the last job has ended.
        const QList<bool> agreed = QtConcurrent::blockingMapped(rounds, [&](int) {
            for (int i = 0; i < 200; ++i) {
                // Cycles through the sentences, so 200 turns parse each of the four 50 times, with
                // different patterns in use at once.
                const qsizetype k = i % sentences.size();
                // The verdict goes back as a bool because QTest's macros return from the function
                // they stand in without a value, which this lambda cannot do.
                if (CaptureParser(thursdayEvening, paris).parse(sentences[k]) != expected[k])
                    return false;
            }
            return true;
        });
        QVERIFY(!agreed.contains(false));
    }
};

// The test needs no window system, so it runs without a display.
QTEST_GUILESS_MAIN(CaptureParserTest)
#include "captureparsertest.moc"
