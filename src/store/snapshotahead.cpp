#include "snapshotahead.h"

#include "model/environment.h"
#include "store/startmarks.h"

#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace {

struct StartedRead
{
    QString folder;
    QFuture<SnapshotFile::Loaded> snapshot;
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
    started() = StartedRead{containerDir, QtConcurrent::run([containerDir, zone = Environment::timeZone()] {
                                SnapshotFile::Loaded loaded = SnapshotFile::loadWithKeys(containerDir, zone);
                                StartMarks::mark("snapshot-decoded");
                                return loaded;
                            })};
}

std::optional<QFuture<SnapshotFile::Loaded>> take(const QString& containerDir)
{
    std::optional<StartedRead> reading = std::exchange(started(), std::nullopt);
    if (!reading || reading->folder != containerDir)
        return std::nullopt;
    return std::move(reading->snapshot);
}

} // namespace SnapshotAhead
