/*
 * Feeds one row's wheel and touch input into a shared gesture object and turns its outcome into a
 * moved row or a run action. Outcomes from the wheel, the touch release and the idle timer meet in
 * `settle`, which takes the first button of the swiped edge and hands its id to `trigger`. A
 * change of store, task id, filter or stored tasks goes through `rebuild`, which keeps the button
 * lists and the gesture's button counts in step.
 */
#include "swipecontroller.h"

#include "lists/core/swipeactions.h"
#include "lists/core/taskactions.h"
#include "store/store.h"

#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

SwipeGesture::Phase phaseOf(int phase)
{
    // The switch has no default: an integer outside the enum matches no case and ends as `None`,
    // like `NoScrollPhase`.
    switch (Qt::ScrollPhase(phase)) {
    case Qt::ScrollBegin:
        return SwipeGesture::Phase::Begin;
    case Qt::ScrollUpdate:
        return SwipeGesture::Phase::Update;
    case Qt::ScrollEnd:
        return SwipeGesture::Phase::End;
    case Qt::ScrollMomentum:
        return SwipeGesture::Phase::Momentum;
    case Qt::NoScrollPhase:
        break;
    }
    return SwipeGesture::Phase::None;
}

} // namespace

SwipeController::SwipeController(QObject* parent)
    : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(SwipeGesture::idleTime);
    connect(&m_idle, &QTimer::timeout, this, [this] { settle(m_gesture.idleTimeout()); });
}

void SwipeController::setStore(Store* store)
{
    if (m_store == store)
        return;
    // Without this the former store would go on rebuilding the row.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store)
        connect(store, &Store::tasksChanged, this, &SwipeController::rebuild);
    rebuild();
    Q_EMIT storeChanged();
}

void SwipeController::setTaskId(const QString& id)
{
    if (m_taskId == id)
        return;
    m_taskId = id;
    // A reused row starts closed.
    m_gesture.close();
    // A timeout still pending from the previous task would otherwise settle the new one's gesture.
    m_idle.stop();
    rebuild();
    Q_EMIT taskIdChanged();
    Q_EMIT offsetChanged();
}

void SwipeController::setFilter(const ListFilter& filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    rebuild();
    Q_EMIT filterChanged();
}

void SwipeController::setWidth(qreal width)
{
    if (m_gesture.width() == width)
        return;
    m_gesture.setWidth(width);
    Q_EMIT widthChanged();
}

// Looks the task up afresh each time. With no store or no such task both lists are empty and the
// gesture gets counts of 0.
void SwipeController::rebuild()
{
    const TaskItem* task = m_store ? m_store->tasks().task(m_taskId) : nullptr;
    const QList<ActionItem> leading = task ? SwipeActions::leading(*task, m_filter) : QList<ActionItem>();
    const QList<ActionItem> trailing = task ? SwipeActions::trailing(*task) : QList<ActionItem>();
    m_gesture.setButtonCounts(int(leading.size()), int(trailing.size()));
    const QVariantList leadingList = ActionItem::toVariantList(leading);
    const QVariantList trailingList = ActionItem::toVariantList(trailing);
    // The store's signal does not say which task changed, so equal lists end here and the row's
    // buttons are left alone.
    if (leadingList == m_leading && trailingList == m_trailing)
        return;
    m_leading = leadingList;
    m_trailing = trailingList;
    Q_EMIT actionsChanged();
}

bool SwipeController::wheel(QPointF pixelDelta, QPoint angleDelta, int phase, bool inverted)
{
    // Deltas that are not inverted scroll the content against the fingers, as a wheel does: a
    // swipe that follows the fingers takes them negated. Mistaking one for the other would turn a
    // full swipe towards Complete into a deletion.
    if (!inverted) {
        pixelDelta = -pixelDelta;
        angleDelta = -angleDelta;
    }
    SwipeGesture::Outcome outcome = SwipeGesture::Outcome::None;
    const qreal before = m_gesture.offset();
    const bool taken = m_gesture.wheel(pixelDelta, angleDelta, phaseOf(phase), &outcome);
    // Starting a running timer restarts it, so the idle time counts from the latest wheel event.
    if (m_gesture.waitsForIdle())
        m_idle.start();
    // `settle` announces the offset itself; the other branch does so only if it moved.
    if (outcome != SwipeGesture::Outcome::None)
        settle(outcome);
    else if (before != m_gesture.offset())
        Q_EMIT offsetChanged();
    return taken;
}

bool SwipeController::wheel(const QWheelEvent& event)
{
    return wheel(event.pixelDelta(), event.angleDelta(), event.phase(), event.inverted());
}

void SwipeController::touchPressed(qreal x)
{
    m_gesture.touchBegin(x);
}

bool SwipeController::touchMoved(qreal x)
{
    const bool swiping = m_gesture.touchMove(x);
    if (swiping)
        Q_EMIT offsetChanged();
    return swiping;
}

void SwipeController::touchReleased()
{
    settle(m_gesture.touchEnd());
}

void SwipeController::close()
{
    m_idle.stop();
    m_gesture.close();
    Q_EMIT offsetChanged();
}

void SwipeController::trigger(const QString& action)
{
    // Comes before the lookups, so the row closes even when the task is gone.
    close();
    if (!m_store)
        return;
    if (const TaskItem* task = m_store->tasks().task(m_taskId)) {
        // The pointer refers to the store's own data, which the action may change while it runs.
        const TaskItem copy = *task;
        TaskActions::run(*m_store, copy, action);
    }
}

// Ends a gesture. The offset signal goes out for `None` too, as `active` shares it. A full swipe
// on an edge without buttons finds no id and runs nothing.
void SwipeController::settle(SwipeGesture::Outcome outcome)
{
    m_idle.stop();
    Q_EMIT offsetChanged();
    QString action;
    if (outcome == SwipeGesture::Outcome::FullLeading && !m_leading.isEmpty())
        action = m_leading.first().toMap().value(u"id"_s).toString();
    else if (outcome == SwipeGesture::Outcome::FullTrailing && !m_trailing.isEmpty())
        action = m_trailing.first().toMap().value(u"id"_s).toString();
    if (action.isEmpty())
        return;
    // Listeners hear of the swipe before `trigger` closes the row and runs the action.
    Q_EMIT fullSwipe(action);
    trigger(action);
}
