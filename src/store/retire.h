#pragma once

#include <QThreadPool>
#include <memory>

/// Lets go of `held` on a worker: when it was the last holder of a large collection, the freeing
/// happens there rather than on the main thread. Only for values whose parts are freed safely
/// from any thread (shared records, implicitly shared Qt containers).
template <typename T> void retireOnWorker(T held)
{
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held = T(); });
}

template <typename T> void retireOnWorker(std::shared_ptr<T> held)
{
    if (held)
        QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}
