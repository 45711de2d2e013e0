/*
 * Flattens the due tasks and the feed into one list of plain row values. `panelRows` puts the
 * tasks through `dueRow`, then the head of the feed through `feedRow`, which looks up the actor
 * and the task of an entry by id. Nothing is kept between calls; the clock comes in as `now`,
 * while zone and locale are read from `Environment`.
 */
#include "panelrows.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "model/layouttext.h"
#include "model/relativetime.h"
#include "notificationrules.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

PanelRow dueRow(const TaskItem& task)
{
    PanelRow row;
    row.section = PanelRow::Section::Due;
    row.id = task.id;
    row.taskId = task.id;
    row.symbol = dueRowSymbol(task);
    row.title = LayoutText::bounded(task.title);
    row.subtitle = dueRowSubtitle(task);
    row.late = task.isLate();
    return row;
}

PanelRow feedRow(const AppNotification& notification, const TaskMap& tasks, const QHash<QString, Member>& members,
    const QDateTime& now)
{
    PanelRow row;
    row.section = PanelRow::Section::Feed;
    row.id = notification.id;
    row.taskId = notification.taskId;
    row.actor = actorName(members, notification.actorId);
    row.headline = feedHeadline(notification.kind, row.actor);
    if (const auto created = parseISODate(notification.createdAt))
        row.time = RelativeTime::format(*created, now, Environment::timeZone(), Environment::locale());
    // The lookup may miss. `title` is then nullopt, which `showsBodyLine` can tell from a task
    // with an empty title; the task line is empty either way.
    const auto task = tasks.constFind(notification.taskId);
    const std::optional<QString> title = task == tasks.cend() ? std::nullopt : std::optional(task->title);
    row.taskLine = LayoutText::bounded(title.value_or(QString()));
    if (showsBodyLine(notification.body, title))
        row.body = notification.body;
    row.unread = !notification.readAt;
    return row;
}

} // namespace

QList<PanelRow> panelRows(const QList<TaskItem>& due, const QList<AppNotification>& feed, const TaskMap& tasks,
    const QHash<QString, Member>& members, const QDateTime& now)
{
    QList<PanelRow> rows;
    // 3 due tasks and 70 feed entries reserve 3 + 50 = 53 rows.
    rows.reserve(due.size() + std::min(feed.size(), maxFeedRows));
    for (const TaskItem& task : due)
        rows.append(dueRow(task));
    // Takes entries from the front without sorting, so the feed must arrive newest first.
    for (qsizetype i = 0; i < feed.size() && i < maxFeedRows; ++i)
        rows.append(feedRow(feed.at(i), tasks, members, now));
    return rows;
}

QString panelSectionTitle(PanelRow::Section section)
{
    return section == PanelRow::Section::Due ? QCoreApplication::translate("NotificationsPanel", "Due")
                                             : QCoreApplication::translate("NotificationsPanel", "For you");
}
