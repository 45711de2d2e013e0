#include "parkedsession.h"

#include "platform/privatefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The user's id comes from the server: it names no path itself.
QString folderOf(const QString& containerDir, const QString& userId)
{
    const QByteArray digest = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return containerDir + u"/Parked/"_s + QString::fromLatin1(digest);
}

} // namespace

namespace ParkedSession {

bool park(const QString& containerDir, const StoreSnapshot& snapshot)
{
    if (!snapshot.me)
        return false;
    PrivateFiles::makeFolder(containerDir + u"/Parked"_s);
    return SnapshotFile::write(folderOf(containerDir, snapshot.me->id), snapshot).result();
}

bool parkFile(const QString& containerDir, const QString& userId)
{
    const QString folder = folderOf(containerDir, userId);
    if (!PrivateFiles::makeFolder(folder))
        return false;
    const QByteArray from = QFile::encodeName(SnapshotFile::path(containerDir));
    const QByteArray to = QFile::encodeName(SnapshotFile::path(folder));
    // rename(2) replaces an older file kept aside in one step.
    return ::rename(from.constData(), to.constData()) == 0;
}

std::optional<StoreSnapshot> find(const QString& containerDir, const QString& userId)
{
    std::optional<StoreSnapshot> parked = SnapshotFile::load(folderOf(containerDir, userId));
    if (!parked || !parked->me || parked->me->id != userId)
        return std::nullopt;
    return parked;
}

void discard(const QString& containerDir, const QString& userId)
{
    const QString folder = folderOf(containerDir, userId);
    SnapshotFile::remove(folder);
    QDir().rmdir(folder);
}

} // namespace ParkedSession
