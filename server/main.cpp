/*
 * Reads the command line, loads the saved state if a file was named, and serves until SIGINT or
 * SIGTERM. The state moves into the service, which the front end holds by reference, so the
 * service is declared first and destroyed after it. A failure to start or to serve prints one line
 * to stderr and ends with exit code 1.
 */
#include "apiservice.h"
#include "httpfrontend.h"
#include "serverstate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// A signal handler is given no context of its own, so it reaches the front end through this
// pointer. It is set just before `run` and cleared before the object goes away.
HttpFrontend* runningFrontend = nullptr;

void stopOnSignal(int)
{
    if (runningFrontend)
        runningFrontend->stop();
}

int fail(const QString& message)
{
    std::fprintf(stderr, "velnor-server: %s\n", qPrintable(message));
    return 1;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"velnor-server"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Velnor's stand-in server, for development and tests. Listens on 127.0.0.1 only."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Port to listen on; 0 picks a free one."_s, u"N"_s, u"8765"_s);
    const QCommandLineOption dataOption(
        u"data"_s, u"Keep the state in this JSON file (read at start, rewritten after every change)."_s, u"FILE"_s);
    const QCommandLineOption pageSizeOption(u"page-size"_s, u"Entries per sync page."_s, u"N"_s, u"500"_s);
    const QCommandLineOption hooksOption(
        u"test-hooks"_s, u"Offer fault injection and a settable clock under /test/."_s);
    parser.addOptions({portOption, dataOption, pageSizeOption, hooksOption});
    parser.process(app);

    bool ok = false;
    // `toInt` gives 0 for text that is no number, and 0 is a valid port here, so `ok` has to be
    // looked at too.
    const int port = parser.value(portOption).toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return fail(u"--port takes a number from 0 to 65535"_s);
    const qint64 pageSize = parser.value(pageSizeOption).toLongLong(&ok);
    if (!ok || pageSize < 1)
        return fail(u"--page-size takes a number of at least 1"_s);

    ApiService::Options options;
    options.pageSize = pageSize;
    options.dataFile = parser.value(dataOption);
    ServerState state;
    if (!options.dataFile.isEmpty()) {
        QString error;
        auto loaded = ServerState::load(options.dataFile, &error);
        // Never start over an unreadable file: the first change would overwrite it.
        if (!loaded)
            return fail(u"cannot read %1: %2"_s.arg(options.dataFile, error));
        state = std::move(*loaded);
    }

    ApiService service(std::move(state), options);
    HttpFrontend::Options frontendOptions;
    frontendOptions.testHooks = parser.isSet(hooksOption);
    HttpFrontend frontend(service, frontendOptions);
    const int boundPort = frontend.bind(port);
    if (boundPort <= 0)
        return fail(u"cannot listen on 127.0.0.1:%1"_s.arg(port));
    // With `--port 0` the number is known only after binding. The address must be in place before
    // `run`, when worker threads start to use the service.
    service.setPublicBaseUrl(u"http://127.0.0.1:%1/"_s.arg(boundPort));

    runningFrontend = &frontend;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    std::printf("listening on %d\n", boundPort);
    // Output to a pipe is buffered; without the flush, a parent process that reads the port from
    // this line could wait forever.
    std::fflush(stdout);
    const bool served = frontend.run();
    runningFrontend = nullptr;
    return served ? 0 : fail(u"serving stopped unexpectedly"_s);
}
