/*
 * Rewrites recognised words in one pass from left to right. At each position a clock time is tried
 * first and may take several words; a word that starts no time is copied, with a capital when it
 * is a weekday, a month or "I". Comparisons are exact against lower-case tables, so the input is
 * expected in lower case. The number tables also carry values by position, which the readers turn
 * into hours and minutes.
 */
#include "transcriptformat.h"

#include <QList>
#include <QStringList>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The order matters: the hour is the position plus one, and the first nine entries double as the
// units of minutes.
constexpr std::array<QStringView, 12> hourWords{
    u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine", u"ten", u"eleven", u"twelve"};
constexpr std::array<QStringView, 10> teenWords{u"ten", u"eleven", u"twelve", u"thirteen", u"fourteen", u"fifteen",
    u"sixteen", u"seventeen", u"eighteen", u"nineteen"};
constexpr std::array<QStringView, 4> tensWords{u"twenty", u"thirty", u"forty", u"fifty"};
constexpr std::array<QStringView, 7> weekdays{
    u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday", u"sunday"};
// "march" and "may" are left out because they need their neighbours to be told from verbs;
// isAmbiguousMonth decides on them.
constexpr std::array<QStringView, 10> plainMonths{
    u"january", u"february", u"april", u"june", u"july", u"august", u"september", u"october", u"november", u"december"};
// Words after which an hour with minutes is a clock time even without am or pm.
constexpr std::array<QStringView, 8> timePrepositions{
    u"at", u"by", u"before", u"after", u"around", u"until", u"till", u"from"};

template <std::size_t N> std::optional<int> indexIn(const std::array<QStringView, N>& words, QStringView word)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (words[i] == word)
            return int(i);
    }
    return std::nullopt;
}

// Accepts one to nine and refuses ten and above, so "twenty ten" is read as 20 with "ten" left
// over, not as 30.
std::optional<int> unitValue(QStringView word)
{
    const std::optional<int> index = indexIn(hourWords, word);
    if (index && *index < 9)
        return *index + 1;
    return std::nullopt;
}

struct Clock
{
    int hour = 0;
    // Empty when no minutes were spoken, which differs from zero: "nine am" gives "9 am", while
    // "nine o'clock" gives "9:00".
    std::optional<int> minutes;
    QString meridiem;
    /// How many words the time took.
    int length = 0;
};

// Minutes after an hour word: "o'clock", "oh five", "ten" to "nineteen", "twenty" to "fifty"
// with an optional unit. Gives the minutes and how many words they took.
std::optional<std::pair<int, int>> readMinutes(const QStringList& words, int at)
{
    const QStringView word = at < words.size() ? QStringView(words[at]) : QStringView();
    const QStringView next = at + 1 < words.size() ? QStringView(words[at + 1]) : QStringView();
    if (word == u"o'clock")
        return std::pair(0, 1);
    // "oh" needs a unit after it: "oh five" gives 5 and takes two words, while "oh" before
    // anything else gives no minutes.
    if (word == u"oh" || word == u"o") {
        if (const auto unit = unitValue(next))
            return std::pair(*unit, 2);
        return std::nullopt;
    }
    if (const auto teen = indexIn(teenWords, word))
        return std::pair(10 + *teen, 1);
    if (const auto tens = indexIn(tensWords, word)) {
        // For "thirty five" the position is 1, so the value is 20 + 10 = 30, and the unit makes it
        // 35 over two words.
        const int value = 20 + 10 * *tens;
        if (const auto unit = unitValue(next))
            return std::pair(value + *unit, 2);
        return std::pair(value, 1);
    }
    return std::nullopt;
}

// "am", "pm", "a.m.", "p.m.", or the letters apart ("a m"). Gives the text and how many words it took.
std::optional<std::pair<QString, int>> readMeridiem(const QStringList& words, int at)
{
    const QStringView word = at < words.size() ? QStringView(words[at]) : QStringView();
    const QStringView next = at + 1 < words.size() ? QStringView(words[at + 1]) : QStringView();
    if (word == u"am" || word == u"a.m.")
        return std::pair(u"am"_s, 1);
    if (word == u"pm" || word == u"p.m.")
        return std::pair(u"pm"_s, 1);
    if ((word == u"a" || word == u"p") && next == u"m")
        return std::pair(word + u'm', 2);
    return std::nullopt;
}

