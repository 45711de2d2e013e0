/*
 * Keeps one snapshot per user below the container's Parked folder and gives it back to a caller
 * naming the same user id. Saving, finding and discarding all get the place from `folder`, so they
 * agree on it, and leave the file work to `SnapshotFile`. `withAdditions` merges in memory and
 * writes nothing.
 */
#include "parkedsession.h"

#include "platform/privatefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace ParkedSession {

QString folder(const QString& containerDir, const QString& userId)
{
    // The user's id comes from the server: it names no path itself.
    const QByteArray digest = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return containerDir + u"/Parked/"_s + QString::fromLatin1(digest);
}

QFuture<SnapshotFile::Outcome> save(const QString& containerDir, StoreSnapshot snapshot)
{
    if (!snapshot.me)
        return QtFuture::makeReadyFuture(SnapshotFile::Outcome::Failed);
    // The writes make the folders they need, each the owner's alone.
    const QString target = folder(containerDir, snapshot.me->id);
    return SnapshotFile::save(target, std::move(snapshot));
}

bool park(const QString& containerDir, const StoreSnapshot& snapshot)
{
    return save(containerDir, snapshot).result() == SnapshotFile::Outcome::Written;
}

std::optional<StoreSnapshot> find(const QString& containerDir, const QString& userId)
{
    std::optional<StoreSnapshot> parked = SnapshotFile::load(folder(containerDir, userId));
    // A snapshot that names no user, or another one, reads as none: the folder's name alone does
    // not decide whose work is returned.
    if (!parked || !parked->me || parked->me->id != userId)
        return std::nullopt;
    return parked;
}

StoreSnapshot withAdditions(std::optional<StoreSnapshot> kept, const StoreSnapshot& additions)
{
    if (!kept)
        return additions;
    for (auto it = additions.tasks.cbegin(); it != additions.tasks.cend(); ++it) {
        if (!kept->tasks.contains(it.key()))
            kept->tasks.insert(it.key(), *it);
    }
    // Kept edits stay in front: a, b kept and c added give a, b, c.
    kept->queue += additions.queue;
    return std::move(*kept);
}

void discard(const QString& containerDir, const QString& userId)
{
    const QString parked = folder(containerDir, userId);
    // The file goes first, since `rmdir` removes a folder only when it is empty.
    SnapshotFile::remove(parked);
    QDir().rmdir(parked);
}

} // namespace ParkedSession
