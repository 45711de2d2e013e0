#pragma once

#include "store/listfilter.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Store;

/// Tasks dragged from the list onto the sidebar's lists. The drag carries plain text: the ids
/// joined with "," and nothing else.
namespace TaskDrag {

/// The ids a drag from the row of `taskId` carries: the picked tasks in display order when that
/// row is picked among others, else the row's task alone.
QStringList draggedIds(const QString& taskId, const QStringList& orderedIds, const QSet<QString>& picked);
QString payload(const QStringList& ids);

/// The ids in dropped texts: each text split at ",", every piece trimmed of Unicode space
/// separators and tabs (line breaks stay: an id never holds one, so such a piece names no task),
/// empty pieces left out, repeats kept.
QStringList parseDroppedIds(const QStringList& texts);

/// Whether dropping on the list does anything: All, Starred emails and Slack refuse.
bool acceptsDrops(const ListFilter& list);

/// The hovered list after a drag entered the row of `list` (refusing rows never take it).
std::optional<ListFilter> entered(const std::optional<ListFilter>& target, const ListFilter& list);
/// The hovered list after a drag left the row of `list`: none only while that row still holds
/// it, so a late exit never clears the row the drag went on to.
std::optional<ListFilter> exited(const std::optional<ListFilter>& target, const ListFilter& list);

/// Applies a dropped text to the list as one change of the store: every id the store holds, in
/// order, repeats included. Returns how many ids were applied; nothing for a refusing list.
qsizetype applyDrop(Store& store, const QString& text, const ListFilter& list);

} // namespace TaskDrag
