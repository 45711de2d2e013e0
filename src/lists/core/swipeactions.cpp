/*
 * Builds the buttons as plain data from the task's present state and changes nothing itself. The
 * caller later hands the chosen id, with the task, to `TaskActions::run`, so an id written here
 * has to be one that function knows. The order of the items carries meaning, because the first one
 * is also what a full swipe triggers.
 */
#include "swipeactions.h"

#include "lists/core/taskactions.h"
#include "model/taskstatus.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SwipeActions", text);
}

} // namespace

namespace SwipeActions {

QList<ActionItem> leading(const TaskItem& task, const ListFilter& list)
{
    using Tint = ActionItem::Tint;
    const QString toggle = TaskActions::toggleDone.toString();
    // Both variants carry the same toggle id; only the label and icon follow the status. This item
    // has to stay first.
    QList<ActionItem> items{task.status == TaskStatus::Done
            ? ActionItem::action(toggle, tr("Not done"), u"arrow.uturn.backward"_s, Tint::Accent)
            : ActionItem::action(toggle, tr("Complete"), u"checkmark"_s, Tint::Accent)};
    if (list.kind() != ListFilter::Kind::Today)
        items.append(ActionItem::action(TaskActions::today.toString(), tr("Today"), u"sun.max"_s, Tint::Flag));
    return items;
}

QList<ActionItem> trailing(const TaskItem& task)
{
    using Tint = ActionItem::Tint;
    QList<ActionItem> items{
        ActionItem::destructiveAction(TaskActions::deleteTask.toString(), tr("Delete"), u"trash"_s)};
    // An unset read-later mark counts as not saved, so such a task is offered "Read later".
    if (task.link && !task.origin) {
        const QString id = TaskActions::readLater.toString();
        items.append(task.readLater.value_or(false)
                ? ActionItem::action(id, tr("Move to tasks"), u"checklist"_s, Tint::ReadLater)
                : ActionItem::action(id, tr("Read later"), u"book"_s, Tint::ReadLater));
    }
    const QString flag = TaskActions::flag.toString();
    items.append(task.important ? ActionItem::action(flag, tr("Unflag"), u"flag.slash"_s, Tint::Flag)
                                : ActionItem::action(flag, tr("Flag"), u"flag"_s, Tint::Flag));
    // A task with no area gets "Work", like a personal one; clearing the area is not offered here.
    items.append(task.area == Area::Work
            ? ActionItem::action(u"tag:perso"_s, tr("Personal"), u"house"_s, Tint::Personal)
            : ActionItem::action(u"tag:work"_s, tr("Work"), u"briefcase"_s, Tint::Work));
    return items;
}

} // namespace SwipeActions
