#pragma once

#include <QThreadPool>
#include <memory>

/// Lets go of `held` on a worker: when it was the last holder of a large collection, the freeing
/// happens there rather than on the main thread.
template <typename T> void retireOnWorker(std::shared_ptr<T> held)
{
    if (held)
        QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}
