#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

/// Blocking waits on coroutines for tests. Unlike QCoro::waitFor, a task that throws hands its
/// exception to the caller instead of leaving the wait running forever.
namespace Coro {

/// Thrown when a task did not finish within the wait's limit.
class WaitTimeout : public std::runtime_error
{
public:
    WaitTimeout();
};

namespace detail {

template <typename T> struct WaitState
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr failure;
    bool done = false;
    QPointer<QEventLoop> loop;
};

template <typename T> QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            state->result.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

void runUntil(QEventLoop& loop, const bool& done, std::chrono::milliseconds limit);

} // namespace detail

/// Runs the event loop until `task` finishes, then returns its result or rethrows its exception.
/// Throws `WaitTimeout` after `limit`.
template <typename T> T waitFor(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    auto state = std::make_shared<detail::WaitState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    detail::collect(std::move(task), state);
    detail::runUntil(loop, state->done, limit);
    state->loop = nullptr;
    if (!state->done)
        throw WaitTimeout();
    if (state->failure)
        std::rethrow_exception(state->failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

} // namespace Coro
