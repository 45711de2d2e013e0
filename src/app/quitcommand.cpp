/*
 * Finds the running instance by its name on the session bus, sends it the quit action and polls
 * until the name is gone. `run` turns the outcome into a message and an exit code.
 */
#include "quitcommand.h"

#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTextStream>
#include <QThread>
#include <cstring>

using namespace Qt::StringLiterals;

namespace QuitCommand {

// `velnor -- --quit` is therefore not the command: the scan stops before it reaches the switch.
bool isRequested(int argc, char* argv[])
{
    // Options end where "--" stands.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (QLatin1StringView(argv[i]) == option)
            return true;
    }
    return false;
}

Outcome ask(QDBusConnection bus, std::chrono::milliseconds wait)
{
    SingleInstance running(SingleInstance::defaultServiceName.toString(), std::move(bus));
    if (!running.isRunning())
        return Outcome::NotRunning;
    if (!running.forwardAction(SingleInstance::quitAction.toString()))
        return running.isRunning() ? Outcome::NoAnswer : Outcome::Ended;
    // It answers before it ends; its name goes with the process, once the last edits are written.
    const QDeadlineTimer deadline(wait);
    while (running.isRunning()) {
        // Tested only after a look that found it running, so even a wait of zero reports an
        // instance already gone as `Ended`.
        if (deadline.hasExpired())
            return Outcome::StillRunning;
        QThread::msleep(50);
    }
    return Outcome::Ended;
}

int run(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const auto say = [](const char* text) {
        QTextStream(stderr) << u"velnor: "_s << QCoreApplication::translate("QuitCommand", text) << u'\n';
    };
    switch (ask()) {
    case Outcome::Ended:
        return 0;
    case Outcome::NotRunning:
        say("Velnor is not running.");
        return 0;
    case Outcome::NoAnswer:
        say("Velnor is running but did not answer.");
        return 1;
    case Outcome::StillRunning:
        say("Velnor was asked to quit and is still running.");
        return 1;
    }
    return 1;
}

} // namespace QuitCommand
