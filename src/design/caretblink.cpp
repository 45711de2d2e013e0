/*
 * Runs the caret on two timers: a repeating one flips the lit state every half flash time, and a
 * single-shot one ends the blinking. Input events seen by the event filter, cursor moves and
 * gained focus lead to wake(), which restarts both timers; lost focus or a cleared target leads to
 * settle(), which stops both and leaves the caret lit. Each time the target shows its own caret, a
 * queued call hides it again.
 */
#include "caretblink.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace {

std::chrono::milliseconds s_defaultTimeout = CaretBlink::desktopTimeout;

} // namespace

CaretBlink::CaretBlink(QObject* parent)
    : QObject(parent)
{
    connect(&m_flash, &QTimer::timeout, this, [this] { setLit(!m_lit); });
    m_stop.setSingleShot(true);
    connect(&m_stop, &QTimer::timeout, this, &CaretBlink::settle);
}

CaretBlink::~CaretBlink()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

void CaretBlink::setDefaultTimeout(std::chrono::milliseconds timeout)
{
    s_defaultTimeout = timeout;
}

std::chrono::milliseconds CaretBlink::defaultTimeout()
{
    return s_defaultTimeout;
}

void CaretBlink::setTarget(QQuickItem* target)
{
    if (m_target == target)
        return;
    if (m_target) {
        m_target->removeEventFilter(this);
        // Drops the three connections made below, so the old field can no longer wake or settle
        // this caret.
        disconnect(m_target, nullptr, this, nullptr);
    }
    m_target = target;
    if (m_target) {
        m_target->installEventFilter(this);
        // Every text item of Qt Quick has these; a target without them only loses the wake-ups.
        connect(m_target, SIGNAL(cursorVisibleChanged(bool)), this, SLOT(targetCursorVisibleChanged()));
        connect(m_target, SIGNAL(cursorPositionChanged()), this, SLOT(followTarget()));
        connect(m_target, &QQuickItem::activeFocusChanged, this, &CaretBlink::followTarget);
        targetCursorVisibleChanged();
        // A target that already has the focus sends no focus change, so its state is read here.
        followTarget();
    } else {
        settle();
    }
    Q_EMIT targetChanged();
}

void CaretBlink::wake()
{
    // blinking() reads the flash timer, so it is sampled before the timer starts; a wake during
    // blinking then emits no change.
    const bool wasBlinking = blinking();
    setLit(true);
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // Below 2, the halving further down would give an interval of 0 and a timer firing on every
    // pass of the event loop.
    const auto timeout = s_defaultTimeout;
    // A flash time of 0 means a caret that never blinks.
    if (!m_target || !m_target->hasActiveFocus() || flashTime < 2 || timeout.count() <= 0) {
        settle();
        return;
    }
    // Starting a running timer restarts it: with a flash time of 1000 ms, the caret stays lit for
    // a full 500 ms after each key.
    m_flash.start(flashTime / 2);
    m_stop.start(timeout);
    if (!wasBlinking)
        Q_EMIT blinkingChanged();
}

void CaretBlink::settle()
{
    const bool wasBlinking = blinking();
    m_flash.stop();
    m_stop.stop();
    // The timer may have stopped in a dark phase.
    setLit(true);
    if (wasBlinking)
        Q_EMIT blinkingChanged();
}

void CaretBlink::setLit(bool lit)
{
    if (m_lit == lit)
        return;
    m_lit = lit;
    Q_EMIT litChanged();
}

bool CaretBlink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::InputMethod:
            wake();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlink::targetCursorVisibleChanged()
{
    // The field shows its caret again when it takes the focus, and starts its own blinking timer
    // after that: hidden once the focus change is done.
    if (m_target && m_target->property("cursorVisible").toBool())
        QMetaObject::invokeMethod(this, &CaretBlink::hideTargetCaret, Qt::QueuedConnection);
}

// The call was queued, so target and caret are checked again. Hiding the caret emits its change
// signal once more, but the slot then finds it hidden and queues nothing.
void CaretBlink::hideTargetCaret()
{
    if (m_target && m_target->property("cursorVisible").toBool())
        m_target->setProperty("cursorVisible", false);
}

void CaretBlink::followTarget()
{
    if (m_target && m_target->hasActiveFocus())
        wake();
    else
        settle();
}
