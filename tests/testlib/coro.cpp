/*
 * Blocks in an event loop until a flag turns true or the time limit passes.
 */
#include "coro.h"

namespace Coro {

WaitTimeout::WaitTimeout()
    : std::runtime_error("the task did not finish in time")
{ }

namespace detail {

void runUntil(QEventLoop& loop, const bool& done, std::chrono::milliseconds limit)
{
    if (done)
        return;
    // While this timer is active, an early quit() just re-enters exec().
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(limit);
    while (!done && timer.isActive())
        loop.exec();
}

} // namespace detail
} // namespace Coro
