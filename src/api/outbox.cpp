#include "outbox.h"

#include "api/apiclient.h"
#include "api/apierror.h"
#include "platform/privatefiles.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString newTaskId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Writes the file whole or not at all, for the owner alone; false when that failed.
bool writeCapture(const QString& path, const AppGroup::PendingCapture& capture)
{
    const QByteArray bytes = JsonCodec::serialize(capture.toJson());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

/// One outbox entry as the drain finds it.
struct Entry
{
    enum class Kind
    {
        /// A capture of the draining user, with its id.
        Capture,
        /// Left where it is: not a regular file, gone meanwhile, or another user's capture.
        Skipped,
        /// Cannot be read or decoded: it can never be sent.
        Unreadable,
        /// Larger than any capture.
        Oversized,
    };
    Kind kind = Kind::Skipped;
    AppGroup::PendingCapture capture;
};

// Reads at most `limit` + 1 bytes of a regular file, never following a link and never waiting on
// a pipe or a device, whatever was put in the folder under a capture's name.
Entry::Kind readRegularFile(const QString& path, qint64 limit, QByteArray& bytes)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return errno == ELOOP || errno == ENOENT ? Entry::Kind::Skipped : Entry::Kind::Unreadable;
    struct stat info = {};
    Entry::Kind kind = Entry::Kind::Capture;
    if (::fstat(handle, &info) != 0)
        kind = Entry::Kind::Unreadable;
    else if (!S_ISREG(info.st_mode))
        kind = Entry::Kind::Skipped;
    else if (info.st_size > limit)
        kind = Entry::Kind::Oversized;
    while (kind == Entry::Kind::Capture) {
        char chunk[16384];
        const ssize_t count = ::read(handle, chunk, sizeof chunk);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno != EINTR)
                kind = Entry::Kind::Unreadable;
            continue;
        }
        bytes.append(chunk, count);
        if (bytes.size() > limit)
            kind = Entry::Kind::Oversized;
    }
    ::close(handle);
    return kind;
}

// Gives the capture what it lacks (an id, a user) and writes that into its file, so that sending it
// again sends the same id. A file that cannot be rewritten is still sent.
void complete(const QString& path, AppGroup::PendingCapture& capture, const QString& userId)
{
    if (capture.id && capture.userId)
        return;
    if (!capture.id)
        capture.id = newTaskId();
    if (!capture.userId)
        capture.userId = userId;
    writeCapture(path, capture);
}

Entry readEntry(const QString& path, const QString& userId)
{
    Entry entry;
    QByteArray bytes;
    entry.kind = readRegularFile(path, Outbox::maxFileSize, bytes);
    if (entry.kind != Entry::Kind::Capture)
        return entry;
    try {
        entry.capture = JsonCodec::decodeDocument<AppGroup::PendingCapture>(bytes);
    } catch (const DecodeError&) {
        entry.kind = Entry::Kind::Unreadable;
        return entry;
    }
    if (entry.capture.userId && *entry.capture.userId != userId) {
        entry.kind = Entry::Kind::Skipped;
        return entry;
    }
    complete(path, entry.capture, userId);
    return entry;
}

// The names of the waiting captures, in name order; empty when there is no folder.
QStringList captureFiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    names.removeIf([](const QString& name) { return QFileInfo(name).suffix() != "json"_L1; });
    return names;
}

} // namespace

Outbox::Outbox(QString folder)
    : m_folder(std::move(folder))
{ }

QString Outbox::rejectedFolder() const
{
    return m_folder + "/Rejected"_L1;
}

bool Outbox::enqueue(const AppGroup::PendingCapture& capture) const
{
    if (!PrivateFiles::makeFolder(m_folder))
        return false;
    AppGroup::PendingCapture written = capture;
    if (!written.id)
        written.id = newTaskId();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".json"_L1;
    // A reader, in this or another program, sees the whole file or none of it.
    return writeCapture(m_folder + u'/' + name, written);
}

QCoro::Task<bool> Outbox::drain(Poster post, QString userId) const
{
    if (userId.isEmpty())
        co_return false;
    const QString folder = m_folder;
    // One listing: a file that arrives while this drain runs waits for the next one.
    QFuture<QStringList> listing = QtConcurrent::run(&captureFiles, folder);
    const QStringList names = co_await listing;
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        QFuture<Entry> reading = QtConcurrent::run(&readEntry, path, userId);
        Entry entry = co_await reading;
        switch (entry.kind) {
        case Entry::Kind::Skipped:
            continue;
        case Entry::Kind::Unreadable:
            QFile::remove(path);
            continue;
        case Entry::Kind::Oversized:
            moveAside(path, name);
            continue;
        case Entry::Kind::Capture:
            break;
        }

        PostOutcome outcome = PostOutcome::Failed;
        try {
            // Tasks are kept in locals: g++ 12 mishandles temporaries inside co_await expressions.
            auto posting = post(entry.capture.captureBody());
            outcome = co_await std::move(posting);
        } catch (...) {
            outcome = PostOutcome::Failed;
        }

        switch (outcome) {
        case PostOutcome::Accepted:
            QFile::remove(path);
            break;
        case PostOutcome::Refused:
            moveAside(path, name);
            break;
        case PostOutcome::Failed:
            co_return false;
        }
    }
    co_return names.isEmpty();
}

QCoro::Task<void> Outbox::claim(QString userId) const
{
    if (userId.isEmpty())
        co_return;
    QFuture<void> claiming = QtConcurrent::run([folder = m_folder, userId] {
        for (const QString& name : captureFiles(folder)) {
            const QString path = folder + u'/' + name;
            QByteArray bytes;
            if (readRegularFile(path, maxFileSize, bytes) != Entry::Kind::Capture)
                continue;
            try {
                auto capture = JsonCodec::decodeDocument<AppGroup::PendingCapture>(bytes);
                if (!capture.userId)
                    complete(path, capture, userId);
            } catch (const DecodeError&) {
                // The drain deletes it.
            }
        }
    });
    co_await claiming;
}

void Outbox::moveAside(const QString& path, const QString& fileName) const
{
    const QString target = rejectedFolder();
    PrivateFiles::makeFolder(target);
    if (QFile::rename(path, target + u'/' + fileName))
        return;
    // A file of that name is already there: keep both.
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'-' + fileName;
    if (QFile::rename(path, target + u'/' + unique))
        return;
    // It cannot be kept; sending it again would only be refused again and hold back the rest.
    QFile::remove(path);
}

bool Outbox::refusesContent(qint64 status)
{
    return status == 400 || status == 409 || status == 413 || status == 422;
}

QCoro::Task<Outbox::PostOutcome> Outbox::postCapture(APIClient client, JSONObject body)
{
    try {
        auto sending = client.sendCapture(std::move(body));
        co_await std::move(sending);
        co_return PostOutcome::Accepted;
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::Server && refusesContent(error.status()))
            co_return PostOutcome::Refused;
        co_return PostOutcome::Failed;
    } catch (...) {
        // An answer that does not read as a capture result says nothing about the capture (a
        // proxy's page, a wrong server): it is sent again, with its id, by a later drain.
        co_return PostOutcome::Failed;
    }
}
