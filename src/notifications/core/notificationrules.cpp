/*
 * Turns notification data into decisions and display text: where an answer leads, what a
 * reminder's button does, when a snooze ends, and what the bell, feed rows and due rows show. The
 * functions keep no state between calls. Input they don't recognise gives a fallback result, not
 * an error.
 */
#include "notificationrules.h"

#include "model/isodates.h"
#include "platform/notificationresponder.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Free functions have no class context for translation, so the lookup names "NotificationsPanel";
// strings filed under another context would stay untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("NotificationsPanel", text);
}

} // namespace

int presentationOptions()
{
    return int(PresentationOption::Banner) | int(PresentationOption::List) | int(PresentationOption::Sound);
}

ResponseRoute routeResponse(const QVariantMap& userInfo)
{
    const QVariant brief = userInfo.value(u"brief"_s);
    // The stored type is tested because toString() would also convert a number, which must count
    // as absent.
    if (brief.typeId() == QMetaType::QString) {
        if (brief.toString() == u"morning")
            return {ResponseRoute::Kind::Brief, {}};
        return {ResponseRoute::Kind::Review, {}};
    }
    const QVariant taskId = userInfo.value(u"taskId"_s);
    if (taskId.typeId() == QMetaType::QString)
        return {ResponseRoute::Kind::Task, taskId.toString()};
    return {};
}

ReminderAction reminderAction(const QString& actionIdentifier)
{
    if (actionIdentifier == u"DONE")
        return ReminderAction::Done;
    if (actionIdentifier == u"SNOOZE_HOUR")
        return ReminderAction::SnoozeHour;
    if (actionIdentifier == u"SNOOZE_15")
        return ReminderAction::Snooze15;
    if (actionIdentifier == u"SNOOZE_TOMORROW")
        return ReminderAction::SnoozeTomorrow;
    // Needs its own case: without it, dismissing a reminder would fall through to Open.
    if (actionIdentifier == NotificationResponse::dismissActionIdentifier)
        return ReminderAction::Nothing;
    return ReminderAction::Open;
}

QDateTime snoozeTomorrowTime(const std::optional<QDateTime>& reminder, const QDateTime& now, const QTimeZone& zone)
{
    // With now on Wednesday, a reminder for Friday 09:00 gives Saturday 09:00; one from Monday
    // gives Thursday at the current time.
    const QDateTime base = reminder && reminder->isValid() && *reminder > now ? *reminder : now;
    // A calendar day, not 24 hours: across a change of clocks the time of day stays.
    const QDateTime next = base.toTimeZone(zone).addDays(1);
    // The fallback counts 24 hours from now, not from the reminder.
    if (!next.isValid())
        return now.addSecs(86400);
    return next;
}

QString hexString(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QString bellSymbol(int count)
{
    return count >= 1 ? u"bell.badge"_s : u"bell"_s;
}

QString bellBadge(int count)
{
    if (count < 1)
        return {};
    return QString::number(std::min(count, 99));
}

QString actorName(const QHash<QString, Member>& members, const QString& actorId)
{
    const auto member = members.constFind(actorId);
    return member == members.cend() ? u"…"_s : member->name;
}

QString feedHeadline(AppNotification::Kind kind, const QString& actor)
{
    // The name is escaped before the tags are added, so markup in it shows as plain text while the
    // bold still works.
    const QString name = u"<b>"_s + actor.toHtmlEscaped() + u"</b>"_s;
    switch (kind) {
    case AppNotification::Kind::Mention:
        return tr("%1 mentioned you").arg(name);
    case AppNotification::Kind::Assigned:
        return tr("%1 delegated a task to you").arg(name);
    case AppNotification::Kind::Comment:
        return tr("%1 wrote").arg(name);
    }
    // Reached for a kind without a case above: the name stands alone.
    return name;
}

bool showsBodyLine(const QString& body, const std::optional<QString>& taskTitle)
{
    // Without a task title there is nothing to duplicate, so a non-empty body shows.
    return !body.isEmpty() && (!taskTitle || body != *taskTitle);
}

QString dueRowSymbol(const TaskItem& task)
{
    return parseDay(task.dueDate) ? u"calendar"_s : u"bell.fill"_s;
}

QString dueRowSubtitle(const TaskItem& task)
{
    // Collecting the parts first means a missing one leaves no stray separator; with neither, the
    // result is empty.
    QStringList parts;
    if (const auto deadline = parseDay(task.dueDate))
        parts.append(relativeDayLabel(*deadline, false));
    if (const auto reminder = task.reminderLabel())
        parts.append(*reminder);
    return parts.join(u" · "_s);
}
