#pragma once

// A disk that fills up on request, under a store held by a child process (storeholder.h). Where
// the tests may mount file systems (as root, in a mount namespace of their own, so that nothing
// outlives the test), the folder is a small ext4 file system of its own, filled with ballast: every
// write needs room, a new folder too. Elsewhere the child's file-size limit stands in: no file may
// grow, though folders and renames still work.

#include "storeholder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace StoreHolding {

class FullDisk
{
public:
    /// Call first in main(), while the process has one thread: mounts made later are its own and
    /// its children's, and go when they end. False where the process may not mount.
    static bool isolateMounts()
    {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0)
            return isolated() = false;
        return isolated() = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    /// Makes `folder` a file system of its own when the process may, else leaves it as it is.
    explicit FullDisk(const QString& folder)
        : m_folder(folder)
    {
        if (!isolated() || !m_image.isValid())
            return;
        const QString image = m_image.filePath(u"disk.img"_s);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(16) << 20))
            return;
        file.close();
        if (QProcess::execute(u"mkfs.ext4"_s, {u"-q"_s, u"-F"_s, u"-m"_s, u"0"_s, image}) != 0)
            return;
        m_mounted = QProcess::execute(u"mount"_s, {u"-o"_s, u"loop"_s, image, folder}) == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            QProcess::execute(u"umount"_s, {u"-l"_s, m_folder});
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    /// A real file system that fills, rather than the file-size limit.
    bool mounted() const { return m_mounted; }
    QString kind() const { return m_mounted ? u"a full ext4"_s : u"a file-size limit"_s; }

    /// Leaves no room: ballast takes the rest of the file system, or the child may no longer let
    /// files grow. False when it could not be done.
    bool fill(StoreHolder& holder)
    {
        if (!m_mounted)
            return holder.command(u"limit"_s);
        const QByteArray path = QFile::encodeName(ballast());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        // Blocks the file system set aside while it allocated the first ones are freed by the sync:
        // a second pass takes them too.
        const QByteArray block(4096, 'x');
        bool full = false;
        for (int pass = 0; pass < 2; ++pass) {
            while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
            full = errno == ENOSPC;
            ::fsync(fd);
        }
        ::close(fd);
        return full;
    }

    /// Gives the room back.
    bool free(StoreHolder& holder)
    {
        // The limit was the child's own: it went with it.
        if (!m_mounted)
            return holder.state() == QProcess::NotRunning || holder.command(u"unlimit"_s);
        const bool removed = QFile::remove(ballast());
        ::sync();
        return removed;
    }

private:
    static bool& isolated()
    {
        static bool value = false;
        return value;
    }
    QString ballast() const { return m_folder + u"/ballast"_s; }

    QString m_folder;
    QTemporaryDir m_image;
    bool m_mounted = false;
};

} // namespace StoreHolding
