#pragma once

#include "model/appnotification.h"
#include "model/member.h"
#include "model/taskitem.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>
#include <optional>

/// How a notification is presented while the app is in front, as a mask.
enum class PresentationOption
{
    Badge = 1,
    Sound = 2,
    Alert = 4,
    List = 8,
    Banner = 16,
};

/// Banner, list and sound, never the badge: the same for reminders and pushes.
int presentationOptions();

/// Where the answer to a notification leads, read from its user info.
struct ResponseRoute
{
    enum class Kind
    {
        Ignore,
        Brief,
        Review,
        Task,
    };
    Kind kind = Kind::Ignore;
    QString taskId;

    friend bool operator==(const ResponseRoute&, const ResponseRoute&) = default;
};

/// A text "brief" wins ("morning" opens the brief, any other text the review); otherwise a text
/// "taskId" names the task; otherwise the answer is ignored. Entries of another type count as absent.
ResponseRoute routeResponse(const QVariantMap& userInfo);

/// What an answer to a task reminder does, by its exact action identifier.
enum class ReminderAction
{
    Done,
    SnoozeHour,
    Snooze15,
    SnoozeTomorrow,
    Nothing,
    Open,
};

/// The dismissal does nothing; an identifier the table does not know opens the task like a click.
ReminderAction reminderAction(const QString& actionIdentifier);

/// "Remind me tomorrow": one calendar day in `zone` after the later of the reminder and `now`, so a
/// future reminder moves a day past itself and a passed or unreadable one to this moment tomorrow.
QDateTime snoozeTomorrowTime(const std::optional<QDateTime>& reminder, const QDateTime& now, const QTimeZone& zone);

/// Every byte as two lowercase hexadecimal digits, in order, without separators.
QString hexString(const QByteArray& bytes);

/// The bell's symbol for the count of unread notifications and due tasks.
QString bellSymbol(int count);
/// The number drawn over the bell: nothing below 1, at most "99" and never a plus sign.
QString bellBadge(int count);

/// The name of the member who acted, or "…" when they are not (or no longer) a member.
QString actorName(const QHash<QString, Member>& members, const QString& actorId);

/// A feed row's headline as rich text: the actor's name, escaped and in bold, then what they did.
QString feedHeadline(AppNotification::Kind kind, const QString& actor);

/// The body line shows only when the body is not empty and is not just the task's title again.
bool showsBodyLine(const QString& body, const std::optional<QString>& taskTitle);

/// A due row's icon: a calendar for a readable deadline day, otherwise the bell of the reminder.
QString dueRowSymbol(const TaskItem& task);

/// The deadline's day and the reminder's day and time, whichever exist, joined by " · ".
QString dueRowSubtitle(const TaskItem& task);
