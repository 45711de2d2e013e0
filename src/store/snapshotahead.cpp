#include "snapshotahead.h"

#include "store/startmarks.h"

#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace {

struct StartedRead
{
    QString folder;
    QFuture<std::optional<StoreSnapshot>> snapshot;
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
                                std::optional<StoreSnapshot> snapshot = SnapshotFile::load(containerDir);
                                StartMarks::mark("snapshot-decoded");
                                return snapshot;
                            })};
}

std::optional<QFuture<std::optional<StoreSnapshot>>> take(const QString& containerDir)
{
    std::optional<StartedRead> reading = std::exchange(started(), std::nullopt);
    if (!reading || reading->folder != containerDir)
        return std::nullopt;
    return std::move(reading->snapshot);
}

} // namespace SnapshotAhead
