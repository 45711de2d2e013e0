#pragma once

#include <QPoint>
#include <QPointF>

/// How a horizontal swipe moves a task row and what it does when it ends. A swipe comes from a
/// two-finger horizontal scroll on a touchpad (wheel events: with scroll phases on Wayland; on
/// X11 without phases and with angle deltas only, so the gesture ends after an idle time) or from
/// a touch drag. A mouse press-drag is never a swipe: it drags the task.
///
/// The offset is positive while the row moves right (the leading buttons show). When the gesture
/// ends, an offset of at least half the row's width runs that edge's first button; a smaller one
/// past `revealThreshold` leaves the edge's buttons open; anything less closes the row.
class SwipeGesture
{
public:
    enum class Phase
    {
        /// No phase: X11, or a plain wheel. The gesture ends after `idleTime` without events.
        None,
        Begin,
        Update,
        End,
        /// Kinetic scrolling after the fingers left: never moves the row.
        Momentum,
    };

    enum class Outcome
    {
        /// The gesture goes on, or nothing happened.
        None,
        Closed,
        RevealedLeading,
        RevealedTrailing,
        /// The leading edge's first button runs.
        FullLeading,
        /// The trailing edge's first button runs.
        FullTrailing,
    };

    static constexpr int idleTime = 150; // ms
    static constexpr qreal revealThreshold = 40;
    static constexpr qreal tileWidth = 74;
    /// A touch moves this far sideways before it swipes.
    static constexpr qreal touchSlop = 8;

    void setWidth(qreal width) { m_width = width; }
    qreal width() const { return m_width; }
    /// How many buttons each edge holds: an open edge shows all of them.
    void setButtonCounts(int leading, int trailing);

    qreal offset() const { return m_offset; }
    /// A gesture is under way.
    bool isActive() const { return m_active; }
    /// The current gesture ends at the next `idleTimeout` unless another event comes first.
    bool waitsForIdle() const { return m_active && m_idleEnds; }

    /// A wheel event: `pixelDelta` when the device reports one, else `angleDelta` (eighths of a
    /// degree; about eight per touchpad unit). Returns whether the event belongs to the swipe
    /// (a mostly vertical scroll outside a gesture does not, so the list scrolls).
    bool wheel(QPointF pixelDelta, QPoint angleDelta, Phase phase, Outcome* outcome = nullptr);
    /// No wheel event came for `idleTime` during a phaseless gesture.
    Outcome idleTimeout();

    void touchBegin(qreal x);
    /// Returns whether the touch now swipes.
    bool touchMove(qreal x);
    Outcome touchEnd();

    /// Closes an open row (Escape, a click elsewhere, a button chosen).
    void close();

private:
    void begin(bool idleEnds);
    void moveBy(qreal dx);
    Outcome end();

    qreal m_width = 0;
    int m_leadingCount = 0;
    int m_trailingCount = 0;
    qreal m_offset = 0;
    bool m_active = false;
    bool m_idleEnds = false;
    bool m_touchSwiping = false;
    qreal m_touchStartX = 0;
    qreal m_touchStartOffset = 0;
};
