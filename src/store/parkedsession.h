#pragma once

#include "store/snapshot.h"

#include <QString>
#include <optional>

/// The snapshot of a user whose session the server ended (an expired token) while edits were still
/// queued, kept aside in the container until that same user signs in again. Nobody else's sign-in
/// reads it. One per user, in a folder named by a hash of the user's id.
namespace ParkedSession {

/// Writes the snapshot aside for its user and waits until it is on disk; false when it has no
/// user or the write failed.
bool park(const QString& containerDir, const StoreSnapshot& snapshot);

/// When `park` cannot write (a full disk), moves the container's snapshot file as it stands aside
/// for `userId` instead: a move needs no room. Its last edits may be missing, the earlier ones are
/// kept. False when there was no file to move or the move failed.
bool parkFile(const QString& containerDir, const QString& userId);

/// The snapshot kept aside for `userId`, or none.
std::optional<StoreSnapshot> find(const QString& containerDir, const QString& userId);

/// Forgets what was kept aside for `userId`.
void discard(const QString& containerDir, const QString& userId);

} // namespace ParkedSession
