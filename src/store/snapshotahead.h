#pragma once

#include "store/snapshot.h"

#include <QFuture>
#include <QString>
#include <optional>

/// The snapshot file read ahead of the store: the composition root starts the reading as early as
/// the process can, so that it overlaps the rest of the start, and the store's start takes it over
/// instead of reading the file itself. Main thread.
namespace SnapshotAhead {

/// Starts `SnapshotFile::read` of the folder on a worker.
void start(const QString& containerDir);

/// The reading started for the folder, once: a later call, or a call for another folder, gets
/// none, and the file is read as it is then.
std::optional<QFuture<SnapshotFile::Reading>> take(const QString& containerDir);

} // namespace SnapshotAhead