// Reads an hour, then optional minutes, then an optional am or pm, each starting where the last
// one ended. For "nine thirty p m" the length grows from 1 to 2 to 4, and the caller skips that
// many words. Nothing is consumed when the result is empty, so the words stay as spoken.
std::optional<Clock> readClock(const QStringList& words, int at)
{
    const std::optional<int> hour = indexIn(hourWords, words[at]);
    if (!hour)
        return std::nullopt;
    Clock clock{*hour + 1, std::nullopt, {}, 1};
    if (const auto minutes = readMinutes(words, at + 1)) {
        clock.minutes = minutes->first;
        clock.length += minutes->second;
    }
    if (const auto meridiem = readMeridiem(words, at + clock.length)) {
        clock.meridiem = meridiem->first;
        clock.length += meridiem->second;
    }
    // value() gives an empty string past the end of the list, so an hour as the last word is
    // handled too.
    const bool oClock = words.value(at + 1) == u"o'clock";
    const bool afterPreposition = at > 0 && indexIn(timePrepositions, words[at - 1]).has_value();
    // An hour alone is a time only with am or pm; with minutes, also after "at" and its kind.
    if (!clock.meridiem.isEmpty() || oClock || (clock.minutes && afterPreposition))
        return clock;
    return std::nullopt;
}

QString clockText(const Clock& clock)
{
    QString text = QString::number(clock.hour);
    // Minutes are padded to two digits, so "nine oh five pm" becomes "9:05 pm".
    if (clock.minutes)
        text += u':' + QString::number(*clock.minutes).rightJustified(2, u'0');
    if (!clock.meridiem.isEmpty())
        text += u' ' + clock.meridiem;
    return text;
}

QString capitalized(const QString& word)
{
    return word.isEmpty() ? word : word.front().toUpper() + word.mid(1);
}

// Takes digits or the words for one to nineteen and the tens up to fifty. The empty test comes
// first because front() needs a character, and the caller passes an empty word at the end of the
// sentence.
bool isNumberWord(QStringView word)
{
    return !word.isEmpty()
        && (word.front().isDigit() || indexIn(hourWords, word) || indexIn(teenWords, word) || indexIn(tensWords, word));
}

// "may" and "march" are verbs too: they are months only next to a day or after "in" and its kind.
bool isAmbiguousMonth(const QStringList& words, int at)
{
    if (words[at] != u"may" && words[at] != u"march")
        return false;
    static const QStringList before{u"in"_s, u"of"_s, u"by"_s, u"before"_s, u"until"_s, u"since"_s};
    // "in may" and "march five" pass; "you may go" fails both tests and keeps its small letter.
    return (at > 0 && before.contains(words[at - 1])) || isNumberWord(words.value(at + 1));
}

bool isI(QStringView word)
{
    // The apostrophe form covers "i'm" and "i'll" without catching words such as "it".
    return word == u"i" || word.startsWith(u"i'");
}

} // namespace

QString formatTranscript(QStringView rawWords)
{
    const QStringList words = rawWords.toString().split(u' ', Qt::SkipEmptyParts);
    QStringList out;
    out.reserve(words.size());
    for (int i = 0; i < words.size();) {
        // A clock's length is at least 1, so the loop moves forward on either path.
        if (const std::optional<Clock> clock = readClock(words, i)) {
            out.append(clockText(*clock));
            i += clock->length;
            continue;
        }
        const QString& word = words[i];
        const bool proper
            = indexIn(weekdays, word) || indexIn(plainMonths, word) || isAmbiguousMonth(words, i) || isI(word);
        out.append(proper ? capitalized(word) : word);
        ++i;
    }
    // Applied last, so it works on the finished piece: a sentence that opens with a time starts
    // with a digit, which has no capital and stays as it is. Empty input skips this and gives an
    // empty string.
    if (!out.isEmpty())
        out.front() = capitalized(out.front());
    return out.join(u' ');
}
