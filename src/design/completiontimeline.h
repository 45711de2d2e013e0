#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The fixed timeline of a completion from the round button, and the keeper of its delayed
/// steps: the action, then the button's settling, in this order and on one clock. A pending
/// action lives here, not in the button, so it still runs when a list destroys the row that
/// started it. Exposed to QML as `CompletionTimeline` (one per engine).
class CompletionTimeline : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    /// From the tap to the action (ms).
    Q_PROPERTY(int actionDelay READ actionDelay CONSTANT)
    /// From the action to the end of the check (ms).
    Q_PROPERTY(int settleDelay READ settleDelay CONSTANT)
    Q_PROPERTY(int tickDelay READ tickDelay CONSTANT)
    Q_PROPERTY(int tickDuration READ tickDuration CONSTANT)
    Q_PROPERTY(int burstDuration READ burstDuration CONSTANT)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)

public:
    static constexpr int ActionDelay = 560;
    static constexpr int SettleDelay = 150;
    static constexpr int TickDelay = 80;
    static constexpr int TickDuration = 280;
    static constexpr int BurstDuration = 550;

    /// What a tap does.
    enum class Tap
    {
        /// On a done circle: the action runs at once, without any animation.
        RunNow,
        /// On an open circle: the check plays and the action runs `actionDelay` later.
        StartCheck,
        /// While a check plays, until it has settled: nothing. Running the action again would
        /// queue a second, opposite change behind the pending one, or undo it at once.
        Ignore
    };
    Q_ENUM(Tap)

    explicit CompletionTimeline(QObject* parent = nullptr);

    Q_INVOKABLE static CompletionTimeline::Tap decideTap(bool done, bool checking);
    /// The delayed steps of one check: `actionDelay` after now the function `action` runs (even
    /// when `button` is gone by then), and `settleDelay` after that `button`'s `settle()` is
    /// called, if it still exists. A timer started after the action times the second step, so
    /// the settling can never come first.
    Q_INVOKABLE void play(QObject* button, const QJSValue& action);

    int actionDelay() const { return ActionDelay; }
    int settleDelay() const { return SettleDelay; }
    int tickDelay() const { return TickDelay; }
    int tickDuration() const { return TickDuration; }
    int burstDuration() const { return BurstDuration; }
    int pendingCount() const { return m_pending; }

Q_SIGNALS:
    void pendingCountChanged();

private:
    int m_pending = 0;
};
