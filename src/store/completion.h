#pragma once

#include <coroutine>
#include <memory>
#include <vector>

/// A one-shot event that coroutines can wait for: the running sync that every trigger joins, the
/// start-up that a second window waits for, the keyring write that a token read waits for.
/// Main thread only. Hold it through a `std::shared_ptr` so that it outlives its waiters.
class Completion
{
public:
    bool isFinished() const { return m_finished; }

    /// Marks the event as happened and resumes every waiter, oldest first. Later waits return at once.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        // A resumed waiter may wait on this again or finish it; work on a detached list.
        const std::vector<std::coroutine_handle<>> waiters = std::move(m_waiters);
        m_waiters.clear();
        for (const std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    struct Awaiter
    {
        std::shared_ptr<Completion> completion;

        bool await_ready() const noexcept { return completion->m_finished; }
        void await_suspend(std::coroutine_handle<> waiter) { completion->m_waiters.push_back(waiter); }
        void await_resume() const noexcept { }
    };

    /// `co_await Completion::wait(event)` returns once `event` has finished.
    static Awaiter wait(std::shared_ptr<Completion> completion) { return Awaiter{std::move(completion)}; }

private:
    bool m_finished = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
