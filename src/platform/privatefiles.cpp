#include "privatefiles.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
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
    return QFileInfo(absolute).isDir() && ::chmod(QFile::encodeName(absolute).constData(), S_IRWXU) == 0;
}

bool restrict(QFileDevice& file)
{
    const int handle = file.handle();
    return handle >= 0 && ::fchmod(handle, S_IRUSR | S_IWUSR) == 0;
}

bool prepareFile(const QString& path)
{
    const int handle
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (handle < 0)
        return false;
    const bool restricted = ::fchmod(handle, S_IRUSR | S_IWUSR) == 0;
    ::close(handle);
    return restricted;
}

} // namespace PrivateFiles
