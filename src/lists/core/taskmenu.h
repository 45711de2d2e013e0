#pragma once

#include "lists/core/actionitem.h"
#include "model/me.h"
#include "model/member.h"
#include "model/taskitem.h"

#include <QList>
#include <optional>

/// The menu of actions on one task: the row's context menu and the detail's "More actions".
/// Built afresh from a copy of the task each time it opens; only the user and the assistants come
/// from the store. Its items run through `TaskActions::run` with that copy.
namespace TaskMenu {

/// Tag and flag; a separator; today, read later, the reminder and deadline submenus; a separator;
/// delegate (the owner, with assistants), open link, delete.
QList<ActionItem> items(const TaskItem& task, const std::optional<Me>& me, const QList<Member>& assistants);

/// Whether the user may delegate: the owner ("owner" exactly) of an account with assistants.
bool canDelegate(const std::optional<Me>& me, const QList<Member>& assistants);

} // namespace TaskMenu
