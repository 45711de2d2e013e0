/*
 * Turns a repeat rule into menu rows and a picked row back into a rule, and works out the end day
 * that travels with it. Rows are known by their tag alone: `selectionTag` decides which tag a rule
 * has, `options` adds the custom row on that same decision, and `select` takes a tag back. No
 * state is kept; every function returns a new value and leaves the caller's rule as it was.
 */
#include "repeatchoices.h"

#include "model/environment.h"
#include "model/isodates.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QList<RepeatMenuChoices::Option> RepeatMenuChoices::options(const std::optional<RepeatRule>& rule)
{
    QList<Option> options{{u"never"_s, QCoreApplication::translate("RepeatMenu", "Never")}};
    for (const RepeatRule::Preset preset : RepeatRule::allPresets())
        options.append({RepeatRule::id(preset), RepeatRule::title(preset)});
    // The tag is "custom" only when there is a rule, so `rule` can be dereferenced here without a
    // check of its own.
    if (selectionTag(rule) == u"custom")
        options.append({u"custom"_s, rule->summary()});
    return options;
}

QString RepeatMenuChoices::selectionTag(const std::optional<RepeatRule>& rule)
{
    if (!rule)
        return u"never"_s;
    if (const auto preset = rule->preset())
        return RepeatRule::id(*preset);
    return u"custom"_s;
}

std::optional<std::optional<RepeatRule>> RepeatMenuChoices::select(
    const QString& tag, const std::optional<RepeatRule>& rule)
{
    // The outer optional says whether the row picks anything, the inner one whether a rule
    // remains. "never" therefore returns a filled outer optional around an empty inner one; a
    // plain nullopt would mean that nothing was picked.
    if (tag == u"never")
        return std::optional<RepeatRule>();
    const auto preset = RepeatRule::presetFromId(tag);
    if (!preset)
        return std::nullopt;
    RepeatRule picked = RepeatRule::rule(*preset);
    picked.until = rule ? rule->until : std::nullopt;
    return std::optional<RepeatRule>(picked);
}

QDateTime RepeatRows::anchor(const TaskItem& task)
{
    // A reminder that can't be parsed counts as absent and falls through to the deadline, and
    // likewise the deadline to now.
    if (const auto reminder = parseISODate(task.remindAt))
        return *reminder;
    if (const auto deadline = parseDay(task.dueDate))
        return *deadline;
    return Environment::now();
}

std::optional<QDateTime> RepeatRows::endDate(const std::optional<RepeatRule>& rule)
{
    return rule ? parseDay(rule->until) : std::nullopt;
}

QString RepeatRows::repeatLabel(const std::optional<RepeatRule>& rule)
{
    return rule ? rule->summary() : QCoreApplication::translate("RepeatMenu", "Never");
}

// The month is added in local time so that it counts from the user's day. With local time two
// hours ahead of UTC, 31 January 23:00 UTC is already 1 February, so the end is 1 March and not 28
// February.
RepeatRule RepeatRows::withRepeatEnd(const RepeatRule& rule, bool on, const QDateTime& anchor)
{
    RepeatRule changed = rule;
    // QDateTime::addMonths keeps the wall time and clamps the day: 31 January gives 28 February.
    changed.until = on ? std::optional(dayKey(Environment::toLocal(anchor).addMonths(1))) : std::nullopt;
    return changed;
}

RepeatRule RepeatRows::withUntil(const RepeatRule& rule, const QDate& day)
{
    RepeatRule changed = rule;
    changed.until = day.toString(u"yyyy-MM-dd"_s);
    return changed;
}

RepeatRule RepeatRows::editorStart(const std::optional<RepeatRule>& rule)
{
    if (rule)
        return *rule;
    // No weekday is set here; `RepeatEditorState` supplies the anchor's weekday when the list is
    // missing or empty.
    RepeatRule weekly;
    weekly.freq = RepeatRule::Freq::Weekly;
    weekly.interval = 1;
    return weekly;
}

RepeatRule RepeatRows::customSave(RepeatRule edited, const std::optional<RepeatRule>& current)
{
    // Any end day in the edited copy is replaced, so without a current rule the saved one has no
    // end.
    edited.until = current ? current->until : std::nullopt;
    return edited;
}
