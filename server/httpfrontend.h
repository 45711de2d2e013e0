#pragma once

#include "apiservice.h"
#include "faultinjector.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>

namespace httplib {
struct Request;
struct Response;
class Server;
} // namespace httplib

/// Serves an `ApiService` over HTTP on the loopback interface only. Each connection runs on a
/// worker thread, so an injected delay holds up only the request it applies to. With test
/// hooks on, "test/faults" arms and clears faults, "test/clock" pins the server's clock and
/// "test/received" tells how many times each task was taken in (an upsert of an accepted push, an
/// accepted capture), so a test sees an edit that arrived twice; without them those paths do not
/// exist.
class HttpFrontend
{
public:
    struct Options
    {
        bool testHooks = false;
        /// Larger request bodies are refused with 413 before they are read.
        size_t maxBodyBytes = size_t(32) * 1024 * 1024;
    };

    HttpFrontend(ApiService& service, Options options);
    ~HttpFrontend();
    HttpFrontend(const HttpFrontend&) = delete;
    HttpFrontend& operator=(const HttpFrontend&) = delete;

    /// Binds 127.0.0.1 on `port`, or on a free port when it is 0. Returns the port, or -1.
    int bind(int port);
    /// Serves until `stop()`; false when serving could not start.
    bool run();
    void stop();

private:
    void serve(const httplib::Request& request, httplib::Response& response);
    ApiReply testHook(const ApiRequest& request);
    void countReceived(const ApiRequest& request, const ApiReply& reply);

    ApiService& m_service;
    Options m_options;
    FaultInjector m_faults;
    QMutex m_receivedMutex;
    QHash<QString, int> m_received;
    std::unique_ptr<httplib::Server> m_server;
};
