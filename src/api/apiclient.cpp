/*
 * Sends the app's HTTP requests to its server and turns the replies into model values or typed
 * exceptions. An endpoint method builds a path and perhaps a JSON body, `buildRequest` adds the
 * headers and the token, `sendBytes` awaits the reply within limits of time and size, and the
 * reply structs give the JSON its shape. Failures below HTTP surface as TransportError, refusals
 * by the server as APIError. Network managers are held per thread, while the limits are atomics
 * shared by the process. `sendBytes` reads the client's fields before it first suspends, and the
 * endpoint methods use none after an await.
 */
#include "apiclient.h"

#include "api/appgroup.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "platform/sockettuning.h"
#include "platform/urlopener.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both are per thread because a QNetworkAccessManager may be used only on the thread it belongs
// to. A QPointer turns null when its object is deleted, so a deleted override falls back to the
// own manager, and a deleted own manager is made anew on the next request.
thread_local QPointer<QNetworkAccessManager> t_managerOverride;
thread_local QPointer<QNetworkAccessManager> t_ownManager;

// The defaults are 20 s without traffic, 60 s for a whole request and 64 << 20 = 67,108,864 bytes
// for a reply. A request takes its values as it starts, so a change leaves running requests alone.
std::atomic<qint64> s_transferTimeoutMs{20000};
std::atomic<qint64> s_requestDeadlineMs{60000};
std::atomic<qint64> s_maxReplySize{qint64(64) << 20};

// The reply's own signal can be what resumes the coroutine that owns it, so deleting it directly
// could destroy the sender while it is still emitting. deleteLater leaves that to the event loop.
struct DeleteLater
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A bearer token is a password: it goes over TLS, or stays on this machine.
// Failures below HTTP: the status line, if any arrived, does not describe the outcome.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Qt numbers connection and proxy errors from 1 to 199 and starts the content errors at
    // ContentAccessDenied, 201. A 404 reply (error 203) is therefore judged by its status instead.
    // Protocol errors, from 301, also fall outside and are handled in `sendBytes` when no status
    // came.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied);
}

// Throws TransportError for a bad address or a token that may not travel, before anything is sent.
// `sendBytes` calls it inside its coroutine, so the exception reaches the caller through the task.
QNetworkRequest buildRequest(const APIClient& client, const QString& path, bool hasBody, bool auth)
{
    const QUrl reference(path, QUrl::StrictMode);
    if (!client.baseURL.isValid() || client.baseURL.isRelative() || !reference.isValid())
        throw TransportError(TransportError::Kind::InvalidURL);
    // A base path of "/app/" and the path "api/me" give "/app/api/me"; with a base of "/app" the
    // last segment is replaced and the result is "/api/me".
    const QUrl url = client.baseURL.resolved(reference);
    if (!url.isValid())
        throw TransportError(TransportError::Kind::InvalidURL);

    QNetworkRequest request(url);
    request.setTransferTimeout(int(APIClient::transferTimeout().count()));
    // The token must never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (hasBody)
        request.setRawHeader("content-type", "application/json");
    // Without a token the request still goes out, only with no authorization header, and the
    // server's answer decides.
    if (auth && client.token) {
        // The resolved URL is checked, not the base, since a reference that names its own scheme
        // or host replaces those of the base.
        if (!APIClient::mayCarryToken(url))
            throw TransportError(TransportError::Kind::InsecureToken);
        request.setRawHeader("authorization", "Bearer " + client.token->toUtf8());
    }
    request.setRawHeader("accept-language", APIClient::preferredLanguage().toUtf8());
    return request;
}

} // namespace

// Accepts https to any host and plain http only to a loopback host; other schemes, file: included,
// are refused. A refusal ends the request in `buildRequest` instead of sending it without the
// token.
bool APIClient::mayCarryToken(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https"_s)
        return true;
    return scheme == u"http"_s && UrlOpener::isLoopbackHost(url.host());
}

