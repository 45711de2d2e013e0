/*
 * Adapts a RepeatEditorState to QML: start() replaces the state, the setters and toggles change
 * it, and done() emits the normalized rule. The setters pass through edit(), which compares the
 * rule before and after and emits changed() only on a difference. The cells, indexes and labels
 * are rebuilt from the current rule at each read, so that one signal refreshes them together.
 * Until start() is called, the state rests on a default rule and default anchor values.
 */
#include "repeateditorcontroller.h"

#include "model/environment.h"
#include "model/recordsupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;
using Kind = RepeatRule::SetPos::Kind;

namespace {

// The "Which" picker's rows in display order. A row's index is its position here, so
// ordinalOptions(), ordinalIndex() and setOrdinalIndex() stay in step; ordinal -1, the last row,
// has index 5.
constexpr std::array<qint64, 6> ordinals{1, 2, 3, 4, 5, -1};

QVariantMap cell(qint64 value, const QString& text, bool selected)
{
    return {{u"value"_s, value}, {u"text"_s, text}, {u"selected"_s, selected}};
}

bool holds(const std::optional<QList<qint64>>& list, qint64 value)
{
    return list && list->contains(value);
}

// The "Day" picker's rows: the seven weekdays from Sunday, then the three kinds.
Kind kindAt(int index)
{
    // Rows count from 0 and weekdays from 1: row 0 is weekday 1, Sunday, and row 6 is weekday 7,
    // Saturday.
    if (index >= 0 && index < 7)
        return Kind::weekday(index + 1);
    if (index == 8)
        return Kind::weekdayAny();
    if (index == 9)
        return Kind::weekend();
    // Row 7 lands here, and so would an index outside 0 to 9; the callers keep to that range.
    return Kind::day();
}

} // namespace

RepeatEditorController::RepeatEditorController(QObject* parent)
    : QObject(parent)
{ }

template <typename Edit> void RepeatEditorController::edit(Edit&& change)
{
    const RepeatRule before = m_state.rule();
    change(m_state);
    if (!(m_state.rule() == before))
        Q_EMIT changed();
}

void RepeatEditorController::start(const QVariant& rule, const QDateTime& anchor)
{
    // A variant that yields no rule starts the editor from a default-constructed RepeatRule.
    const auto given = RecordSupport::fromVariant<RepeatRule>(rule).value_or(RepeatRule());
    // The anchor's values are taken in the environment's time zone, because one instant can fall
    // on different days in two zones.
    m_state = RepeatEditorState(given, RepeatEditorState::AnchorValues::of(anchor, Environment::timeZone()));
    Q_EMIT changed();
}

void RepeatEditorController::setFreq(int freq)
{
    // A number outside 0 to 4 is dropped before the cast, which would otherwise make a Freq with
    // no enumerator behind it.
    if (freq < 0 || freq > int(RepeatRule::Freq::Yearly))
        return;
    edit([freq](RepeatEditorState& state) { state.setFreq(RepeatRule::Freq(freq)); });
}

QStringList RepeatEditorController::frequencyTitles()
{
    // The order must follow RepeatRule::Freq, as setFreq() casts the picked index straight to it.
    return {QCoreApplication::translate("RepeatEditor", "Hourly"), QCoreApplication::translate("RepeatEditor", "Daily"),
        QCoreApplication::translate("RepeatEditor", "Weekly"), QCoreApplication::translate("RepeatEditor", "Monthly"),
        QCoreApplication::translate("RepeatEditor", "Yearly")};
}

QString RepeatEditorController::intervalLabel() const
{
    return RepeatEditorState::intervalLabel(m_state.rule().freq, m_state.rule().interval, Environment::locale());
}

