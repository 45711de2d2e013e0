#pragma once

#include "model/repeatrule.h"
#include "model/taskitem.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

/// What the repeat menu offers and hands on: "Never", the ten presets and, for a rule that is no
/// preset, a row with that rule. Rows are known by tags: "never", a preset's identifier, "custom".
namespace RepeatMenuChoices {

struct Option
{
    QString tag;
    QString title;

    friend bool operator==(const Option&, const Option&) = default;
};

/// "never", then the presets in menu order; the custom row follows only for a rule that matches
/// no preset (shown under a divider, with the rule's summary).
QList<Option> options(const std::optional<RepeatRule>& rule);
/// The marked row: "never" without a rule, the preset the rule matches (its end day aside), else
/// "custom".
QString selectionTag(const std::optional<RepeatRule>& rule);

/// What picking a row hands on: for "never", no rule; for a preset, its rule carrying the current
/// rule's end day. None for any other tag (the custom row picks nothing).
std::optional<std::optional<RepeatRule>> select(const QString& tag, const std::optional<RepeatRule>& rule);

} // namespace RepeatMenuChoices

/// The repeat rows of the task detail: the row's value, the end of repeat and the custom sheet.
namespace RepeatRows {

/// The day a task's dates are anchored to: its reminder, else its deadline's noon, else now.
QDateTime anchor(const TaskItem& task);
/// The end of repeat as a date (noon of the `until` day), or none when absent or unreadable.
std::optional<QDateTime> endDate(const std::optional<RepeatRule>& rule);
/// "Never" without a rule, else the rule's summary.
QString repeatLabel(const std::optional<RepeatRule>& rule);
/// The rule with the end of repeat switched on (a month after the anchor, a shorter month
/// keeping its last day) or off.
RepeatRule withRepeatEnd(const RepeatRule& rule, bool on, const QDateTime& anchor);
/// The rule ending on the picked day.
RepeatRule withUntil(const RepeatRule& rule, const QDate& day);
/// What the custom sheet starts from: the task's rule, else weekly, every week.
RepeatRule editorStart(const std::optional<RepeatRule>& rule);
/// What saving the custom sheet stores: the edited rule keeping the task's own end of repeat.
RepeatRule customSave(RepeatRule edited, const std::optional<RepeatRule>& current);

} // namespace RepeatRows
