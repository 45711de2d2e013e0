/*
 * Maps a task, the editors' texts and the user's role to plain values: section flags, labels,
 * links and JSON patches. Nothing is stored or sent from here; a patch is returned for the caller
 * to apply and names only the fields to change. Results depend on the arguments alone, except
 * where a date is worked out from the environment's clock and time zone.
 */
#include "taskdetail.h"

#include "detail/core/mentions.h"
#include "model/blanks.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "store/quickdate.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace TaskDetail {

bool isOwner(const std::optional<Me>& me)
{
    return me && me->role == u"owner"_s;
}

Sections sections(const TaskItem& task, bool isOwner)
{
    Sections shown;
    shown.originCard = bool(task.origin);
    // A task with both an origin and a link shows only the origin card.
    shown.linkCard = !task.origin && task.link;
    shown.scheduleCards = isOwner;
    shown.readOnlyDeadline = !isOwner && parseDay(task.dueDate).has_value();
    shown.progress = task.assigneeId.has_value();
    return shown;
}

QString createdLabel(const QString& createdAt)
{
    const auto created = parseISODate(createdAt);
    if (!created)
        return {};
    // Only the day is lower-cased, before it goes into the translated phrase, so the translator's
    // own capitals stay.
    return QCoreApplication::translate("TaskDetail", "created %1").arg(relativeDayLabel(*created, false).toLower());
}

JSONObject savePatch(const Editors& baseline, const Editors& editors, const TaskItem& stored, bool isOwner)
{
    JSONObject patch;
    const QString title = Blanks::trimmedWhiteSpace(editors.title).toString();
    // The raw text is compared with the baseline, the trimmed one with the stored title. If "Call"
    // was loaded and stored and the user types "Call ", the editor has changed but the trimmed
    // title has not, so nothing is written.
    if (isOwner && editors.title != baseline.title && !title.isEmpty() && title != stored.title)
        patch.insert(u"title"_s, title);
    // Unlike the title, notes may be written empty, which is how a user clears them.
    if (editors.notes != baseline.notes && editors.notes != stored.notes)
        patch.insert(u"notes"_s, editors.notes);
    return patch;
}

QList<QUrl> noteLinks(const QString& notes, const std::optional<QString>& ownLinkUrl)
{
    QList<QUrl> urls;
    for (const DetectedLink& found : detectLinks(notes)) {
        // The addresses are compared as exact text, so one that differs only by a closing slash
        // counts as another link and is listed. An address that occurs twice in the notes is
        // listed twice.
        if (ownLinkUrl && found.url.toString() == *ownLinkUrl)
            continue;
        urls.append(found.url);
    }
    return urls;
}

QString noteLinkText(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return url.toString();
    // Percent-encoded characters are shown decoded, and a query or fragment is left out. The
    // button's text is therefore for reading only and can't serve as the address to open.
    return QString(host).remove(u"www."_s) + url.path(QUrl::FullyDecoded);
}

QString linkCardSummary(const LinkPreview& link, const std::optional<QString>& aiSummary)
{
    return aiSummary ? *aiSummary : link.summary;
}

QDateTime switchOnDate(int hour)
{
    return QuickDates::atHour(Environment::now().addSecs(86400), hour, Environment::timeZone());
}

QString markLate(const QString& dayLabel, DueStatus status)
{
    if (status != DueStatus::Overdue)
        return dayLabel;
    return QCoreApplication::translate("TaskDetail", "%1 · late").arg(dayLabel);
}

std::optional<Area> chosenArea(std::optional<Area> current, Area chosen)
{
    // An empty optional never equals a value, so with no current tag the chosen one is taken.
    if (current == chosen)
        return std::nullopt;
    return chosen;
}

JSONObject flagPatch(bool important)
{
    return {{u"important"_s, important}};
}

JSONObject assigneePatch(const std::optional<QString>& memberId)
{
    // The key is present even without a member: an explicit null clears the assignee, while a
    // missing key would not mention it.
    return {{u"assigneeId"_s, memberId ? JSONValue(*memberId) : JSONValue::null()}};
}

JSONObject progressPatch(DelegationStatus status)
{
    return {{u"delegationStatus"_s, QString::fromLatin1(JsonCodec::enumName(status))}};
}

bool closesAfterComplete(TaskStatus shown)
{
    return shown != TaskStatus::Done;
}

} // namespace TaskDetail
