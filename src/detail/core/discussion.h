#pragma once

#include "model/comment.h"
#include "model/member.h"
#include "model/taskitem.h"

#include <QString>
#include <optional>

class Store;

/// What the discussion block of a task shows and sends, apart from drawing.
namespace Discussion {

/// The server's summary at the head of the discussion.
struct SummaryCard
{
    QString title;
    QString symbol;
    QString summary;

    friend bool operator==(const SummaryCard&, const SummaryCard&) = default;
};

/// Shown for a task from a message or a meeting with a summary: "From the meeting" (waveform)
/// for a meeting, else "Summary" (sparkles).
std::optional<SummaryCard> summaryCard(const TaskItem& task);

/// The person the discussion is with: the task's assignee among the members, whoever looks.
std::optional<Member> otherParty(const TaskItem& task, const Store& store);
/// The empty state's second line.
QString emptyStateText(const std::optional<Member>& otherParty);
/// The composer's placeholder: "Message <name>… (@ to tag)" or "Write a message… (@ to tag)".
QString composerPrompt(const std::optional<Member>& otherParty);

/// Whether the send button is enabled: something is left once spaces and tabs are trimmed.
bool canSend(const QString& message);
/// What sending stores: the message without white space or line breaks at its ends; none when
/// nothing is left (a message of line breaks enables the button but sends nothing).
std::optional<QString> messageToSend(const QString& message);

/// Who wrote a comment, as its row shows it.
struct Author
{
    /// "You" for the signed-in user's comments, else the member's name, else "…".
    QString label;
    /// The name on the badge: the author's name, or "?" when unknown.
    QString badgeName;
    bool mine = false;

    friend bool operator==(const Author&, const Author&) = default;
};
Author author(const Comment& comment, const Store& store);

} // namespace Discussion
