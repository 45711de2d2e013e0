#pragma once

#include "lists/core/actionitem.h"
#include "model/me.h"
#include "model/member.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Store;

/// The multi-selection bar's logic: the tiles by role, their menus, and the actions over the
/// picked tasks. Every action works on the picked ids whose task still exists, in ascending id
/// order, as one change of the store.
namespace BulkBar {

/// The picked ids whose task the store still holds, sorted.
QStringList pickedIds(const Store& store, const QSet<QString>& picked);
/// Whether at least one picked task exists and every one is flagged.
bool allImportant(const Store& store, const QSet<QString>& picked);
/// "1 selected" or "N selected", counting every picked id, also those whose task has gone.
QString countText(qsizetype picked);

/// The tiles in order: complete, today, remind, deadline, tag, flag or unflag, repeat, then
/// delegate (the owner, with assistants) and delete (the owner). A tile that opens a menu has
/// its items as children.
QList<ActionItem> tiles(const std::optional<Me>& me, const QList<Member>& assistants, bool allImportant);

/// Runs a tile's or menu item's action on every picked task that still exists, as one change.
/// "flag" sets the opposite of `allImportant` computed now. Returns whether the action ends the
/// selection (complete and delete); false also for an unknown action.
bool run(Store& store, const QSet<QString>& picked, const QString& action);

/// Whether the action ends the selection.
bool endsSelection(QStringView action);

} // namespace BulkBar