// Returns the body of a 2xx reply and throws for everything else. The outcome is decided in a
// fixed order: our own cut, failures below HTTP, a missing status, 401, then the other codes. The
// parameters are values because references could dangle once the coroutine suspends.
QCoro::Task<QByteArray> APIClient::sendBytes(
    QString method, QString path, std::optional<QByteArray> body, bool auth) const
{
    // Everything taken from the client is read here, before the first suspension.
    const QNetworkRequest request = buildRequest(*this, path, body.has_value(), auth);
    QNetworkAccessManager* manager = networkAccessManager();
    const QByteArray verb = method.toLatin1();
    QNetworkReply* started = nullptr;
    // A body, even an empty one, takes the first branch whatever the verb. The test for GET is
    // case-sensitive.
    if (body)
        started = manager->sendCustomRequest(request, verb, *body);
    else if (verb == "GET")
        started = manager->get(request); // also serves schemes without custom verbs (file:)
    else
        started = manager->sendCustomRequest(request, verb);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(started);
    QNetworkReply* pending = reply.get();

    // The transfer time-out restarts with every byte, so a reply that trickles in needs a limit of
    // its own; a reply too large to hold is cut as soon as its size shows.
    enum class Cut
    {
        No,
        Deadline,
        TooLarge,
    };
    // Records why we aborted. abort() leaves OperationCanceledError on the reply whatever the
    // cause, which alone could not tell an oversized reply from a time-out.
    Cut cut = Cut::No;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, pending, [pending, &cut] {
        // Set before abort(), which emits the reply's finished signal at once and so may resume
        // the coroutine that reads `cut`.
        cut = Cut::Deadline;
        pending->abort();
    });
    const qint64 maxSize = maxReplySize();
    auto cutWhenTooLarge = [pending, &cut, maxSize](qint64 size) {
        // The first reason stands: a later size signal neither replaces it nor aborts again. A
        // reply of exactly `maxSize` bytes passes.
        if (cut == Cut::No && size > maxSize) {
            cut = Cut::TooLarge;
            pending->abort();
        }
    };
    // A declared length lets the reply be refused before its body arrives. Without that header the
    // value converts to 0, and the progress signal below does the check.
    QObject::connect(pending, &QNetworkReply::metaDataChanged, pending, [pending, cutWhenTooLarge] {
        cutWhenTooLarge(pending->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // `total` is -1 while the size is unknown, so the maximum is then what has arrived so far.
    QObject::connect(pending, &QNetworkReply::downloadProgress, pending,
        [cutWhenTooLarge](qint64 received, qint64 total) { cutWhenTooLarge(std::max(received, total)); });
    // With the default limits, a server that sends a few bytes every 10 s does not trip the 20 s
    // transfer time-out, yet is cut after 60 s.
    deadline.start(requestDeadline());
    co_await pending;
    deadline.stop();
    // Our cuts are tested first, since the error test below would report an oversized reply as a
    // time-out.
    if (cut == Cut::Deadline)
        throw TransportError(TransportError::Kind::Timeout, reply->errorString(), reply->error());
    if (cut == Cut::TooLarge)
        throw TransportError(TransportError::Kind::ReplyTooLarge, reply->errorString(), reply->error());

    const QNetworkReply::NetworkError error = reply->error();
    if (isTransportFailure(error)) {
        // The transfer time-out aborts the reply; nothing else cancels ours.
        const auto kind = error == QNetworkReply::OperationCanceledError ? TransportError::Kind::Timeout
                                                                         : TransportError::kindOf(error);
        throw TransportError(kind, reply->errorString(), error);
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Schemes other than HTTP give no status. A protocol error is then a transport failure;
    // anything else ends as server error 0 with the body as its text, even a file: reply that was
    // read in full.
    if (!status.isValid()) {
        if (error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure)
            throw TransportError(TransportError::kindOf(error), reply->errorString(), error);
        throw APIError::server(0, QString::fromUtf8(reply->readAll()));
    }
    const qint64 code = status.toLongLong();
    // A kind of its own lets `verifyCode` tell a refused code from other failures. The body is not
    // read.
    if (code == 401)
        throw APIError::unauthorized();
    QByteArray data = reply->readAll();
    // A redirect that was not followed counts as a failure too, since its code lies outside 200 to
    // 299.
    if (code >= 200 && code <= 299)
        co_return data;
    throw APIError::server(code, QString::fromUtf8(data));
}

// Runs `work` on the global thread pool and resumes once it has ended. The lambda refers to `work`
// and `failure` in this coroutine's frame, which outlives the suspension. The future finishes only
// after `failure` is written, so no lock is needed.
QCoro::Task<> APIClient::runOffThread(std::function<void()> work)
{
    std::exception_ptr failure;
    QFuture<void> done = QtConcurrent::run([&work, &failure] {
        // Carries an exception over with its own type. Left to QtConcurrent, one not derived from
        // QException would arrive as QUnhandledException.
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    co_await done;
    if (failure)
        std::rethrow_exception(failure);
}

// Returns the override set on this thread, else the thread's own manager, made on first use. The
// caller does not own the result.
QNetworkAccessManager* APIClient::networkAccessManager()
{
    if (t_managerOverride)
        return t_managerOverride;
    if (!t_ownManager) {
        // A request body goes out in several writes; without this its tail waits for the server's
        // delayed acknowledgement.
        SocketTuning::setLowDelay(true);
        auto* manager = new QNetworkAccessManager;
        QThread* thread = QThread::currentThread();
        auto* app = QCoreApplication::instance();
        // qAddPostRoutine takes a plain function, so the lambda captures nothing and looks up the
        // thread-local pointer when it runs. If the manager is already gone, the pointer is null
        // and the delete does nothing.
        if (app && thread == app->thread()) {
            // Gone before the application object: its connections still need the application to close.
            qAddPostRoutine([] { delete t_ownManager.data(); });
        } else {
            // A worker's manager goes when its thread finishes. This branch also serves a manager
            // made before an application object exists.
            QObject::connect(thread, &QThread::finished, manager, &QObject::deleteLater);
        }
        t_ownManager = manager;
    }
    return t_ownManager;
}

// Applies to the calling thread alone and takes no ownership. Null brings back the thread's own
// manager, which is kept meanwhile.
void APIClient::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    t_managerOverride = manager;
}

std::chrono::milliseconds APIClient::transferTimeout()
{
    return std::chrono::milliseconds(s_transferTimeoutMs.load());
}

void APIClient::setTransferTimeout(std::chrono::milliseconds timeout)
{
    s_transferTimeoutMs.store(timeout.count());
}

std::chrono::milliseconds APIClient::requestDeadline()
{
    return std::chrono::milliseconds(s_requestDeadlineMs.load());
}

void APIClient::setRequestDeadline(std::chrono::milliseconds deadline)
{
    s_requestDeadlineMs.store(deadline.count());
}

qint64 APIClient::maxReplySize()
{
    return s_maxReplySize.load();
}

void APIClient::setMaxReplySize(qint64 bytes)
{
    s_maxReplySize.store(bytes);
}

QString APIClient::preferredLanguage()
{
    const QStringList languages = Environment::locale().uiLanguages();
    // The "C" locale names no language, so it counts as English, as does an empty list.
    if (languages.isEmpty() || languages.first() == u"C"_s || languages.first().isEmpty())
        return u"en"_s;
    const QString first = languages.first();
    // Qt spells out the likely script ("en-Latn-US") and lists the plain tag after it only when
    // the script is implied; send the plain tag then, as other systems do.
    const QStringList parts = first.split(u'-');
    // Four letters in the middle mean a script: "en-Latn-US" becomes "en-US" if the list has it.
    // "ca-ES-valencia" also has three parts, but a middle of two letters, and is left alone.
    if (parts.size() == 3 && parts[1].size() == 4) {
        const QString plain = parts[0] + u'-' + parts[2];
        if (languages.contains(plain))
            return plain;
    }
    return first;
}

// Encodes a value as a single path segment: "a/b" becomes "a%2Fb" and adds no level to the path.
// An empty value passes and stays empty.
QString APIClient::pathSegment(const QString& value)
{
    // Percent-encoding leaves dots as they are, and resolving the URL would take these two as
    // steps: "api/reader/.." would end at "api/".
    if (value == u"."_s || value == u".."_s)
        throw TransportError(TransportError::Kind::InvalidURL);
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Encodes a value for the query: "a&b" becomes "a%26b" and cannot start another parameter, and "+"
// becomes "%2B", which would otherwise often be read as a space. Colons are legal in a query and
// stay, which keeps times readable.
QString APIClient::queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, ":"));
}

// Nested replies shared by name.

APIClient::ConnectionsReply::Available APIClient::ConnectionsReply::Available::fromJson(const Json& json)
{
    JsonCodec::requireObject(json);
    // The braces fill the fields by position. Both are bools, so swapping the fields in the struct
    // would still compile and exchange their values.
    return {JsonCodec::required<bool>(json, "gmail"), JsonCodec::required<bool>(json, "slack")};
}

Json APIClient::ConnectionsReply::Available::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "gmail", gmail);
    JsonCodec::put(json, "slack", slack);
    return json;
}

