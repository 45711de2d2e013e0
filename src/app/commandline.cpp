/*
 * Handles the text side of starting `velnor`: it turns the raw arguments into strings, answers the
 * options that need no window, and watches Qt's messages while the application is built. The early
 * checks work on the argument list and environment passed to them, and hand back an exit status
 * only when the program should stop. The watch works through two file-level variables, the
 * previous message handler and the list of held notices. It begins with watchApplicationStart()
 * and must be closed by applicationStarted(), which puts the handler back and replays what was
 * held.
 */
#include "commandline.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct Notice
{
    QtMsgType type;
    // Category names are static texts.
    const char* category;
    QString message;
};

// Set only between the two watch calls; null may also mean that Qt's default handler was in use,
// which installing null restores.
QtMessageHandler s_previousHandler = nullptr;
QList<Notice> s_notices;

// Converts to the locale's encoding for the terminal. The flush matters before std::_Exit, which
// need not write out buffered output.
void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Starts at 1 to skip the program's name and matches whole arguments only. `velnor -- --help`
// finds nothing, because the loop stops at "--".
bool hasOption(const QStringList& arguments, std::initializer_list<QStringView> names)
{
    // Options end where "--" stands; after it, everything is a URL.
    for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != u"--"; ++i) {
        for (const QStringView name : names) {
            if (arguments.at(i) == name)
                return true;
        }
    }
    return false;
}

// While the application starts, its notices are held back; a fatal error means that no display
// could be reached, and then one line says so.
void watchStart(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        // DISPLAY is consulted only when WAYLAND_DISPLAY is unset, so the line names one display.
        const QString display = qEnvironmentVariable("WAYLAND_DISPLAY", qEnvironmentVariable("DISPLAY"));
        print(stderr,
            u"velnor: no display could be reached (%1). Velnor needs a graphical desktop (X11 or Wayland).\n"_s.arg(
                display));
        // Must not return: Qt aborts after a fatal message's handler comes back. std::_Exit also
        // skips static destructors and exit handlers, which would otherwise run with the
        // application half built.
        std::_Exit(1);
    }
    s_notices.append({type, context.category, message});
}

} // namespace

QStringList CommandLine::arguments(int argc, char* argv[])
{
    QStringList result;
    for (int i = 0; i < argc; ++i)
        result.append(QString::fromLocal8Bit(argv[i]));
    return result;
}

// The order decides: `velnor -v --help` prints the help, and both options work without a display
// because that check comes last.
std::optional<int> CommandLine::handleBeforeApplication(
    const QStringList& arguments, const QProcessEnvironment& environment)
{
    if (hasOption(arguments, {u"-h", u"--help", u"-?"})) {
        print(stdout, helpText());
        return 0;
    }
    if (hasOption(arguments, {u"-v", u"--version"})) {
        print(stdout, versionText() + u'\n');
        return 0;
    }
    // The self-test runs offscreen.
    if (hasOption(arguments, {u"--self-test"}))
        return std::nullopt;
    if (const auto missing = missingDisplay(environment)) {
        print(stderr, u"velnor: "_s + *missing + u'\n');
        return 1;
    }
    return std::nullopt;
}

QString CommandLine::helpText()
{
    return u"Usage: velnor [options] [velnor:// URLs...]\n"
           "Velnor, a local-first task manager.\n"
           "\n"
           "Options:\n"
           "  -h, --help        Show this help and exit.\n"
           "  -v, --version     Show the version and exit.\n"
           "  --self-test       Load the interface offscreen and exit: 0 without warnings.\n"
           "  --add-task [TEXT] Add a task from one sentence, without the window.\n"
           "  --background      Start without a window, as at login.\n"
           "  --quit            End the running Velnor once it has saved your edits.\n"
           "\n"
           "URLs (handed to the Velnor that is already running, if any):\n"
           "  velnor://new      Put the cursor in the quick-add bar.\n"
           "  velnor://paste    Paste the clipboard into the quick-add bar.\n"
           "  velnor://voice    Dictate a task.\n"
           "  velnor://task/ID  Open the task ID.\n"
           "  velnor://brief    Show the morning brief.\n"
           "  velnor://review   Show the period review.\n"
           "\n"
           "While you are signed in, Velnor keeps running after its last window closes, so that\n"
           "reminders still show, and starts by itself without a window when you log in. Ctrl+Q\n"
           "in a window, the launcher's \"Quit\" or --quit end it.\n"
           "\n"
           "Velnor needs a graphical desktop (X11 or Wayland) with a Secret Service keyring, as\n"
           "GNOME and KDE provide.\n"_s;
}

QString CommandLine::versionText()
{
    return u"Velnor "_s + QStringLiteral(VELNOR_VERSION);
}

std::optional<QString> CommandLine::missingDisplay(const QProcessEnvironment& environment)
{
    // A variable that is set but empty counts as no display.
    const bool x11 = !environment.value(u"DISPLAY"_s).isEmpty();
    const bool wayland = !environment.value(u"WAYLAND_DISPLAY"_s).isEmpty();
    const QString platforms = environment.value(u"QT_QPA_PLATFORM"_s);
    // With no platform requested, either display will do. Otherwise this starts false and one
    // usable entry of the list is enough: "wayland;xcb" with only DISPLAY set fails on the first
    // entry and passes on the second.
    bool named = platforms.trimmed().isEmpty() ? x11 || wayland : false;
    // "wayland;xcb" tries each in turn; "xcb:option=value" carries options.
    for (const QString& entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString platform = entry.section(u':', 0, 0).trimmed();
        if (platform == u"xcb")
            named = named || x11;
        else if (platform.startsWith(u"wayland"))
            named = named || wayland;
        else if (!platform.isEmpty())
            named = true; // offscreen, vnc, eglfs: no desktop session needed
    }
    if (named)
        return std::nullopt;
    return u"no display: Velnor needs a graphical desktop (X11 or Wayland), and neither DISPLAY nor "
           "WAYLAND_DISPLAY is set."_s;
}

// Call once per applicationStarted(): a second call in a row would save watchStart as its own
// previous handler.
void CommandLine::watchApplicationStart()
{
    s_notices.clear();
    s_previousHandler = qInstallMessageHandler(&watchStart);
}

void CommandLine::applicationStarted()
{
    // Restored before the replay, since qt_message_output goes through the installed handler and
    // watchStart would only collect the notices again.
    qInstallMessageHandler(s_previousHandler);
    // The application runs: what was said on the way goes where it always goes.
    for (const Notice& notice : std::exchange(s_notices, {})) {
        // Only type, category and text were kept, so the replayed context has no file, line or
        // function.
        const QMessageLogContext context(nullptr, 0, nullptr, notice.category);
        qt_message_output(notice.type, context, notice.message);
    }
    s_previousHandler = nullptr;
}
