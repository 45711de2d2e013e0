/*
 * Connects one window's refinement to a QML menu. The refinement itself stays in the window state:
 * items and activity are worked out from it at each read, and a choice is written back there,
 * whose change signal makes QML read again.
 */
#include "refinemenucontroller.h"

#include "lists/core/refinemenu.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/store.h"

namespace {

ListRefine current(const SplitRootState* state)
{
    // Without a window state the default refinement stands in, so the properties can be read
    // before one is set.
    return state ? state->refine() : ListRefine();
}

} // namespace

RefineMenuController::RefineMenuController(QObject* parent)
    : QObject(parent)
{ }

void RefineMenuController::setWindowState(SplitRootState* state)
{
    if (m_state == state)
        return;
    // Otherwise the former window's changes would still be announced here.
    disconnect(m_connection);
    m_state = state;
    if (state)
        m_connection = connect(state, &SplitRootState::refineRawChanged, this, &RefineMenuController::refineChanged);
    Q_EMIT windowStateChanged();
    // Another window may hold another refinement, so the items and the active look must be read
    // again too.
    Q_EMIT refineChanged();
}

bool RefineMenuController::active() const
{
    return current(m_state).isActive();
}

QVariantList RefineMenuController::items() const
{
    return ActionItem::toVariantList(RefineMenu::items(current(m_state)));
}

void RefineMenuController::choose(const QString& action)
{
    if (!m_state)
        return;
    const ListRefine before = current(m_state);
    const ListRefine after = RefineMenu::choose(before, action);
    // Choosing what already applies writes nothing.
    if (after != before)
        m_state->setRefine(after);
}
