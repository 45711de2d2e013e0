/*
 * Builds the capsules under a task row's title, appended in the order they are shown. Facts the
 * task does not hold itself, such as the comment count and the assignee's record, are passed in by
 * the caller. `hasLine` decides whether the row has the line without building any chip, so its
 * conditions have to follow those in `chips`: a new kind of chip needs a term there as well.
 */
#include "rowchips.h"

#include "linkface.h"
#include "model/isodates.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TaskRow", text);
}

bool isDone(const TaskItem& task)
{
    return task.status == TaskStatus::Done;
}

bool isDated(const TaskItem& task)
{
    // The same three conditions under which `addDates` appends a chip; a deadline that cannot be
    // read as a day does not count.
    return parseDay(task.dueDate) || task.reminderLabel() || task.repeat.has_value();
}

void addDates(QList<RowChip>& chips, const TaskItem& task, const QDateTime& now)
{
    if (const auto due = parseDay(task.dueDate)) {
        const DueStatus status = task.dueStatus();
        // Chips are filled by position (symbol, text, dot, tone, accessible name), so `NoDot` is
        // written out just to reach the tone.
        chips.append({u"calendar"_s, relativeDayLabel(*due, false), RowChip::NoDot,
            status == DueStatus::Overdue    ? RowChip::Late
                : status == DueStatus::Soon ? RowChip::Soon
                                            : RowChip::Neutral});
    }
    if (const auto label = task.reminderLabel()) {
        const auto at = parseISODate(task.remindAt);
        // Late means strictly before `now`: a reminder for 09:00 is neutral at 09:00 exactly and
        // late a millisecond after. One without a readable instant stays neutral.
        chips.append({u"bell.fill"_s, *label, RowChip::NoDot, at && *at < now ? RowChip::Late : RowChip::Neutral});
    }
    if (task.repeat)
        chips.append({u"repeat"_s, task.repeat->summary()});
}

} // namespace

namespace RowChips {

QList<RowChip> chips(const TaskItem& task, const RowChipFacts& facts, const QDateTime& now)
{
    QList<RowChip> chips;
    const bool done = isDone(task);
    // A done task loses its date chips, and its reading chip below, but keeps the others.
    if (!done)
        addDates(chips, task, now);
    // An assignee whose member record is not known gets no chip, as there is no name to show.
    if (task.assigneeId && facts.assignee) {
        chips.append({u"person.fill"_s, facts.assignee->name + u" · "_s + delegationStatusLabel(task.delegationStatus),
            RowChip::NoDot, RowChip::Delegate});
    }
    if (task.readLater.value_or(false) && !done) {
        if (task.reading)
            chips.append(
                {task.reading->video ? u"play.rectangle"_s : u"book"_s, tr("%1 min").arg(task.reading->minutes)});
        else
            chips.append({u"book"_s, tr("To read")});
    }
    if (task.source == u"granola"_s)
        chips.append({u"waveform"_s, u"Granola"_s});
    if (task.origin) {
        chips.append(
            {task.origin->provider == Origin::Provider::Slack ? u"number"_s : u"envelope.fill"_s, task.origin->from});
        // The date is a chip of its own, without a symbol, and is left out when it cannot be read.
        if (const auto date = parseISODate(task.origin->date))
            chips.append({{}, relativeDayLabel(*date, true)});
    }
    // Unread changes both symbol and tone, but shows only when there are comments. The accessible
    // name gives the bare number a meaning: three comments show "3" and are read as "3 messages".
    if (facts.commentCount > 0) {
        chips.append({facts.unread ? u"bubble.left.fill"_s : u"bubble.left"_s, QString::number(facts.commentCount),
            RowChip::NoDot, facts.unread ? RowChip::Late : RowChip::Neutral,
            tr("%1 messages").arg(facts.commentCount)});
    }
    if (task.area) {
        const bool work = *task.area == Area::Work;
        chips.append({{}, work ? tr("Work") : tr("Personal"), work ? RowChip::WorkDot : RowChip::PersonalDot});
    }
    // With an origin, its own chip already tells where the task came from.
    if (task.link && !task.origin)
        chips.append({{}, LinkFace::displaySource(*task.link)});
    return chips;
}

bool hasLine(const TaskItem& task, const RowChipFacts& facts)
{
    // The link counts here even beside an origin, which is harmless: the origin's chip fills the
    // line then.
    return (isDated(task) && !isDone(task)) || task.area || (task.assigneeId && facts.assignee) || task.link
        || facts.commentCount > 0 || task.origin || task.source == u"granola"_s || task.readLater.value_or(false);
}

} // namespace RowChips
