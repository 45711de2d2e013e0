#pragma once

#include "model/article.h"
#include "model/calendarevent.h"
#include "model/dayplan.h"
#include "model/linkpreview.h"
#include "model/morningbrief.h"
#include "model/periodreview.h"
#include "model/taskitem.h"
#include "serverstate.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

/// The server-computed screens, made up deterministically from the account's tasks and a fixed
/// week of sample meetings: the same tasks at the same time always give the same answer.
class SamplePayloads
{
public:
    /// What a screen may draw on: the user, the tasks the user sees (deleted ones left out), the
    /// member names by id, the user's time zone, the current time and the user's saved plans.
    struct Context
    {
        QString userId;
        QString userEmail;
        QList<TaskItem> tasks;
        QHash<QString, QString> memberNames;
        QTimeZone zone;
        QDateTime now;
        QList<ServerState::SavedPlan> plans;
    };

    /// The events that overlap [from, to): sample meetings on working days and the blocks of
    /// plans saved with "add to calendar". At most 93 days are looked at.
    static QList<CalendarEvent> events(const Context& context, const QDateTime& from, const QDateTime& to);
    /// Open tasks placed one after the other into the free time of 09:00–18:00 around the meetings.
    static DayPlan dayPlan(const Context& context, const QDate& date);
    static MorningBrief morningBrief(const Context& context);
    /// `kind` is "week", "month" or "semester"; none for any other word.
    static std::optional<PeriodReview> review(const Context& context, const QString& kind);
    /// The article behind a task's link (or the first web address in its title or notes); none
    /// when the task has no address at all.
    static std::optional<Article> article(const TaskItem& task);
    /// A preview card for a web address; none unless it is an http(s) URL with a host.
    static std::optional<LinkPreview> unfurl(const QString& url);
};