APIClient::ConnectionsReply APIClient::ConnectionsReply::fromJson(const Json& json)
{
    JsonCodec::requireObject(json);
    return {
        JsonCodec::required<QList<Connection>>(json, "connections"), JsonCodec::required<Available>(json, "available")};
}

Json APIClient::ConnectionsReply::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "connections", connections);
    JsonCodec::put(json, "available", available);
    return json;
}

APIClient::EventsReply APIClient::EventsReply::fromJson(const Json& json)
{
    JsonCodec::requireObject(json);
    return {JsonCodec::required<QList<CalendarEvent>>(json, "events"),
        JsonCodec::required<QList<QString>>(json, "needsReconnect")};
}

Json APIClient::EventsReply::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "events", events);
    JsonCodec::put(json, "needsReconnect", needsReconnect);
    return json;
}

namespace {

// The replies each endpoint declares for itself.

// A reply with no fields still has to be a JSON object.
struct EmptyReply
{
    static EmptyReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {};
    }
    Json toJson() const { return Json::object(); }
};

// The methods that use this reply await it for the failure it may throw and do not look at `ok`.
struct OkReply
{
    bool ok = false;
    static OkReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {JsonCodec::required<bool>(json, "ok")};
    }
    Json toJson() const { return {{"ok", ok}}; }
};

