/*
 * Chains two single-shot timers per check, the second started by the first, so the settling falls
 * at least 710 ms after the tap. Both belong to the timeline and die with it.
 */
#include "completiontimeline.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

CompletionTimeline::CompletionTimeline(QObject* parent)
    : QObject(parent)
{ }

CompletionTimeline::Tap CompletionTimeline::decideTap(bool done, bool checking)
{
    // Tested first, so a running check blocks the tap whether or not the task is done.
    if (checking)
        return Tap::Ignore;
    return done ? Tap::RunNow : Tap::StartCheck;
}

// Null and undefined are accepted silently as no action; the button still settles on time.
void CompletionTimeline::play(QObject* button, const QJSValue& action)
{
    const bool callable = action.isCallable();
    if (!action.isNull() && !action.isUndefined() && !callable)
        qWarning() << "CompletionTimeline: the action is not a function";
    ++m_pending;
    Q_EMIT pendingCountChanged();
    QTimer::singleShot(
        ActionDelay, Qt::PreciseTimer, this, [this, button = QPointer<QObject>(button), action, callable] {
            // Lowered before the call, so the action no longer counts itself as pending.
            --m_pending;
            Q_EMIT pendingCountChanged();
            if (callable) {
                const QJSValue result = QJSValue(action).call();
                if (result.isError())
                    qWarning().noquote() << "CompletionTimeline: the action failed:" << result.toString();
            }
            QTimer::singleShot(SettleDelay, Qt::PreciseTimer, this, [button] {
                if (button)
                    QMetaObject::invokeMethod(button, "settle");
            });
        });
}
