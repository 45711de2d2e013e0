#include "privatefiles.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

bool makeFolder(const QString& path)
{
    // Every folder made here is private from its creation; an existing one is made private too.
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    for (QString folder = absolute; !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
        if (folder == QFileInfo(folder).path())
            return false;
        missing.prepend(folder);
    }
    for (const QString& folder : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    if (!QFileInfo(absolute).isDir())
        return false;
    // Changed only when it differs: a chmod, even to the same mode, rewrites the folder's metadata,
    // and this runs on every read of the shared settings.
    const QByteArray name = QFile::encodeName(absolute);
    struct stat info = {};
    if (::stat(name.constData(), &info) == 0 && (info.st_mode & 07777) == S_IRWXU)
        return true;
    return ::chmod(name.constData(), S_IRWXU) == 0;
}

bool restrict(QFileDevice& file)
{
    const int handle = file.handle();
    return handle >= 0 && ::fchmod(handle, S_IRUSR | S_IWUSR) == 0;
}

bool prepareFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // A file that is private already is left alone: opening it for writing and setting its mode
    // again would count as a write on every poll of an idle app.
    struct stat info = {};
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) == (S_IRUSR | S_IWUSR))
        return true;
    const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (handle < 0)
        return false;
    const bool restricted = ::fchmod(handle, S_IRUSR | S_IWUSR) == 0;
    ::close(handle);
    return restricted;
}

bool prepareApplicationSettings()
{
    const QString path = QSettings().fileName();
    if (path.isEmpty())
        return false;
    return makeFolder(QFileInfo(path).path()) && prepareFile(path);
}

} // namespace PrivateFiles
