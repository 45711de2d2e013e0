#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstddef>
#include <vector>

/// Runs `work(part)` for every part below `parts`, side by side: part 0 on the calling thread, the
/// others on the global pool. Waiting for a part that no pool thread has begun runs it on the
/// calling thread, so this never waits on a busy pool. Returns once every part is done.
template <typename Work> void runInParts(size_t parts, const Work& work)
{
    if (parts == 0)
        return;
    std::vector<QFuture<void>> others;
    others.reserve(parts - 1);
    for (size_t part = 1; part < parts; ++part)
        others.push_back(QtConcurrent::run([&work, part] { work(part); }));
    work(0);
    for (QFuture<void>& other : others)
        other.waitForFinished();
}

/// How many parts of about `stretch` items each `size` items make, one per pool thread at most.
inline size_t partsPerThread(size_t size, size_t stretch)
{
    const size_t threads = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    return std::clamp<size_t>(size / stretch, 1, threads);
}
