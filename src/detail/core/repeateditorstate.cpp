/*
 * Holds a repeat rule while it is edited and fills in what its frequency needs from the anchor
 * day. The constructor and `setFreq` both end in `applyDefaults`, which fills only empty fields,
 * so earlier choices survive a change of frequency. The setters and toggles then work on that one
 * rule, and `normalized` returns a copy without the fields that the frequency doesn't use.
 * Weekdays count from Sunday = 1 throughout, so Qt's numbers are converted on the way in.
 */
#include "repeateditorstate.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>

using Freq = RepeatRule::Freq;

namespace {

bool isEmpty(const std::optional<QList<qint64>>& list)
{
    return !list || list->isEmpty();
}

// Qt counts Monday = 1 … Sunday = 7; rules count Sunday = 1 … Saturday = 7.
qint64 ruleWeekday(int qtDayOfWeek)
{
    // Monday goes from 1 to 2 and Saturday from 6 to 7; Sunday wraps, 7 % 7 + 1 = 1.
    return qtDayOfWeek % 7 + 1;
}

} // namespace

RepeatEditorState::AnchorValues RepeatEditorState::AnchorValues::of(const QDateTime& anchor, const QTimeZone& zone)
{
    // The zone decides the day: an instant late in the evening in one zone is already the next
    // day, with another weekday, in a zone further east.
    const QDate day = anchor.toTimeZone(zone).date();
    // An invalid anchor gives the struct's defaults, Monday and the first of January, so the
    // editor still has usable values.
    if (!day.isValid())
        return {};
    return {ruleWeekday(day.dayOfWeek()), day.day(), day.month()};
}

RepeatEditorState::RepeatEditorState(const RepeatRule& rule, const AnchorValues& anchor)
    : m_rule(rule)
    , m_anchor(anchor)
{
    applyDefaults();
}

void RepeatEditorState::setFreq(Freq freq)
{
    m_rule.freq = freq;
    applyDefaults();
}

void RepeatEditorState::applyDefaults()
{
    switch (m_rule.freq) {
    case Freq::Weekly:
        if (isEmpty(m_rule.weekdays))
            m_rule.weekdays = QList<qint64>{m_anchor.weekday};
        break;
    case Freq::Monthly:
        // A position such as "second Tuesday" takes the place of month days, so with one set the
        // empty list is left empty.
        if (isEmpty(m_rule.monthDays) && !m_rule.setPos)
            m_rule.monthDays = QList<qint64>{m_anchor.day};
        break;
    case Freq::Yearly:
        if (isEmpty(m_rule.months))
            m_rule.months = QList<qint64>{m_anchor.month};
        break;
    case Freq::Hourly:
    case Freq::Daily:
        break;
    }
}

void RepeatEditorState::setMonthlyPosition(bool onThe)
{
    if (onThe) {
        // Days 1 to 7 are the first of their weekday, 8 to 14 the second: day 17 gives 16 / 7 + 1
        // = 3. Days 29 to 31 would give 5 and are held at 4.
        const qint64 ordinal = std::min<qint64>((m_anchor.day - 1) / 7 + 1, 4);
        m_rule.setPos = RepeatRule::SetPos{ordinal, RepeatRule::SetPos::Kind::weekday(m_anchor.weekday)};
        return;
    }
    m_rule.setPos.reset();
    // Month days aren't touched while a position is set, so the days chosen before come back and
    // the anchor's day is used only when there are none.
    if (isEmpty(m_rule.monthDays))
        m_rule.monthDays = QList<qint64>{m_anchor.day};
}

void RepeatEditorState::setYearlyDaysOfWeek(bool on)
{
    if (on)
        m_rule.setPos = RepeatRule::SetPos{1, RepeatRule::SetPos::Kind::weekday(m_anchor.weekday)};
    else
        m_rule.setPos.reset();
}

void RepeatEditorState::setOrdinal(qint64 ordinal)
{
    if (m_rule.setPos)
        m_rule.setPos->ordinal = ordinal;
}

void RepeatEditorState::setKind(const RepeatRule::SetPos::Kind& kind)
{
    if (m_rule.setPos)
        m_rule.setPos->day = kind;
}

// Works on its own copy, so the state being edited keeps its other fields.
RepeatRule RepeatEditorState::normalized(RepeatRule rule)
{
    const bool weekly = rule.freq == Freq::Weekly;
    const bool monthly = rule.freq == Freq::Monthly;
    const bool yearly = rule.freq == Freq::Yearly;
    if (!weekly)
        rule.weekdays.reset();
    // Month days and a position exclude each other, and the position wins when both are present.
    if (!monthly || rule.setPos)
        rule.monthDays.reset();
    // Monthly and yearly rules share `setPos`, so a position set under one carries over to the
    // other.
    if (!monthly && !yearly)
        rule.setPos.reset();
    if (!yearly)
        rule.months.reset();
    return rule;
}

QString RepeatEditorState::intervalLabel(Freq freq, qint64 interval, const QLocale& locale)
{
    static constexpr std::array<std::pair<const char*, const char*>, 5> texts{{
        {"Every hour", "Every %1 hours"},
        {"Every day", "Every %1 days"},
        {"Every week", "Every %1 weeks"},
        {"Every month", "Every %1 months"},
        {"Every year", "Every %1 years"},
    }};
    // The frequency's numeric value is the index, so the rows must stay in the order of `Freq` and
    // a new frequency needs a row here.
    const auto& [one, many] = texts[size_t(freq)];
    if (interval == 1)
        return QCoreApplication::translate("RepeatEditor", one);
    return QCoreApplication::translate("RepeatEditor", many).arg(locale.toString(interval));
}

QList<qint64> RepeatEditorState::weekOrder(const QLocale& locale)
{
    const qint64 first = ruleWeekday(locale.firstDayOfWeek());
    QList<qint64> order;
    // With Monday first, `first` is 2: i = 0 gives 2, i = 5 gives 7, and i = 6 wraps to 1, Sunday.
    for (qint64 i = 0; i < 7; ++i)
        order.append((first - 1 + i) % 7 + 1);
    return order;
}

void RepeatEditorState::toggle(std::optional<QList<qint64>>& list, qint64 value)
{
    QList<qint64> values = list.value_or(QList<qint64>());
    if (values.contains(value)) {
        // Taking 5 from {3, 5} leaves {3}; toggling 3 then changes nothing, so a list that has
        // values never becomes empty here.
        if (values.size() < 2)
            return;
        values.removeOne(value);
    } else {
        values.append(value);
    }
    std::sort(values.begin(), values.end());
    list = values;
}
