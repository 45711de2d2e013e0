/*
 * Carries HTTP requests to the service and its answers back. One handler takes GET, POST, PATCH,
 * PUT and DELETE for any path and runs `serve`, which converts the request, lets the test hooks
 * answer their own paths, applies at most one armed fault around the service call and sends the
 * reply. The call order is `bind`, then `run`, which blocks until `stop` is called from elsewhere.
 * Requests run in parallel on worker threads, so the received counts have their own mutex.
 */
#include "httpfrontend.h"

#include "model/environment.h"
#include "model/isodates.h"

#include <QMutexLocker>
#include <QStringList>
#include <chrono>
#include <httplib.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
// Connections stay open between requests; enough workers that parallel clients never queue.
constexpr size_t workerThreads = 32;
} // namespace

HttpFrontend::HttpFrontend(ApiService& service, Options options)
    : m_service(service)
    , m_options(options)
    , m_server(std::make_unique<httplib::Server>())
{
    m_server->new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    m_server->set_payload_max_length(m_options.maxBodyBytes);
    m_server->set_keep_alive_max_count(1000);
    // Replies are small and written in one go: without this every answer waits ~40 ms for a delayed ACK.
    m_server->set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
}

// Defined here because destroying the `unique_ptr` needs the full type of `httplib::Server`, which
// the header only declares.
HttpFrontend::~HttpFrontend() = default;

int HttpFrontend::bind(int port)
{
    if (port == 0)
        return m_server->bind_to_any_port("127.0.0.1");
    // `bind_to_port` tells only success or failure, so the port is handed back here to match the
    // other branch, which yields the chosen port or -1.
    return m_server->bind_to_port("127.0.0.1", port) ? port : -1;
}

bool HttpFrontend::run()
{
    return m_server->listen_after_bind();
}

void HttpFrontend::stop()
{
    m_server->stop();
}

void HttpFrontend::serve(const httplib::Request& httpRequest, httplib::Response& response)
{
    ApiRequest request;
    request.method = QByteArray::fromStdString(httpRequest.method).toUpper();
    request.path = QString::fromStdString(httpRequest.path);
    while (request.path.startsWith(u'/'))
        request.path.remove(0, 1);
    // The first value of a repeated parameter wins: "?limit=5&limit=9" leaves "5".
    for (const auto& [name, value] : httpRequest.params) {
        const QString key = QString::fromStdString(name);
        if (!request.query.contains(key))
            request.query.insert(key, QString::fromStdString(value));
    }
    request.authorization = QByteArray::fromStdString(httpRequest.get_header_value("Authorization"));
    request.body = QByteArray::fromStdString(httpRequest.body);

    auto send = [&](const ApiReply& reply) {
        response.status = reply.status;
        response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };

    // The hooks are answered before a fault is taken, so a fault armed for "*" can neither block
    // its own removal nor be spent by a hook request.
    if (m_options.testHooks
        && (request.path == u"test/faults" || request.path == u"test/clock" || request.path == u"test/received")) {
        send(testHook(request));
        return;
    }

    const auto fault = m_faults.take(request.method, request.path);
    if (fault && fault->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    // A delay and a status can be combined: the wait comes first, then the canned answer. Such a
    // request is not counted as received, since the service never saw it.
    if (fault && fault->status) {
        send({*fault->status, fault->body.value_or(QByteArray()), QByteArrayLiteral("text/plain; charset=utf-8")});
        return;
    }
    if (fault && !fault->dropKeys.isEmpty()) {
        try {
            // `request.body` is replaced only after the last key is gone, so an exception on the
            // way leaves the original body. Erasing an absent key changes nothing.
            Json body = JsonCodec::parse(request.body);
            for (const QString& key : fault->dropKeys)
                body.erase(key.toStdString());
            request.body = JsonCodec::serialize(body);
        } catch (const std::exception&) {
            // Not a JSON object: the endpoint refuses it as it is.
        }
    }
    ApiReply reply = m_service.handle(request);
    // Counting goes by the status the service gave, before the body is replaced. When a fault
    // spoils only the body of an accepted push, the push still counts, and an accepted retry
    // brings its tasks to 2.
    if (m_options.testHooks)
        countReceived(request, reply);
    if (fault && fault->body) {
        reply.body = *fault->body;
        reply.contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    }
    send(reply);
}

void HttpFrontend::countReceived(const ApiRequest& request, const ApiReply& reply)
{
    if (request.method != "POST" || reply.status < 200 || reply.status >= 300)
        return;
    // Ids are collected first and counted only once the whole body was read, so one unreadable
    // entry leaves all counts as they were. An id that stands twice in one push counts twice.
    QStringList ids;
    try {
        const Json body = JsonCodec::parse(request.body);
        if (request.path == u"api/capture") {
            ids.append(JsonCodec::required<QString>(body, "id"));
        } else if (request.path == u"api/sync") {
            for (const Json& mutation : body.at("mutations")) {
                if (mutation.value("entity", "") == "task" && mutation.value("op", "") == "upsert")
                    ids.append(JsonCodec::required<QString>(mutation, "id"));
            }
        }
    } catch (const std::exception&) {
        return;
    }
    const QMutexLocker lock(&m_receivedMutex);
    for (const QString& id : std::as_const(ids))
        ++m_received[id];
}

ApiReply HttpFrontend::testHook(const ApiRequest& request)
{
    if (request.path == u"test/received") {
        if (request.method != "GET")
            return ApiReply::error(405, u"method not allowed"_s);
        Json counts = Json::object();
        const QMutexLocker lock(&m_receivedMutex);
        for (auto it = m_received.cbegin(); it != m_received.cend(); ++it)
            counts[it.key().toStdString()] = it.value();
        return ApiReply::json(Json{{"tasks", counts}});
    }
    // Only "test/faults" and "test/clock" get this far, so one flag tells them apart.
    const bool faults = request.path == u"test/faults";
    if (request.method == "DELETE") {
        if (faults)
            m_faults.clear();
        else
            Environment::setNowOverride(std::nullopt);
        return ApiReply::json(Json{{"ok", true}});
    }
    if (request.method != "POST")
        return ApiReply::error(405, u"method not allowed"_s);
    try {
        const Json body = JsonCodec::parse(request.body);
        if (faults) {
            // A POST adds to the faults already armed; it does not replace them.
            m_faults.add(FaultInjector::parse(body));
        } else {
            const auto now = parseISODate(JsonCodec::required<QString>(body, "now"));
            if (!now)
                return ApiReply::error(400, u"now must be an ISO-8601 timestamp"_s);
            Environment::setNowOverride(*now);
        }
    } catch (const DecodeError& error) {
        return ApiReply::error(400, QString::fromUtf8(error.what()));
    }
    return ApiReply::json(Json{{"ok", true}});
}
