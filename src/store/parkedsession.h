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

/// The snapshot kept aside for `userId`, or none.
std::optional<StoreSnapshot> find(const QString& containerDir, const QString& userId);

/// Forgets what was kept aside for `userId`.
void discard(const QString& containerDir, const QString& userId);

} // namespace ParkedSession
