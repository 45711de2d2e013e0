#pragma once

#include "api/pendingcapture.h"
#include "model/jsonvalue.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class APIClient;

/// A folder of captures waiting for the server, one JSON file per capture, named by a random UUID
/// so that nothing in a capture decides where its file goes. Other programs may add files at any
/// time; each file is written whole or not at all.
class Outbox
{
public:
    /// What became of one capture sent to the server.
    enum class PostOutcome
    {
        /// The server has it (a 2xx answer, readable or not): the file goes.
        Accepted,
        /// The server refused it for good (a 4xx other than 401, 408 and 429): the file is moved
        /// aside so it no longer holds back the captures after it.
        Refused,
        /// Anything that may pass (no connection, time-out, 401, 408, 429, 5xx): the drain stops.
        Failed,
    };

    /// Sends one capture body. Must not throw; a throw counts as `Failed`.
    using Poster = std::function<QCoro::Task<PostOutcome>(JSONObject body)>;

    explicit Outbox(QString folder);

    QString folder() const { return m_folder; }
    /// Where refused captures are kept, inside the outbox.
    QString rejectedFolder() const;

    /// Writes the capture as a new file; false when it could not be written (nothing is left then).
    bool enqueue(const AppGroup::PendingCapture& capture) const;

    /// Sends the files present when it starts, in name order: deletes each one the server accepts
    /// and each one that cannot be read as a capture, moves refused ones aside, and stops at the
    /// first failure, leaving that file and the rest for the next drain. Files without the "json"
    /// extension are left alone. Never fails.
    QCoro::Task<void> drain(Poster post) const;

    /// Posts the body to the capture endpoint with the client and classifies the answer.
    static QCoro::Task<PostOutcome> postCapture(APIClient client, JSONObject body);

    /// Whether an HTTP status refuses a capture for good.
    static bool isPermanentRefusal(qint64 status);

private:
    void moveAside(const QString& path, const QString& fileName) const;

    QString m_folder;
};