// `devCode` may be absent; `requestCode` then returns an empty optional, which is not a failure.
struct CodeRequestReply
{
    std::optional<QString> devCode;
    static CodeRequestReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {JsonCodec::optional<QString>(json, "devCode")};
    }
    Json toJson() const
    {
        Json json = Json::object();
        JsonCodec::put(json, "devCode", devCode);
        return json;
    }
};

struct SignInReply
{
    QString token;
    Me me;
    static SignInReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {JsonCodec::required<QString>(json, "token"), JsonCodec::required<Me>(json, "me")};
    }
    Json toJson() const
    {
        Json json = Json::object();
        JsonCodec::put(json, "token", token);
        JsonCodec::put(json, "me", me);
        return json;
    }
};

struct InviteReply
{
    std::optional<bool> emailed;
    static InviteReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {JsonCodec::optional<bool>(json, "emailed")};
    }
    Json toJson() const
    {
        Json json = Json::object();
        JsonCodec::put(json, "emailed", emailed);
        return json;
    }
};

struct PushReply
{
    QList<QString> saved;
    static PushReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {JsonCodec::required<QList<QString>>(json, "saved")};
    }
    Json toJson() const
    {
        Json json = Json::object();
        JsonCodec::put(json, "saved", saved);
        return json;
    }
};

