#pragma once

#include <QLineF>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QUrl>

class Store;
class TaskItem;

/// The plain-text prompt that describes a task to the outside assistant: an instruction, the
/// title, then whichever of notes, deadline, reminder, link, origin, summary, the last six
/// comments and the delegation the task has, one element per line.
QString handoffPrompt(const TaskItem& task, const Store& store);

/// Hands the task to the outside assistant: its desktop application when one is registered for
/// the assistant's URL scheme, otherwise its web page in the browser. Fire and forget.
void openInAssistant(const TaskItem& task, const Store& store);

namespace AssistantHandoff {

/// The longest prompt sent, in user-perceived characters.
inline constexpr qsizetype maxPromptGraphemes = 8000;
/// The longest link handed to another program. It travels as one command-line argument, which
/// Linux caps at 128 KiB including its terminating zero; the rest leaves room for an option
/// name the handler's command line may put in front of it ("--url=").
inline constexpr qsizetype maxLinkBytes = 131071 - 1024;

/// The assistant's URL scheme, "claude".
QString scheme();
/// The assistant's web host, a setting of the build.
QString host();

/// The prompt as it travels: its first 8000 user-perceived characters, cut further (by whole
/// characters) only when the encoded link would not fit one command-line argument.
QString promptForLink(const QString& prompt);
/// "<scheme>://<host>/new?q=<prompt>" with every character of the prompt that could end or split
/// the query item percent-encoded ("+" included, so form decoding gives it back).
QUrl appLink(const QString& prompt);
/// The same on "https://<host>/new".
QUrl webLink(const QString& prompt);

/// The mark's rays, from the centre to each end, ray 0 pointing up and the others clockwise.
QList<QLineF> markRays(const QSizeF& size);
/// The stroke width of the rays.
qreal markLineWidth(const QSizeF& size);

} // namespace AssistantHandoff
