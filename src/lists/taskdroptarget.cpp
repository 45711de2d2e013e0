/*
 * Links one list row to the window's shared drop target. Hover changes pass the current target and
 * the row's filter through `TaskDrag`, and the result is written back; a drop clears the hover,
 * then applies the text to the store.
 */
#include "taskdroptarget.h"

#include "lists/core/taskdrag.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/store.h"

TaskDropTarget::TaskDropTarget(QObject* parent)
    : QObject(parent)
{ }

void TaskDropTarget::setWindowState(SplitRootState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT windowStateChanged();
}

void TaskDropTarget::setFilter(const ListFilter& filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
}

bool TaskDropTarget::accepts() const
{
    return TaskDrag::acceptsDrops(m_filter);
}

void TaskDropTarget::enter()
{
    if (m_state)
        m_state->setDropTarget(TaskDrag::entered(m_state->dropTarget(), m_filter));
}

void TaskDropTarget::exit()
{
    if (m_state)
        m_state->setDropTarget(TaskDrag::exited(m_state->dropTarget(), m_filter));
}

bool TaskDropTarget::drop(const QString& text)
{
    if (!accepts())
        return false;
    exit();
    // Without a window state or store nothing is applied, yet the drop still counts as accepted.
    if (m_state && m_state->store())
        TaskDrag::applyDrop(*m_state->store(), text, m_filter);
    return true;
}
