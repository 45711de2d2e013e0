#include "completiontimeline.h"

#include <QDebug>
#include <QTimer>

CompletionTimeline::CompletionTimeline(QObject* parent)
    : QObject(parent)
{ }

CompletionTimeline::Tap CompletionTimeline::decideTap(bool done, bool checking)
{
    if (done)
        return Tap::RunNow;
    return checking ? Tap::Ignore : Tap::StartCheck;
}

void CompletionTimeline::runLater(const QJSValue& action, int delayMs)
{
    if (!action.isCallable()) {
        qWarning() << "CompletionTimeline: the action is not a function";
        return;
    }
    ++m_pending;
    Q_EMIT pendingCountChanged();
    QTimer::singleShot(qMax(0, delayMs), this, [this, action] {
        --m_pending;
        Q_EMIT pendingCountChanged();
        const QJSValue result = QJSValue(action).call();
        if (result.isError())
            qWarning().noquote() << "CompletionTimeline: the action failed:" << result.toString();
    });
}
