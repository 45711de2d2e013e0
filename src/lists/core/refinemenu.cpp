/*
 * Builds the menu from a refinement and turns a chosen item's id back into a new refinement.
 * `items` and `choose` form the ids from the same prefixes and raw values, so a change to one must
 * be made in the other. The refinement passed in is not modified; the caller has to keep the
 * result.
 */
#include "refinemenu.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace RefineMenu {

ListRefine toggleShow(const ListRefine& refine, ListRefine::Show filter, bool on)
{
    using Show = ListRefine::Show;
    ListRefine result = refine;
    result.setShown(filter, on);
    // Exclusion works only when a filter is switched on. With Reminder and Deadline on, switching
    // on Undated leaves Undated alone; switching Reminder on again drops Undated, and Deadline
    // stays off.
    if (on && (filter == Show::Reminder || filter == Show::Deadline))
        result.setShown(Show::Undated, false);
    if (on && filter == Show::Undated) {
        result.setShown(Show::Reminder, false);
        result.setShown(Show::Deadline, false);
    }
    return result;
}

ListRefine clearFilters()
{
    // A default refinement resets the sort as well as the filters.
    return {};
}

QList<ActionItem> items(const ListRefine& refine)
{
    QList<ActionItem> items;
    items.append(ActionItem::section(QCoreApplication::translate("RefineMenu", "Show only")));
    for (const ListRefine::Show filter : ListRefine::allShows) {
        items.append(ActionItem::option(u"show:"_s + ListRefine::rawValue(filter), ListRefine::label(filter),
            ListRefine::icon(filter), refine.shows(filter)));
    }
    items.append(ActionItem::section(QCoreApplication::translate("RefineMenu", "Sort by")));
    for (const ListRefine::Sort order : ListRefine::allSorts) {
        items.append(ActionItem::option(
            u"sort:"_s + ListRefine::rawValue(order), ListRefine::label(order), {}, refine.sort == order));
    }
    if (refine.isActive()) {
        items.append(ActionItem::separator());
        items.append(
            ActionItem::destructiveAction(u"clear"_s, QCoreApplication::translate("RefineMenu", "Clear Filters")));
    }
    return items;
}

ListRefine choose(const ListRefine& refine, QStringView action)
{
    if (action == u"clear")
        return clearFilters();
    for (const ListRefine::Show filter : ListRefine::allShows) {
        // The id carries no on or off state: the new state is the opposite of what `refine` holds
        // now, so pass the current refinement.
        if (action == QString(u"show:"_s + ListRefine::rawValue(filter)))
            return toggleShow(refine, filter, !refine.shows(filter));
    }
    for (const ListRefine::Sort order : ListRefine::allSorts) {
        if (action == QString(u"sort:"_s + ListRefine::rawValue(order)))
            return refine.sortedBy(order);
    }
    return refine;
}

} // namespace RefineMenu
