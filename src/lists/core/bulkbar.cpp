/*
 * Builds the tiles of the bar and carries out the action ids they hand back. run() narrows the
 * picked set to tasks the store still holds and passes the id to TaskActions::runOnId() for each.
 * The flag action is first turned into one value for the whole selection, and three actions that
 * the bar does not offer are refused. The ids put together in tiles() and the ones run() passes on
 * must therefore stay in step.
 */
#include "bulkbar.h"

#include "lists/core/taskactions.h"
#include "lists/core/taskmenu.h"
#include "model/repeatrule.h"
#include "store/quickdate.h"
#include "store/store.h"

#include <QCoreApplication>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Free functions have no tr() of their own, so the texts are looked up in the "BulkBar" context
// and translations must be filed under that name.
QString tr(const char* text)
{
    return QCoreApplication::translate("BulkBar", text);
}

ActionItem menuTile(const QString& title, const QString& symbol, ActionItem::Tint tint, const QList<ActionItem>& items)
{
    ActionItem tile = ActionItem::submenu(title, symbol, items);
    // submenu() takes no tint, so it is set afterwards.
    tile.tint = tint;
    return tile;
}

QList<ActionItem> dateMenu(const QString& prefix, const QList<QuickDate>& presets, const QString& removeTitle)
{
    QList<ActionItem> items;
    // The id carries the preset's place, not its date: with the prefix "remind" the first is
    // "remind:0" and the third "remind:2". Changing the order of the presets changes what an id
    // means.
    for (qsizetype i = 0; i < presets.size(); ++i)
        items.append(ActionItem::action(prefix + u':' + QString::number(i), presets.at(i).label()));
    items.append(ActionItem::separator());
    items.append(ActionItem::destructiveAction(prefix + u":remove"_s, removeTitle));
    return items;
}

} // namespace

namespace BulkBar {

QStringList pickedIds(const Store& store, const QSet<QString>& picked)
{
    QStringList ids;
    ids.reserve(picked.size());
    for (const QString& id : picked) {
        if (store.tasks().contains(id))
            ids.append(id);
    }
    // A QSet has no fixed order; sorting makes each run go through the tasks in the same one.
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool allImportant(const Store& store, const QSet<QString>& picked)
{
    // Stays false when no picked task exists, so the bar then offers Flag rather than Unflag.
    bool any = false;
    for (const QString& id : picked) {
        const TaskItem* task = store.tasks().task(id);
        if (!task)
            continue;
        if (!task->important)
            return false;
        any = true;
    }
    return any;
}

QString countText(qsizetype picked)
{
    if (picked == 1)
        return tr("1 selected");
    return tr("%1 selected").arg(picked);
}

QList<ActionItem> tiles(const std::optional<Me>& me, const QList<Member>& assistants, bool allImportant)
{
    using Tint = ActionItem::Tint;
    QList<ActionItem> tiles{
        ActionItem::action(TaskActions::complete.toString(), tr("Complete"), u"checkmark"_s, Tint::Accent),
        ActionItem::action(TaskActions::today.toString(), tr("Today"), u"sun.max.fill"_s, Tint::Flag),
        menuTile(tr("Remind"), u"bell.fill"_s, Tint::Accent,
            dateMenu(u"remind"_s, QuickDate::reminderPresets(), tr("Remove reminder"))),
        menuTile(tr("Deadline"), u"calendar"_s, Tint::Deadline,
            dateMenu(u"deadline"_s, QuickDate::deadlinePresets(), tr("Remove deadline"))),
        menuTile(tr("Tag"), u"tag.fill"_s, Tint::Work,
            {
                ActionItem::action(u"tag:work"_s, tr("Work"), u"briefcase"_s),
                ActionItem::action(u"tag:perso"_s, tr("Personal"), u"house"_s),
                ActionItem::action(u"tag:none"_s, tr("No tag")),
            }),
        allImportant ? ActionItem::action(TaskActions::flag.toString(), tr("Unflag"), u"flag.slash.fill"_s, Tint::Flag)
                     : ActionItem::action(TaskActions::flag.toString(), tr("Flag"), u"flag.fill"_s, Tint::Flag),
    };
    QList<ActionItem> repeats;
    for (const RepeatRule::Preset preset : RepeatRule::allPresets())
        repeats.append(ActionItem::action(u"repeat:"_s + RepeatRule::id(preset), RepeatRule::title(preset)));
    repeats.append(ActionItem::separator());
    repeats.append(ActionItem::destructiveAction(u"repeat:never"_s, tr("Never")));
    tiles.append(menuTile(tr("Repeat"), u"repeat"_s, Tint::Repeat, repeats));

    if (TaskMenu::canDelegate(me, assistants)) {
        QList<ActionItem> people;
        for (const Member& member : assistants)
            people.append(ActionItem::action(u"delegate:"_s + member.id, member.name));
        people.append(ActionItem::action(u"delegate:"_s, tr("Nobody")));
        tiles.append(menuTile(tr("Delegate"), u"person.fill"_s, Tint::Delegate, people));
    }
    // While the user is unknown, me is empty and there is no Delete tile.
    if (me && me->role == u"owner"_s) {
        ActionItem remove
            = ActionItem::action(TaskActions::deleteTask.toString(), tr("Delete"), u"trash.fill"_s, Tint::Late);
        tiles.append(remove);
    }
    return tiles;
}

bool endsSelection(QStringView action)
{
    return action == TaskActions::complete || action == TaskActions::deleteTask;
}

bool run(Store& store, const QSet<QString>& picked, const QString& action)
{
    QString perTask = action;
    // The value is settled before the loop, as each change would alter the answer of
    // allImportant(). Of three picked tasks with one flagged, all three get "important:true"; only
    // when all three are flagged do they get "important:false".
    if (action == TaskActions::flag)
        perTask = allImportant(store, picked) ? u"important:false"_s : u"important:true"_s;
    else if (action == TaskActions::toggleDone || action == TaskActions::readLater || action == TaskActions::openLink)
        return false;
    const QStringList ids = pickedIds(store, picked);
    // The batch lives until run() returns, also on the early return inside the loop.
    Store::Batch batch(store);
    for (const QString& id : ids) {
        // The first task that refuses the action ends the loop, and the false result keeps the
        // selection. When no picked task is left the loop does not run, and complete or delete
        // still ends the selection.
        if (!TaskActions::runOnId(store, id, perTask))
            return false;
    }
    return endsSelection(action);
}

} // namespace BulkBar
