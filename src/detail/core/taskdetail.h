#pragma once

#include "model/area.h"
#include "model/delegationstatus.h"
#include "model/duestatus.h"
#include "model/jsonvalue.h"
#include "model/linkpreview.h"
#include "model/me.h"
#include "model/taskitem.h"
#include "model/taskstatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

/// The decisions of the task detail page that need no view: which sections show, what the meta
/// line and the note links read, what a save writes and which patches the controls send.
namespace TaskDetail {

/// The optional sections of the page; the header, the editors and the discussion always show.
struct Sections
{
    bool originCard = false;
    bool linkCard = false;
    /// The owner's schedule and tag cards.
    bool scheduleCards = false;
    /// The assistant's deadline row, only for a deadline that reads as a day.
    bool readOnlyDeadline = false;
    bool progress = false;

    friend bool operator==(const Sections&, const Sections&) = default;
};

/// The owner's role is exactly "owner"; everyone else, and nobody, acts as an assistant.
bool isOwner(const std::optional<Me>& me);

Sections sections(const TaskItem& task, bool isOwner);

/// "created today", "created mar 3": the relative day of `createdAt`, lower-cased; empty when
/// the text is not an ISO-8601 instant.
QString createdLabel(const QString& createdAt);

/// The title and notes editors' texts.
struct Editors
{
    QString title;
    QString notes;

    friend bool operator==(const Editors&, const Editors&) = default;
};

/// What a save writes to `stored`: a field only when its editor differs from what was loaded
/// into it (the user changed it) and from the stored value, so a change that arrived by sync
/// meanwhile is never overwritten by an untouched editor. The title is trimmed, never written
/// empty, and only by the owner; the notes go as typed. Empty when there is nothing to write.
JSONObject savePatch(const Editors& baseline, const Editors& editors, const TaskItem& stored, bool isOwner);

/// The links found in the notes as typed, without the task's own link.
QList<QUrl> noteLinks(const QString& notes, const std::optional<QString>& ownLinkUrl);

/// The text of a note link's button: host without any "www." and path, or the whole URL when it
/// has no host (a mail link).
QString noteLinkText(const QUrl& url);

/// The card's second line: the server's summary of the task when it has one, even empty, else
/// the link's own summary.
QString linkCardSummary(const LinkPreview& link, const std::optional<QString>& aiSummary);

/// Where a date row's switch puts its date: tomorrow at `hour` in the user's time zone.
QDateTime switchOnDate(int hour);

/// The deadline's value text, followed by " · late" when it is overdue.
QString markLate(const QString& dayLabel, DueStatus status);

/// The tag a choice leaves: none when the chosen tag is the current one.
std::optional<Area> chosenArea(std::optional<Area> current, Area chosen);

JSONObject flagPatch(bool important);
/// None sends null ("Nobody").
JSONObject assigneePatch(const std::optional<QString>& memberId);
JSONObject progressPatch(DelegationStatus status);

/// Whether completing from the action bar closes the page: only when the task as shown was not
/// done (completing a canceled or repeating task closes it too).
bool closesAfterComplete(TaskStatus shown);

} // namespace TaskDetail
