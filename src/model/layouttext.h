#pragma once

#include <QString>

/// Texts from outside cut to what a view can show before it lays them out. A task's title may
/// come from the server megabytes long, and laying a text out costs time and memory in proportion
/// to all of it, however few of its lines are drawn.
namespace LayoutText {

/// The most a row, a card or a notification lays out of a title: more than the widest window shows
/// in the few lines they give it, in the narrowest letters.
inline constexpr qsizetype rowLimit = 2000;

/// `text` itself when it has at most `limit` code units; otherwise its start, cut between two
/// user-perceived characters at or before `limit`, followed by "…".
QString bounded(const QString& text, qsizetype limit = rowLimit);

} // namespace LayoutText
