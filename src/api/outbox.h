#pragma once

#include "api/pendingcapture.h"
#include "model/jsonvalue.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class APIClient;

/// A folder of captures waiting for the server, one JSON file per capture, named by a random UUID
/// so that nothing in a capture decides where its file goes. Other programs may add files at any
/// time; each file is written whole or not at all. Each capture names the user it was made for,
/// and only that user's drain sends it; a capture that names nobody goes to the next user.
class Outbox
{
public:
    /// What became of one capture sent to the server.
    enum class PostOutcome
    {
        /// The server made the task (a 2xx answer that reads as a capture result): the file goes.
        Accepted,
        /// The server refused the capture's content (400, 409, 413, 422): the file is moved aside
        /// so it no longer holds back the captures after it.
        Refused,
        /// Anything else (no connection, time-out, an unreadable answer, any other status): the
        /// drain stops and the file waits for the next one.
        Failed,
    };

    /// Sends one capture body. Must not throw; a throw counts as `Failed`.
    using Poster = std::function<QCoro::Task<PostOutcome>(JSONObject body)>;

    /// The largest file read as a capture: a sentence and a few fields take far less.
    static constexpr qint64 maxFileSize = 1 << 20;

    explicit Outbox(QString folder);

    QString folder() const { return m_folder; }
    /// Where refused captures are kept, inside the outbox.
    QString rejectedFolder() const;

    /// Writes the capture as a new file, with a new task id when it has none; false when it could
    /// not be written (nothing is left then), so that nobody is told it was kept.
    bool enqueue(const AppGroup::PendingCapture& capture) const;

    /// Sends `userId`'s captures present when it starts, in name order: deletes each one the
    /// server accepts and each one that cannot be read as a capture, moves refused and oversized
    /// ones aside, and stops at the first failure, leaving that file and the rest for the next
    /// drain. Captures of other users, files without the "json" extension and anything that is not
    /// a regular file (links are not followed) are left alone. A capture that names no user, or
    /// has no id, is given both before it is sent. Files are read off the calling thread. Never
    /// fails; true when it found no capture file at all.
    QCoro::Task<bool> drain(Poster post, QString userId) const;

    /// Gives every waiting capture that names no user to `userId`. Runs off the calling thread.
    QCoro::Task<void> claim(QString userId) const;

    /// Posts the body to the capture endpoint with the client and classifies the answer.
    static QCoro::Task<PostOutcome> postCapture(APIClient client, JSONObject body);

    /// Whether an HTTP status refuses the capture itself, so that sending it again cannot help.
    static bool refusesContent(qint64 status);

private:
    void moveAside(const QString& path, const QString& fileName) const;

    QString m_folder;
};
