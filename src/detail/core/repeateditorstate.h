#pragma once

#include "model/repeatrule.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

/// The rule being composed in the custom repeat editor and every edit it allows. Fields of other
/// frequencies stay while the user edits (back to weekly shows the weekdays chosen before);
/// `normalized()` drops them when the rule is handed back.
class RepeatEditorState
{
public:
    /// What the anchor day supplies: its weekday (1 = Sunday … 7 = Saturday), day and month.
    struct AnchorValues
    {
        qint64 weekday = 2;
        qint64 day = 1;
        qint64 month = 1;

        static AnchorValues of(const QDateTime& anchor, const QTimeZone& zone);
        friend bool operator==(const AnchorValues&, const AnchorValues&) = default;
    };

    /// Starts from `rule` and applies the defaults of its frequency.
    RepeatEditorState(const RepeatRule& rule, const AnchorValues& anchor);

    const RepeatRule& rule() const { return m_rule; }
    const AnchorValues& anchor() const { return m_anchor; }

    /// Changes the frequency and fills its empty fields from the anchor.
    void setFreq(RepeatRule::Freq freq);
    /// Any value: the stepper keeps it within 1 to 999, a rule from elsewhere may hold another.
    void setInterval(qint64 interval) { m_rule.interval = interval; }
    void toggleWeekday(qint64 weekday) { toggle(m_rule.weekdays, weekday); }
    void toggleMonthDay(qint64 day) { toggle(m_rule.monthDays, day); }
    void toggleMonth(qint64 month) { toggle(m_rule.months, month); }
    /// Monthly: "On the…" (true) sets the anchor's position in its month, again at every tap;
    /// "Each" (false) drops the position and falls back to the anchor's day.
    void setMonthlyPosition(bool onThe);
    /// Yearly "Days of Week": the first of the anchor's weekday, or no position.
    void setYearlyDaysOfWeek(bool on);
    /// The position pickers change a position only when there is one.
    void setOrdinal(qint64 ordinal);
    void setKind(const RepeatRule::SetPos::Kind& kind);

    /// The rule with only the fields its frequency reads.
    RepeatRule normalized() const { return normalized(m_rule); }
    static RepeatRule normalized(RepeatRule rule);

    /// "Every week", "Every 3 months"… with the locale's digits.
    static QString intervalLabel(RepeatRule::Freq freq, qint64 interval, const QLocale& locale);
    /// The weekdays of the weekday row (1 = Sunday … 7 = Saturday) from the locale's first day.
    static QList<qint64> weekOrder(const QLocale& locale);
    /// Qt's day of the week (Monday = 1 … Sunday = 7) of a rule's weekday (Sunday = 1 … 7).
    static int qtDayOfWeek(qint64 weekday) { return int((weekday + 5) % 7 + 1); }
    /// Adds a missing value or removes a present one, never the last; the list stays sorted.
    static void toggle(std::optional<QList<qint64>>& list, qint64 value);

private:
    void applyDefaults();

    RepeatRule m_rule;
    AnchorValues m_anchor;
};
