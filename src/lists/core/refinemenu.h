#pragma once

#include "lists/core/actionitem.h"
#include "store/listrefine.h"

#include <QList>

/// The refine menu of the list header: "Show only" toggles, the "Sort by" picker and "Clear
/// Filters" while the refinement is active. Each choice gives the whole new refinement, written
/// once: every write re-sorts the shown list.
namespace RefineMenu {

/// The refinement after switching `filter` on or off: "No date" excludes "With a reminder" and
/// "With a deadline", which may be on together; the others combine freely.
ListRefine toggleShow(const ListRefine& refine, ListRefine::Show filter, bool on);
/// No filter, smart order.
ListRefine clearFilters();

/// The menu: a "Show only" title and its toggles (checked when on, id "show:<raw>"), a "Sort by"
/// title and its options (id "sort:<raw>"), then, while active, a separator and "Clear Filters".
QList<ActionItem> items(const ListRefine& refine);
/// The refinement after choosing the item; the same refinement for an unknown id.
ListRefine choose(const ListRefine& refine, QStringView action);

} // namespace RefineMenu
