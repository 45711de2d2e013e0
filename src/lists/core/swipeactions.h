#pragma once

#include "lists/core/actionitem.h"
#include "model/taskitem.h"
#include "store/listfilter.h"

#include <QList>

/// The buttons behind a task row: the leading edge (swipe right) completes or reopens the task
/// and, outside Today, moves it to today; the trailing edge (swipe left) deletes, saves for
/// reading, flags and tags it. A full swipe runs the edge's first button. Ids run through
/// `TaskActions::run` with the row's task.
namespace SwipeActions {

QList<ActionItem> leading(const TaskItem& task, const ListFilter& list);
QList<ActionItem> trailing(const TaskItem& task);

} // namespace SwipeActions
