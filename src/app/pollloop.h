#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

class Store;

/// What the polling loop sleeps on. The default counts on the boot-time clock, which keeps running
/// while the machine is suspended; tests drive one by hand.
class PollTimer
{
public:
    virtual ~PollTimer();

    /// Calls `wake` once, `interval` from now. Starting again replaces the previous wait.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> wake) = 0;
    /// Drops the wait without calling its `wake`.
    virtual void stop() = 0;

    /// The boot-time timer, or a plain monotonic timer where the system offers none.
    static std::unique_ptr<PollTimer> create();
};

/// The polling task of one window, or of the application while none is open: sleeps 20 s while
/// the application is in the foreground (120 s otherwise, read afresh each cycle), advances the
/// store's minute clock and syncs when the store is ready. While the ready store is offline it
/// sleeps far less: 1 s after the first failure, doubling after each one up to the usual interval,
/// and a change of the network's reachability wakes it at once. It lives as long as its window (or
/// the windowless stretch): destroying it cancels the loop, which ends after one last tick (and
/// sync when ready).
class PollLoop : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds foregroundInterval{20};
    static constexpr std::chrono::seconds backgroundInterval{120};

    static std::chrono::seconds interval(bool inForeground)
    {
        return inForeground ? foregroundInterval : backgroundInterval;
    }

    /// A null timer means `PollTimer::create()`.
    explicit PollLoop(Store* store, std::unique_ptr<PollTimer> timer = {}, QObject* parent = nullptr);
    ~PollLoop() override;

    /// Starts the loop; a second call does nothing.
    void start();
    /// Wakes a sleeping cycle, which then ticks, syncs when ready and ends the loop.
    void cancel();
    /// Runs the sleeping cycle now, with the offline waits starting short again: the network
    /// came back or changed. Nothing happens while no cycle sleeps.
    void wakeNow();
    /// Between `start()` and the end of the loop.
    bool isRunning() const;

    /// Cycles completed so far.
    int cycles() const;

private:
    struct State;
    static QCoro::Task<> run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
