/*
 * Holds at most one reading in a process-wide slot, which `start` fills with the future of a pool
 * thread's work and `take` empties.
 */
#include "snapshotahead.h"

#include "store/startmarks.h"

#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace {

struct StartedRead
{
    QString folder;
    QFuture<SnapshotFile::Reading> snapshot;
};

std::optional<StartedRead>& started()
{
    static std::optional<StartedRead> reading;
    return reading;
}

} // namespace

namespace SnapshotAhead {

void start(const QString& containerDir)
{
    started() = StartedRead{containerDir, QtConcurrent::run([containerDir] {
                                SnapshotFile::Reading snapshot = SnapshotFile::read(containerDir);
                                StartMarks::mark("snapshot-decoded");
                                return snapshot;
                            })};
}

std::optional<QFuture<SnapshotFile::Reading>> take(const QString& containerDir)
{
    // The slot is emptied before the folder is compared, so a mismatch drops the reading too:
    // after `start("a")`, `take("b")` and a following `take("a")` both get none.
    std::optional<StartedRead> reading = std::exchange(started(), std::nullopt);
    if (!reading || reading->folder != containerDir)
        return std::nullopt;
    return std::move(reading->snapshot);
}

} // namespace SnapshotAhead
