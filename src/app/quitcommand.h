#pragma once

#include <QDBusConnection>
#include <QStringView>
#include <chrono>

/// `velnor --quit` (and the launcher's "Quit"): asks the Velnor that runs in this session to end as
/// its own quit does, over the session bus, and waits until it has: its last edits are on disk by
/// the time the command returns. Runs without a display and never starts the application.
namespace QuitCommand {

/// The command-line switch.
inline constexpr QStringView option = u"--quit";
/// How long the running instance gets to save and end.
inline constexpr std::chrono::seconds endWait{30};

enum class Outcome
{
    /// It ended.
    Ended,
    /// None runs: nothing to end.
    NotRunning,
    /// One runs but did not take the request.
    NoAnswer,
    /// It took the request and still runs after `endWait`.
    StillRunning,
};

/// Whether the program was started as the command.
bool isRequested(int argc, char* argv[]);

/// Asks the running instance on `bus` to quit and waits up to `wait` for it to end.
Outcome ask(QDBusConnection bus = QDBusConnection::sessionBus(), std::chrono::milliseconds wait = endWait);

/// The command as the whole program: tells on standard error what it could not do. Returns 0
/// when no Velnor runs any longer, 1 otherwise.
int run(int argc, char* argv[]);

} // namespace QuitCommand
