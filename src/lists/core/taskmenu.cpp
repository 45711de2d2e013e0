/*
 * Turns one task into a list of action items, some of them submenus, whose ids are the strings
 * handed back when an item is chosen. An id that sets a value carries it after a colon
 * ("tag:work", "deadline:2"); the others are the ids declared in `TaskActions`. Nothing is kept
 * between calls: wording and ticks follow the task passed in, and the delegate submenu also needs
 * the user and the assistants.
 */
#include "taskmenu.h"

#include "lists/core/taskactions.h"
#include "store/quickdate.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TaskMenu", text);
}

// The id carries the preset's position and not its date: the third reminder preset becomes
// "remind:2". Whoever reads the id back therefore needs the same presets in the same order.
QList<ActionItem> datePresets(const QString& prefix, const QList<QuickDate>& presets)
{
    QList<ActionItem> items;
    for (qsizetype i = 0; i < presets.size(); ++i)
        items.append(ActionItem::action(prefix + u':' + QString::number(i), presets.at(i).label()));
    return items;
}

} // namespace

namespace TaskMenu {

bool canDelegate(const std::optional<Me>& me, const QList<Member>& assistants)
{
    // An absent user ends the test first, so the role is read only when there is one.
    return me && me->role == u"owner"_s && !assistants.isEmpty();
}

QList<ActionItem> items(const TaskItem& task, const std::optional<Me>& me, const QList<Member>& assistants)
{
    QList<ActionItem> items;
    // An absent area equals neither `Area` value, so an untagged task ticks "No tag" alone.
    items.append(ActionItem::submenu(tr("Tag"), u"tag"_s,
        {
            ActionItem::option(u"tag:none"_s, tr("No tag"), {}, !task.area),
            ActionItem::option(u"tag:work"_s, tr("Work"), u"briefcase"_s, task.area == Area::Work),
            ActionItem::option(u"tag:perso"_s, tr("Personal"), u"house"_s, task.area == Area::Perso),
        }));
    items.append(task.important ? ActionItem::action(TaskActions::flag.toString(), tr("Unflag"), u"flag.slash"_s)
                                : ActionItem::action(TaskActions::flag.toString(), tr("Flag"), u"flag"_s));
    items.append(ActionItem::separator());

    items.append(ActionItem::action(TaskActions::today.toString(), tr("Move to Today"), u"sun.max"_s));
    // A task with an origin gets neither entry, even if it also has a link. An unset `readLater`
    // counts as false and so offers "Read later".
    if (task.link && !task.origin) {
        items.append(task.readLater.value_or(false)
                ? ActionItem::action(TaskActions::readLater.toString(), tr("Move to tasks"), u"checklist"_s)
                : ActionItem::action(TaskActions::readLater.toString(), tr("Read later"), u"book"_s));
    }
    QList<ActionItem> remind = datePresets(u"remind"_s, QuickDate::reminderPresets());
    // Removal follows the presets, and appears only when there is a reminder to remove.
    if (task.remindAt)
        remind.append(ActionItem::destructiveAction(u"remind:remove"_s, tr("Remove reminder")));
    items.append(ActionItem::submenu(tr("Remind me"), u"bell"_s, remind));
    QList<ActionItem> deadline = datePresets(u"deadline"_s, QuickDate::deadlinePresets());
    if (task.dueDate)
        deadline.append(ActionItem::destructiveAction(u"deadline:remove"_s, tr("Remove deadline")));
    items.append(ActionItem::submenu(tr("Deadline"), u"calendar"_s, deadline));
    items.append(ActionItem::separator());

    // What follows "delegate:" is the member's id; nothing after the colon means no assignee.
    if (canDelegate(me, assistants)) {
        // The assignee is marked, as a picker marks its choice; "Nobody" when there is none.
        QList<ActionItem> people{ActionItem::option(u"delegate:"_s, tr("Nobody"), {}, !task.assigneeId)};
        // An unassigned task compares as an empty id, so no assistant with a real id is marked
        // beside "Nobody".
        for (const Member& member : assistants)
            people.append(ActionItem::option(
                u"delegate:"_s + member.id, member.name, {}, task.assigneeId.value_or(QString()) == member.id));
        items.append(ActionItem::submenu(tr("Delegate"), u"person.crop.circle.badge.arrow.forward"_s, people));
    }
    if (TaskActions::canOpenLink(task))
        items.append(ActionItem::action(TaskActions::openLink.toString(), tr("Open link"), u"safari"_s));
    items.append(ActionItem::destructiveAction(TaskActions::deleteTask.toString(), tr("Delete"), u"trash"_s));
    return items;
}

} // namespace TaskMenu
