#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

/// The command line of `velnor`, read in two steps. Before the application exists, which needs a
/// display, the help and the version are printed, and a missing display is reported in one line
/// instead of an abort. The rest (the velnor:// URLs, `--self-test`) is read by `main()` once the
/// application has taken out Qt's own options.
class CommandLine
{
public:
    /// The program's arguments as text, the program's name first.
    static QStringList arguments(int argc, char* argv[]);

    /// Prints the help or the version to standard output, or says on standard error that no
    /// display is at hand, and returns the exit status; none when the program goes on.
    static std::optional<int> handleBeforeApplication(
        const QStringList& arguments, const QProcessEnvironment& environment);

    /// The options and the velnor:// URLs, as `--help` prints them.
    static QString helpText();
    /// "Velnor" and its version.
    static QString versionText();
    /// Why no window can open under `environment`, in one line; none when a display is named (or
    /// the platform needs none, as the offscreen one).
    static std::optional<QString> missingDisplay(const QProcessEnvironment& environment);

    /// Between these two calls, a display that is named but cannot be reached ends the program
    /// with one line on standard error and the status 1, where Qt would abort. Around the
    /// construction of the application.
    static void watchApplicationStart();
    static void applicationStarted();
};
