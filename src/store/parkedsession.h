#pragma once

#include "store/snapshot.h"

#include <QFuture>
#include <QString>
#include <optional>

/// The unsent work of a user whose session ended (a sign-out, an expired token, another account
/// taking over) while edits were still queued, kept aside in the container until that same user
/// signs in again. Nobody else's sign-in reads it. One per user, in a folder named by a hash of the
/// user's id.
namespace ParkedSession {

/// The folder of `userId`'s parked snapshot.
QString folder(const QString& containerDir, const QString& userId);

/// Writes the snapshot aside for its user off the calling thread, replacing what was kept; the
/// outcome says whether it is on disk. `Failed` at once when it names no user.
QFuture<SnapshotFile::Outcome> save(const QString& containerDir, StoreSnapshot snapshot);

/// `save`, waiting for the outcome: true when written.
bool park(const QString& containerDir, const StoreSnapshot& snapshot);

/// The snapshot kept aside for `userId`, or none. Reads the file: not for the main thread.
std::optional<StoreSnapshot> find(const QString& containerDir, const QString& userId);

/// `kept` with the tasks and queued edits of `additions` added: the edits after the ones kept, a
/// task only where none is kept under its id. `additions` alone when nothing is kept.
StoreSnapshot withAdditions(std::optional<StoreSnapshot> kept, const StoreSnapshot& additions);

/// Forgets what was kept aside for `userId`; writes asked for before this never land.
void discard(const QString& containerDir, const QString& userId);

} // namespace ParkedSession
