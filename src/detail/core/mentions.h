#pragma once

#include "model/member.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

/// One link found in a text: where it stands (UTF-16 offsets) and where it leads.
struct DetectedLink
{
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;

    friend bool operator==(const DetectedLink&, const DetectedLink&) = default;
};

/// A run of a text that is drawn differently: a link, a mention of a known member, or both.
struct MentionSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    /// Empty unless the run is (part of) a link.
    QUrl link;
    bool mention = false;

    friend bool operator==(const MentionSpan&, const MentionSpan&) = default;
};

/// A text with its links and @mentions marked; the characters are exactly those of the text.
struct MentionText
{
    QString text;
    /// Ordered, never overlapping; the characters between them are plain.
    QList<MentionSpan> spans;
};

/// How `mentionMarkup` draws the marked runs. Colours are "#rrggbb" names.
struct MentionMarkupStyle
{
    QString linkColor;
    QString mentionColor;
    /// A mention keeps this size whatever the size of the text around it.
    int mentionPixelSize = 15;
};

/// The web addresses, "www." hosts, bare hosts with a known top-level domain and e-mail addresses
/// (as mailto: links) of a text, in order. Nothing when the text holds no ".". A trailing
/// punctuation mark or an unbalanced closing bracket is not part of a link.
QList<DetectedLink> detectLinks(const QString& text);

/// The text with its links and the @mentions of the known members' first names marked (the at
/// sign included). Links are marked first, so a mention inside a link keeps its link.
MentionText mentionText(const QString& text, const QList<Member>& known);

/// Rich text of a marked text for a QML Text in the RichText format. Every character of the text
/// is escaped, so nothing in it becomes markup; line breaks become breaks, and tabs and runs of
/// spaces are kept.
QString mentionMarkup(const MentionText& marked, const MentionMarkupStyle& style);

/// Styled text of a marked text for a QML Text in the StyledText format, which, unlike rich text,
/// can end in an ellipsis within a number of lines (a preview). Every character of the text is
/// escaped; line breaks become breaks, and runs of blanks are kept (as no-break spaces). Mentions
/// are bold in `mentionColor` ("#rrggbb"); links take the Text's link colour.
QString mentionStyledText(const MentionText& marked, const QString& mentionColor);

/// The part of a name typed after the last "@" at the end of a field's text, or none when the
/// text does not end in an open mention ("@" at the start or after white space, followed only by
/// letters, their marks, "-" and "'").
std::optional<QString> mentionQuery(const QString& text);

/// The text with everything from its last "@" replaced by "@", the member's first name and a
/// space; unchanged without an "@".
QString insertMention(const Member& member, const QString& text);

/// The members to offer while `text` ends in an open mention: every member but the signed-in
/// user whose first name starts with the query or whose name contains it (ignoring case and
/// accents), ordered by name, capitals first.
QList<Member> mentionCandidates(const QString& text, const QList<Member>& members, const std::optional<QString>& meId);

/// Case and accents folded away: how mentions and queries compare names.
QString foldForMention(const QString& text);