// `status` and `ok` are required while `platform` and `reason` may be missing; `testPushSummary`
// has a fallback for both.
struct TestPushResult
{
    std::optional<QString> platform;
    bool ok = false;
    qint64 status = 0;
    std::optional<QString> reason;
    static TestPushResult fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {JsonCodec::optional<QString>(json, "platform"), JsonCodec::required<bool>(json, "ok"),
            JsonCodec::required<qint64>(json, "status"), JsonCodec::optional<QString>(json, "reason")};
    }
    Json toJson() const
    {
        Json json = Json::object();
        JsonCodec::put(json, "platform", platform);
        JsonCodec::put(json, "ok", ok);
        JsonCodec::put(json, "status", status);
        JsonCodec::put(json, "reason", reason);
        return json;
    }
};

struct TestPushReply
{
    bool configured = false;
    QList<TestPushResult> results;
    static TestPushReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {
            JsonCodec::required<bool>(json, "configured"), JsonCodec::required<QList<TestPushResult>>(json, "results")};
    }
    Json toJson() const
    {
        Json json = Json::object();
        JsonCodec::put(json, "configured", configured);
        JsonCodec::put(json, "results", results);
        return json;
    }
};

struct StartConnectionReply
{
    QString url;
    static StartConnectionReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {JsonCodec::required<QString>(json, "url")};
    }
    Json toJson() const { return {{"url", JsonCodec::fromQString(url)}}; }
};

struct SavePlanReply
{
    qint64 planned = 0;
    static SavePlanReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {JsonCodec::required<qint64>(json, "planned")};
    }
    Json toJson() const { return {{"planned", planned}}; }
};

struct UnfurlReply
{
    LinkPreview link;
    static UnfurlReply fromJson(const Json& json)
    {
        JsonCodec::requireObject(json);
        return {JsonCodec::required<LinkPreview>(json, "link")};
    }
    Json toJson() const { return {{"link", link.toJson()}}; }
};

// A request body of text values.
Json textObject(std::initializer_list<std::pair<std::string_view, QString>> entries)
{
    // Starts as an object, so that an empty list of entries still gives {} and not null.
    Json json = Json::object();
    for (const auto& [key, value] : entries)
        JsonCodec::put(json, key, value);
    return json;
}

// One line for the user, with the server's setup tested before the list of devices. A Mac that
// succeeded and another device with status 410 and no reason give "Mac: ✓ · iPhone: HTTP 410".
QString testPushSummary(const TestPushReply& reply)
{
    if (!reply.configured)
        return QCoreApplication::translate("APIClient", "Push isn’t set up on the server yet.");
    if (reply.results.isEmpty())
        return QCoreApplication::translate(
            "APIClient", "This device isn’t registered yet. Try again in a few seconds.");
    QStringList parts;
    for (const TestPushResult& result : reply.results) {
        // Any platform other than "macos", a missing one included, is shown as iPhone.
        const QString device = result.platform == u"macos"_s ? u"Mac"_s : u"iPhone"_s;
        if (result.ok)
            parts.append(device + u": ✓"_s);
        else
            parts.append(
                device + u": "_s + (result.reason ? *result.reason : u"HTTP "_s + QString::number(result.status)));
    }
    return parts.join(u" · "_s);
}

} // namespace

// The token is awaited first and the server address read afterwards, so the address is the one in
// force when the client is built.
QCoro::Task<APIClient> APIClient::signedIn()
{
    auto reading = AppGroup::token();
    const AppGroup::TokenRead stored = co_await std::move(reading);
    co_return APIClient{AppGroup::serverURL(), stored.token};
}

QCoro::Task<std::optional<QString>> APIClient::requestCode(QString email) const
{
    const auto body = textObject({{"email", email}, {"mode", u"code"_s}});
    auto request = send<CodeRequestReply>(u"POST"_s, u"api/auth/request"_s, body, false);

    const auto reply = co_await std::move(request);
    co_return reply.devCode;
}

