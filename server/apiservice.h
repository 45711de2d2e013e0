#pragma once

#include "apireply.h"
#include "apirequest.h"
#include "capture/core/captureparser.h"
#include "model/mutation.h"
#include "samplepayloads.h"
#include "serverstate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <mutex>

/// The endpoints of the stand-in server over its state: sign-in, the user, the team, sync push
/// and pull, capture, and the screens made of sample data. Independent of HTTP; every request runs
/// under one lock, so requests from several threads see and leave a consistent state. With a data
/// file, every change is written to it before the answer goes out.
class ApiService
{
public:
    struct Options
    {
        /// Entries (tasks, comments, notifications) per sync page.
        qint64 pageSize = 500;
        /// Where the state is kept between runs; empty keeps it in memory only.
        QString dataFile;
        /// The address the server is reached at, ending in "/"; links it hands out start with it.
        QString publicBaseUrl;
    };

    ApiService(ServerState state, Options options);

    ApiReply handle(const ApiRequest& request);
    /// Sets `Options::publicBaseUrl` once the port is known; call before serving.
    void setPublicBaseUrl(const QString& url) { m_options.publicBaseUrl = url; }

    /// Sign-in codes stay valid this long.
    static constexpr qint64 codeLifetimeSeconds = 10 * 60;

private:
    using User = ServerState::User;
    using Handler = ApiReply (ApiService::*)(const ApiRequest&, const User*);
    struct Route
    {
        const char* method;
        /// A trailing "*" matches any rest of the path.
        const char* path;
        bool needsSignIn;
        Handler handler;
    };
    struct PendingCode
    {
        QString code;
        QDateTime expiresAt;
    };
    struct PendingConnection
    {
        QString userId;
        QString provider;
        QDateTime expiresAt;
    };

    static const QList<Route>& routes();

    ApiReply requestCode(const ApiRequest& request, const User*);
    ApiReply verifyCode(const ApiRequest& request, const User*);
    ApiReply fetchMe(const ApiRequest& request, const User* user);
    ApiReply updateMe(const ApiRequest& request, const User* user);
    ApiReply invite(const ApiRequest& request, const User* user);
    ApiReply pull(const ApiRequest& request, const User* user);
    ApiReply push(const ApiRequest& request, const User* user);
    ApiReply registerDevice(const ApiRequest& request, const User* user);
    ApiReply testPush(const ApiRequest& request, const User* user);
    ApiReply listConnections(const ApiRequest& request, const User* user);
    ApiReply deleteConnection(const ApiRequest& request, const User* user);
    ApiReply startConnection(const ApiRequest& request, const User* user);
    ApiReply completeConnection(const ApiRequest& request, const User*);
    ApiReply syncConnections(const ApiRequest& request, const User* user);
    ApiReply article(const ApiRequest& request, const User* user);
    ApiReply brief(const ApiRequest& request, const User* user);
    ApiReply calendar(const ApiRequest& request, const User* user);
    ApiReply dayPlan(const ApiRequest& request, const User* user);
    ApiReply savePlan(const ApiRequest& request, const User* user);
    ApiReply capture(const ApiRequest& request, const User* user);
    /// The parts of a sentence whose phrase gives the value the app sent for that field.
    static CaptureParser::Parts confirmedParts(const CaptureParser::Result& parsed,
        const std::optional<QString>& remindAt, const std::optional<QString>& dueDate,
        const std::optional<RepeatRule>& repeat, const QTimeZone& zone);
    ApiReply unfurl(const ApiRequest& request, const User* user);

    const User* authenticate(const QByteArray& authorization) const;
    bool canSee(const User& user, const TaskItem& task) const;
    /// Whether the patch may set the assignee it names: only an owner delegates, and only to a
    /// member of their own account (or to nobody).
    bool mayAssign(const User& user, const JSONObject& patch) const;
    /// A new task of the user's account, as the client makes one.
    TaskItem newTask(const User& user, const QString& id, const QString& now) const;
    /// Applies one pushed change; false when the user may not make it.
    bool applyMutation(const User& user, const Mutation& mutation);
    bool upsertTask(const User& user, const QString& id, JSONObject patch);
    bool deleteTask(const User& user, const QString& id);
    bool upsertComment(const User& user, const QString& id, const JSONObject& patch);
    bool deleteComment(const User& user, const QString& id);
    bool upsertNotification(const User& user, const QString& id, const JSONObject& patch);
    /// Records a task change: revision, former viewers, notifications of a new assignee.
    void recordTaskChange(const User& actor, const std::optional<QString>& previousAssignee, const QString& taskId);
    void notify(const QString& recipientId, const QString& kind, const TaskItem& task, const QString& actorId,
        const QString& body);
    Json tombstone(const TaskItem& task) const;
    SamplePayloads::Context sampleContext(const User& user) const;

    QTimeZone zoneOf(const User& user) const;
    static QString nowText();
    /// Writes the data file after a change; false when that failed.
    bool persist();

    std::mutex m_mutex;
    ServerState m_state;
    Options m_options;
    /// Pending sign-in codes by lower-case e-mail, newest last.
    QHash<QString, QList<PendingCode>> m_codes;
    /// Connections waiting for their link to be opened, by the link's secret.
    QHash<QString, PendingConnection> m_pendingConnections;
};
