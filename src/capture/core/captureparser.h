#pragma once

#include "model/repeatrule.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimeZone>
#include <optional>

/// Reads one captured sentence, typed or dictated, in French or English, and finds in it a
/// reminder time, a deadline and a repeat rule, with the exact phrases that gave each, so that a
/// caller can show them as chips or cut them from a title. It never changes the sentence.
///
/// A parser is a small value made afresh for each sentence from the present instant and the
/// user's time zone. Parsing is pure and may run on any thread: the only shared state is the set
/// of compiled expressions, built once per process.
class CaptureParser
{
public:
    /// What the sentence holds; every field is empty when nothing was recognised.
    struct Result
    {
        /// The reminder instant.
        std::optional<QDateTime> remindAt;
        /// The deadline: 12:00 of its day in the parser's time zone.
        std::optional<QDateTime> dueDate;
        /// The day, clock and part-of-day words that gave `remindAt`, trimmed and joined with one
        /// space; empty when the reminder came from the repeat rule.
        std::optional<QString> remindPhrase;
        /// The whole deadline phrase exactly as written.
        std::optional<QString> duePhrase;
        std::optional<RepeatRule> repeatRule;
        /// The piece of the sentence that gave `repeatRule`, in the case the user wrote it.
        std::optional<QString> repeatPhrase;

        bool isEmpty() const { return *this == Result(); }
        friend bool operator==(const Result&, const Result&) = default;
    };

    /// A match of a pattern: the whole matched text and each capture group ("" for a group that
    /// took no part).
    struct Match
    {
        QString text;
        QStringList groups;
        friend bool operator==(const Match&, const Match&) = default;
    };

    /// A repeat rule and the phrase that gave it.
    struct RepeatMatch
    {
        RepeatRule rule;
        QString phrase;
        friend bool operator==(const RepeatMatch&, const RepeatMatch&) = default;
    };

    /// The parts of a result whose phrases a remainder leaves out.
    enum class Part
    {
        Reminder = 0x1,
        Deadline = 0x2,
        Repeat = 0x4,
    };
    Q_DECLARE_FLAGS(Parts, Part)
    static constexpr Parts everyPart{Part::Reminder, Part::Deadline, Part::Repeat};

    /// `now` is the reference instant (today is its day in `zone`); `zone` is the user's time zone.
    CaptureParser(QDateTime now, QTimeZone zone);

    /// `remainder`, when given, receives what is left of the sentence once the phrases that gave
    /// the `taken` parts of the result are out, runs of white space made one space: the words that
    /// title the task ("Call the dentist" of "Call the dentist tomorrow at 9am").
    Result parse(QStringView sentence, QString* remainder = nullptr, Parts taken = everyPart) const;

    /// The repeat phrase of a sentence: a list of weekdays after "every", "tous les"…, else the
    /// first of the preset phrase groups ("every day", "toutes les deux semaines"…).
    std::optional<RepeatMatch> parseRepeat(QStringView sentence) const;

    /// The first instant of the day a day word names ("demain", "next week", "vendredi"), or none.
    std::optional<QDateTime> resolveDay(QStringView word) const;

    /// The first match of `pattern` anywhere in `text`, searched without regard to case and with
    /// Unicode word boundaries; none when it does not match or does not compile. Each pattern is
    /// compiled once per process.
    static std::optional<Match> firstMatch(const QString& pattern, QStringView text);

    /// Weekday names, French and English, to weekday numbers (1 = Sunday … 7 = Saturday).
    static const QHash<QString, int>& weekdayTable();
    /// The alternation of every day word.
    static const QString& dayWordsPattern();
    /// Every pattern the parser searches with.
    static QStringList patterns();

    /// `text` with each occurrence of `phrase` that stands as whole words (no letter, digit or
    /// underscore joined to it on a side where the phrase itself begins or ends with one) replaced
    /// by `replacement`, compared without regard to case.
    static QString replacingWholeWords(QStringView text, QStringView phrase, QStringView replacement);

private:
    struct Clock
    {
        int hour = 0;
        int minute = 0;
        QString phrase;
    };

    std::optional<RepeatMatch> repeatIn(QStringView sentence) const;
    std::optional<QDate> resolveDate(QStringView word) const;
    std::optional<Clock> findClock(QStringView text) const;
    QDateTime reminderOnToday(QTime time, const std::optional<RepeatRule>& rule) const;

    QDateTime m_now;
    QTimeZone m_zone;
    QDate m_today;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CaptureParser::Parts)