QVariantList RepeatEditorController::weekdayCells() const
{
    const QLocale locale = Environment::locale();
    QVariantList cells;
    for (const qint64 weekday : RepeatEditorState::weekOrder(locale)) {
        // The standalone letter: the C locale writes the other narrow form as a digit.
        QVariantMap weekdayCell
            = cell(weekday, locale.standaloneDayName(RepeatEditorState::qtDayOfWeek(weekday), QLocale::NarrowFormat),
                holds(m_state.rule().weekdays, weekday));
        weekdayCell.insert(u"name"_s, Kind::weekday(weekday).name());
        cells.append(weekdayCell);
    }
    return cells;
}

QVariantList RepeatEditorController::monthDayCells() const
{
    const QLocale locale = Environment::locale();
    QVariantList cells;
    for (qint64 day = 1; day <= 31; ++day)
        cells.append(cell(day, locale.toString(day), holds(m_state.rule().monthDays, day)));
    return cells;
}

QVariantList RepeatEditorController::monthCells() const
{
    const QLocale locale = Environment::locale();
    QVariantList cells;
    for (qint64 month = 1; month <= 12; ++month)
        cells.append(
            cell(month, locale.monthName(int(month), QLocale::ShortFormat), holds(m_state.rule().months, month)));
    return cells;
}

QVariantList RepeatEditorController::ordinalOptions()
{
    QVariantList options;
    for (const qint64 ordinal : ordinals)
        options.append(QVariantMap{{u"value"_s, ordinal}, {u"title"_s, RepeatRule::SetPos::ordinalName(ordinal)}});
    return options;
}

int RepeatEditorController::ordinalIndex() const
{
    // Without a set position the picker shows its first row: ordinal 1 is found at index 0. An
    // ordinal that is not offered, such as 7, gives -1 below.
    const qint64 ordinal = m_state.rule().setPos ? m_state.rule().setPos->ordinal : 1;
    const auto found = std::find(ordinals.begin(), ordinals.end(), ordinal);
    return found != ordinals.end() ? int(found - ordinals.begin()) : -1;
}

QStringList RepeatEditorController::kindTitles()
{
    QStringList titles;
    for (int index = 0; index < 10; ++index)
        titles.append(kindAt(index).name());
    return titles;
}

int RepeatEditorController::kindIndex() const
{
    // Without a set position this is the plain day, which the loop finds at row 7.
    const Kind kind = m_state.rule().setPos ? m_state.rule().setPos->day : Kind::day();
    for (int index = 0; index < 10; ++index) {
        if (kindAt(index) == kind)
            return index;
    }
    return -1;
}

void RepeatEditorController::setInterval(int interval)
{
    edit([interval](RepeatEditorState& state) { state.setInterval(interval); });
}

void RepeatEditorController::toggleWeekday(int weekday)
{
    edit([weekday](RepeatEditorState& state) { state.toggleWeekday(weekday); });
}

void RepeatEditorController::toggleMonthDay(int day)
{
    edit([day](RepeatEditorState& state) { state.toggleMonthDay(day); });
}

void RepeatEditorController::toggleMonth(int month)
{
    edit([month](RepeatEditorState& state) { state.toggleMonth(month); });
}

void RepeatEditorController::setMonthlyPosition(bool onThe)
{
    edit([onThe](RepeatEditorState& state) { state.setMonthlyPosition(onThe); });
}

void RepeatEditorController::setYearlyDaysOfWeek(bool on)
{
    edit([on](RepeatEditorState& state) { state.setYearlyDaysOfWeek(on); });
}

void RepeatEditorController::setOrdinalIndex(int index)
{
    // An index of -1, which ordinalIndex() gives for no match, is dropped here before size_t would
    // turn it into a huge subscript.
    if (index >= 0 && index < int(ordinals.size()))
        edit([index](RepeatEditorState& state) { state.setOrdinal(ordinals[size_t(index)]); });
}

void RepeatEditorController::setKindIndex(int index)
{
    if (index >= 0 && index < 10)
        edit([index](RepeatEditorState& state) { state.setKind(kindAt(index)); });
}

void RepeatEditorController::done()
{
    // The signal carries the normalized rule, which may differ from the one that rule() and
    // summary() show.
    Q_EMIT saved(QVariant::fromValue(m_state.normalized()));
}
