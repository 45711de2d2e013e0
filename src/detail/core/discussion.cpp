/*
 * Works out the texts and rules of a task's discussion from the task, the store and the typed
 * message, keeping no state of its own. otherParty() yields an optional member in the form that
 * emptyStateText() and composerPrompt() take, and both fall back to general wording without one.
 */
#include "discussion.h"

#include "model/blanks.h"
#include "store/store.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Discussion", text);
}

} // namespace

std::optional<Discussion::SummaryCard> Discussion::summaryCard(const TaskItem& task)
{
    const bool fromMeeting = task.source == u"granola";
    // A meeting task needs no origin, but either kind needs a summary that is not empty.
    if (!(task.origin || fromMeeting) || !task.aiSummary || task.aiSummary->isEmpty())
        return std::nullopt;
    // Tested first, so a meeting task that also has an origin still gets the meeting card.
    if (fromMeeting)
        return SummaryCard{tr("From the meeting"), u"waveform"_s, *task.aiSummary};
    return SummaryCard{tr("Summary"), u"sparkles"_s, *task.aiSummary};
}

std::optional<Member> Discussion::otherParty(const TaskItem& task, const Store& store)
{
    if (!task.assigneeId)
        return std::nullopt;
    const auto member = store.members().constFind(*task.assigneeId);
    return member != store.members().cend() ? std::optional(*member) : std::nullopt;
}

QString Discussion::emptyStateText(const std::optional<Member>& otherParty)
{
    if (otherParty)
        return tr("Write to %1 about this task.").arg(otherParty->name);
    return tr("Keep notes for yourself, or for whoever you delegate it to.");
}

QString Discussion::composerPrompt(const std::optional<Member>& otherParty)
{
    if (otherParty)
        return tr("Message %1… (@ to tag)").arg(otherParty->name);
    return tr("Write a message… (@ to tag)");
}

bool Discussion::canSend(const QString& message)
{
    return !Blanks::trimmed(message).isEmpty();
}

std::optional<QString> Discussion::messageToSend(const QString& message)
{
    // trimmed() strips line breaks as well as spaces, so "\n hi \n" is sent as "hi" and "\n" gives
    // no message.
    const QString trimmed = message.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

Discussion::Author Discussion::author(const Comment& comment, const Store& store)
{
    const bool mine = store.me() && comment.authorId == store.me()->id;
    std::optional<QString> name;
    if (mine) {
        // The real name is kept for the badge, although the label of the user's own comments says
        // "You".
        name = store.me()->name;
    } else if (const auto member = store.members().constFind(comment.authorId); member != store.members().cend()) {
        name = member->name;
    }
    return Author{mine ? tr("You") : name.value_or(u"…"_s), name.value_or(u"?"_s), mine};
}
