#pragma once

#include "model/appnotification.h"
#include "model/member.h"
#include "model/taskitem.h"
#include "store/taskmap.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

/// One row of the notifications panel: a due task or an entry of the feed.
struct PanelRow
{
    enum class Section
    {
        Due,
        Feed,
    };
    Section section = Section::Due;
    /// The task's id for a due row, the notification's for a feed row.
    QString id;
    QString taskId;
    /// Due rows: the symbol of the icon tile, the title and the subtitle, and whether the task is late.
    QString symbol;
    QString title;
    QString subtitle;
    bool late = false;
    /// Feed rows: who acted (or "…"), the rich-text headline, the relative time (empty when the
    /// creation time does not read), the task's title (empty when the task is gone), the body (empty
    /// when its line is not shown) and whether it is unread.
    QString actor;
    QString headline;
    QString time;
    QString taskLine;
    QString body;
    bool unread = false;

    friend bool operator==(const PanelRow&, const PanelRow&) = default;
};

/// At most this many feed entries are listed, the newest; "Mark all read" still takes them all.
constexpr qsizetype maxFeedRows = 50;

/// Every due task, in order, then the newest `maxFeedRows` entries of the feed. Times are told
/// against `now` in the user's zone and locale.
QList<PanelRow> panelRows(const QList<TaskItem>& due, const QList<AppNotification>& feed, const TaskMap& tasks,
    const QHash<QString, Member>& members, const QDateTime& now);

/// The panel's section titles, as written before the view upper-cases them.
QString panelSectionTitle(PanelRow::Section section);
