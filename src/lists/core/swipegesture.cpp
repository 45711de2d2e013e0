/*
 * Turns sideways movement into a clamped row offset and, once the movement ends, into an outcome.
 * Wheel and touch input share that offset and pass through the same `begin`, `moveBy` and `end`.
 * The width and button counts must be set first, since without them the offset is held at zero. A
 * phaseless wheel gesture stays active until the caller reports `idleTimeout`.
 */
#include "swipegesture.h"

#include <QtMath>
#include <algorithm>

void SwipeGesture::setButtonCounts(int leading, int trailing)
{
    m_leadingCount = leading;
    m_trailingCount = trailing;
}

void SwipeGesture::begin(bool idleEnds)
{
    m_active = true;
    m_idleEnds = idleEnds;
}

void SwipeGesture::moveBy(qreal dx)
{
    // A negative width counts as zero, which keeps the lower bound of the clamp from exceeding the
    // upper. An edge without buttons gets the limit 0: at width 400 with leading buttons only, the
    // offset stays within 0 to 400.
    const qreal most = m_width > 0 ? m_width : 0;
    const qreal least = m_trailingCount > 0 ? -most : 0;
    m_offset = std::clamp(m_offset + dx, least, m_leadingCount > 0 ? most : 0.0);
}

bool SwipeGesture::wheel(QPointF pixelDelta, QPoint angleDelta, Phase phase, Outcome* outcome)
{
    if (outcome)
        *outcome = Outcome::None;
    // An angle delta of 120 becomes 15 units of offset.
    const QPointF delta = !pixelDelta.isNull() ? pixelDelta : QPointF(angleDelta) / 8.0;
    switch (phase) {
    case Phase::Momentum:
        // The fingers have left; kinetic scrolling of a horizontal swipe moves nothing.
        return qAbs(delta.x()) > qAbs(delta.y());
    case Phase::End:
        if (!m_active)
            return false;
        if (outcome)
            *outcome = end();
        else
            end();
        return true;
    case Phase::Begin:
    case Phase::Update:
    case Phase::None:
        break;
    }
    if (!m_active) {
        // A scroll that starts mostly vertical belongs to the list.
        if (qAbs(delta.x()) <= qAbs(delta.y()))
            return false;
        begin(phase == Phase::None);
    }
    moveBy(delta.x());
    return true;
}

SwipeGesture::Outcome SwipeGesture::idleTimeout()
{
    if (!waitsForIdle())
        return Outcome::None;
    return end();
}

void SwipeGesture::touchBegin(qreal x)
{
    m_touchStartX = x;
    m_touchStartOffset = m_offset;
    m_touchSwiping = false;
}

bool SwipeGesture::touchMove(qreal x)
{
    const qreal dx = x - m_touchStartX;
    if (!m_touchSwiping && qAbs(dx) < touchSlop)
        return false;
    if (!m_touchSwiping) {
        m_touchSwiping = true;
        begin(false);
    }
    // Restarting from the offset at touch down, not adding up steps, keeps overshoot from
    // accumulating: at width 400, moving to 500 and back to 450 leaves the row at 400.
    m_offset = m_touchStartOffset;
    moveBy(dx);
    return true;
}

SwipeGesture::Outcome SwipeGesture::touchEnd()
{
    if (!m_touchSwiping)
        return Outcome::None;
    m_touchSwiping = false;
    return end();
}

void SwipeGesture::close()
{
    m_offset = 0;
    m_active = false;
    m_touchSwiping = false;
}

SwipeGesture::Outcome SwipeGesture::end()
{
    m_active = false;
    const qreal half = m_width / 2;
    // With width 400 and two leading buttons, ending at 200 gives `FullLeading`, 199 opens the row
    // to 148, and 39 closes it. Without the width check, an offset of 0 in a row of no width would
    // count as a full swipe.
    if (m_width > 0 && m_offset >= half) {
        m_offset = 0;
        return Outcome::FullLeading;
    }
    if (m_width > 0 && m_offset <= -half) {
        m_offset = 0;
        return Outcome::FullTrailing;
    }
    if (m_offset >= revealThreshold) {
        m_offset = m_leadingCount * tileWidth;
        return Outcome::RevealedLeading;
    }
    if (m_offset <= -revealThreshold) {
        m_offset = -m_trailingCount * tileWidth;
        return Outcome::RevealedTrailing;
    }
    m_offset = 0;
    return Outcome::Closed;
}