// Sent without a token, as this call is what obtains one. The caller gets the token and the user
// together and has to store them itself.
QCoro::Task<std::pair<QString, Me>> APIClient::verifyCode(QString email, QString code, QString label) const
{
    const auto body = textObject({{"email", email}, {"code", code}, {"label", label}});
    auto request = send<SignInReply>(u"POST"_s, u"api/auth/code"_s, body, false);
    std::optional<SignInReply> reply;
    try {
        reply.emplace(co_await std::move(request));
    } catch (const APIError& error) {
        // Here a 401 means that the code was refused, not that a session has ended, so it gets its
        // own error. Other API errors pass on unchanged, and a TransportError is not caught at
        // all.
        if (error.kind() == APIError::Kind::Unauthorized)
            throw APIError::invalidCode();
        throw;
    }
    co_return std::pair(reply->token, reply->me);
}

// Not a coroutine: the task from `send` goes straight to the caller, and failures surface where
// that task is awaited.
QCoro::Task<Me> APIClient::sendFetchMe() const
{
    return send<Me>(u"GET"_s, u"api/me"_s, std::nullopt, true);
}

QCoro::Task<Me> APIClient::updateTimezone(QString timeZoneId) const
{
    return send<Me>(u"PATCH"_s, u"api/me"_s, textObject({{"timezone", timeZoneId}}), true);
}

QCoro::Task<bool> APIClient::invite(QString name, QString email) const
{
    const auto body = textObject({{"name", name}, {"email", email}});
    auto request = send<InviteReply>(u"POST"_s, u"api/team"_s, body, true);

    const auto reply = co_await std::move(request);
    // A reply that says nothing about the mail counts as mailed; only an explicit false reports
    // otherwise.
    co_return reply.emailed.value_or(true);
}

QCoro::Task<SyncPage> APIClient::sendPullSync(qint64 cursor) const
{
    return send<SyncPage>(u"GET"_s, u"api/sync?since="_s + QString::number(cursor), std::nullopt, true);
}

// Returns the server's `saved` list as it came, without comparing it with the mutations sent. An
// empty list is still posted.
QCoro::Task<QList<QString>> APIClient::sendPushMutations(QList<Mutation> mutations) const
{
    Json body = Json::object();
    JsonCodec::put(body, "mutations", mutations);
    auto request = send<PushReply>(u"POST"_s, u"api/sync"_s, body, true);

    const auto reply = co_await std::move(request);
    co_return reply.saved;
}

QCoro::Task<> APIClient::sendRegisterDevice(QString token, QString platform, bool sandbox) const
{
    Json body = textObject({{"token", token}, {"platform", platform}});
    JsonCodec::put(body, "sandbox", sandbox);
    auto request = send<OkReply>(u"POST"_s, u"api/devices"_s, body, true);

    co_await std::move(request);
}

// Failures while awaiting the reply become text too, so the caller can show the result whether or
// not the test worked.
QCoro::Task<QString> APIClient::testPush() const
{
    auto request = send<TestPushReply>(u"POST"_s, u"api/devices/test"_s, Json::object(), true);
    try {
        const TestPushReply reply = co_await std::move(request);
        co_return testPushSummary(reply);
    } catch (const std::exception& error) {
        co_return APIError::describe(error);
    } catch (...) {
        // Reached by exceptions not derived from std::exception, which carry no message to
        // describe.
        co_return QCoreApplication::translate("APIError", "The operation couldn’t be completed.");
    }
}

QCoro::Task<APIClient::ConnectionsReply> APIClient::sendListConnections() const
{
    return send<ConnectionsReply>(u"GET"_s, u"api/connections"_s, std::nullopt, true);
}

QCoro::Task<QUrl> APIClient::startConnection(Origin::Provider provider) const
{
    Json body = Json::object();
    JsonCodec::put(body, "provider", provider);
    auto request = send<StartConnectionReply>(u"POST"_s, u"api/connections/start"_s, body, true);

    const auto reply = co_await std::move(request);
    const QUrl url(reply.url, QUrl::StrictMode);
    // An address that does not parse is reported as server error 0, which is no HTTP status: the
    // reply itself had succeeded.
    if (reply.url.isEmpty() || !url.isValid())
        throw APIError::server(0, u"bad url"_s);
    co_return url;
}

QCoro::Task<> APIClient::deleteConnection(QString id) const
{
    auto request = send<OkReply>(u"DELETE"_s, u"api/connections?id="_s + queryValue(id), std::nullopt, true);

    co_await std::move(request);
}

QCoro::Task<> APIClient::sendSyncConnections() const
{
    auto request = send<EmptyReply>(u"POST"_s, u"api/connections/sync"_s, Json::object(), true);

    co_await std::move(request);
}

// `pathSegment` throws for "." and ".."; as this is a coroutine, that exception is kept in the
// task and appears at the await, like a network failure.
QCoro::Task<Article> APIClient::sendFetchArticle(QString taskId) const
{
    auto request = send<Article>(u"GET"_s, u"api/reader/"_s + pathSegment(taskId), std::nullopt, true);

    Article article = co_await std::move(request);
    co_return article;
}

QCoro::Task<MorningBrief> APIClient::morningBrief(bool refresh) const
{
    // The parameter is left out when `refresh` is false, not sent as 0.
    const QString path = u"api/brief?kind=morning"_s + (refresh ? u"&refresh=1"_s : QString());
    return send<MorningBrief>(u"GET"_s, path, std::nullopt, true);
}

QCoro::Task<PeriodReview> APIClient::review(QString kind, bool refresh) const
{
    const QString path = u"api/brief?kind="_s + queryValue(kind) + (refresh ? u"&refresh=1"_s : QString());
    return send<PeriodReview>(u"GET"_s, path, std::nullopt, true);
}

// Returns the events together with the `needsReconnect` list, so a partial answer is not an
// exception. The order of `from` and `to` is not checked here.
QCoro::Task<std::pair<QList<CalendarEvent>, QList<QString>>> APIClient::events(QDateTime from, QDateTime to) const
{
    const QString path
        = u"api/calendar?from="_s + queryValue(formatISOPlain(from)) + u"&to="_s + queryValue(formatISOPlain(to));
    auto request = send<EventsReply>(u"GET"_s, path, std::nullopt, true);

    auto reply = co_await std::move(request);
    co_return std::pair(std::move(reply.events), std::move(reply.needsReconnect));
}

QCoro::Task<DayPlan> APIClient::dayPlan(QString day) const
{
    return send<DayPlan>(u"GET"_s, u"api/calendar/plan?date="_s + queryValue(day), std::nullopt, true);
}

// Returns the `planned` number from the reply, which need not equal the number of items sent.
QCoro::Task<qint64> APIClient::sendSavePlan(QList<DayPlanItem> items, bool addToCalendar) const
{
    Json body = Json::object();
    JsonCodec::put(body, "items", items);
    JsonCodec::put(body, "addToCalendar", addToCalendar);
    auto request = send<SavePlanReply>(u"POST"_s, u"api/calendar/plan"_s, body, true);

    const auto reply = co_await std::move(request);
    co_return reply.planned;
}

QCoro::Task<CaptureResult> APIClient::sendCapture(JSONObject body) const
{
    return send<CaptureResult>(u"POST"_s, u"api/capture"_s, JSONValue::objectToJson(body), true);
}

QCoro::Task<LinkPreview> APIClient::unfurl(QString url) const
{
    const auto body = textObject({{"url", url}});
    auto request = send<UnfurlReply>(u"POST"_s, u"api/unfurl"_s, body, true);

    const auto reply = co_await std::move(request);
    co_return reply.link;
}
