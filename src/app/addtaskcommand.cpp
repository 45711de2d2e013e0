#include "addtaskcommand.h"

#include "api/apiclient.h"
#include "api/apierror.h"
#include "api/appgroup.h"
#include "api/outbox.h"
#include "design/desktopappearance.h"
#include "design/theme.h"
#include "model/jsoncodec.h"
#include "platform/desktopnotice.h"
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTextStream>
#include <QUuid>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <qcorotask.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace AddTaskCommand {

namespace {

enum class ExitStatus
{
    Done = 0,
    NotAdded = 1,
    NoText = 2,
};

QString translated(const char* text)
{
    return QCoreApplication::translate("AddTaskCommand", text);
}

void nameApplication()
{
    QCoreApplication::setApplicationName(u"Velnor"_s);
    QCoreApplication::setOrganizationName(u"Velnor"_s);
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("DISPLAY");
}

// Where the sentence comes from when none was given.
enum class Ask
{
    Terminal,
    /// A pipe or a file on standard input.
    Stream,
    Window,
    Nowhere,
};

Ask whereToAsk()
{
    if (isatty(STDIN_FILENO))
        return Ask::Terminal;
    struct stat input
    {
    };
    if (fstat(STDIN_FILENO, &input) == 0 && (S_ISFIFO(input.st_mode) || S_ISREG(input.st_mode)))
        return Ask::Stream;
    return hasDisplay() ? Ask::Window : Ask::Nowhere;
}

QStringList rawArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// None when the user ends the input (Ctrl+D) without a line.
std::optional<QString> askOnTerminal()
{
    QTextStream out(stdout);
    out << translated("What should I add?") << u' ';
    out.flush();
    QTextStream in(stdin);
    QString line;
    if (!in.readLineInto(&line))
        return std::nullopt;
    return line;
}

QString readStream()
{
    QTextStream in(stdin);
    QString text = in.readAll();
    while (!text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.chop(1);
    return text;
}

// Printed always; shown as a notification when nobody reads the terminal (started from the
// launcher or a keyboard shortcut).
void tell(const Result& result)
{
    QTextStream out(stdout);
    out << result.dialog << u'\n';
    out.flush();
    if (!isatty(STDOUT_FILENO) && hasDisplay())
        DesktopNotice::show(translated("Add a Task"), result.dialog);
}

int finish(const Result& result)
{
    if (tellsRunningInstance(result.outcome))
        askRunningInstanceToSync();
    tell(result);
    return exitStatus(result.outcome);
}

// The prompt window's answers.
class PromptHost : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void accept(const QString& text) { add(text); }
    // Nothing was added, and nothing is said.
    void cancel() { QCoreApplication::exit(int(ExitStatus::NotAdded)); }

private:
    static QCoro::Task<> add(QString text)
    {
        auto performing = perform(std::move(text));
        const Result result = co_await std::move(performing);
        QCoreApplication::exit(finish(result));
    }
};

int runWithPrompt(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    nameApplication();
    QGuiApplication::setApplicationDisplayName(u"Velnor"_s);
    QGuiApplication::setDesktopFileName(u"velnor"_s);
    DesktopAppearance appearance(Theme::instance());
    appearance.start();

    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.load(QUrl(u"qrc:/qt/qml/Velnor/AddTaskPrompt.qml"_s));
    auto* window = qobject_cast<QWindow*>(engine.rootObjects().value(0));
    if (!window)
        return int(ExitStatus::NoText);
    PromptHost host;
    QObject::connect(window, SIGNAL(accepted(QString)), &host, SLOT(accept(QString)));
    QObject::connect(window, SIGNAL(cancelled()), &host, SLOT(cancel()));
    // The window goes as soon as the sentence is given; the answer comes as a notification.
    QObject::connect(window, SIGNAL(accepted(QString)), window, SLOT(hide()));
    return app.exec();
}

} // namespace

bool isRequested(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--add-task") == 0)
            return true;
    }
    return false;
}

std::optional<QString> givenText(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(option.toString());
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.sliced(at + 1).join(u' ');
}

QString dialog(Outcome outcome, const QString& message)
{
    switch (outcome) {
    case Outcome::Added:
        return message.isEmpty() ? translated("Added.") : message;
    case Outcome::SignInFirst:
        return translated("Open Velnor to sign in first.");
    case Outcome::Refused:
        return translated("Velnor couldn’t add that task.");
    case Outcome::Queued:
        return translated("No connection. I’ll add it when you’re back online.");
    case Outcome::NotSaved:
        return translated("Couldn’t save it. Open Velnor and try again.");
    }
    return {};
}

int exitStatus(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Added:
    case Outcome::Queued:
        return int(ExitStatus::Done);
    case Outcome::SignInFirst:
    case Outcome::Refused:
    case Outcome::NotSaved:
        return int(ExitStatus::NotAdded);
    }
    return int(ExitStatus::NotAdded);
}

bool tellsRunningInstance(Outcome outcome)
{
    return outcome == Outcome::Added || outcome == Outcome::Queued;
}

bool askRunningInstanceToSync(QDBusConnection bus)
{
    // The command answers the user quickly: a busy application gets a short while, not the
    // forwarding wait of a second launch.
    constexpr std::chrono::milliseconds answerWait{2000};
    SingleInstance running(SingleInstance::defaultServiceName.toString(), std::move(bus));
    return running.isRunning() && running.forwardAction(SingleInstance::syncAction.toString(), {}, {}, answerWait);
}

QCoro::Task<Result> perform(QString text)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    JSONObject body;
    body.insert(u"source"_s, u"shortcut"_s);
    body.insert(u"id"_s, id);
    if (!text.isEmpty())
        body.insert(u"text"_s, text);

    bool queue = false;
    try {
        auto reading = AppGroup::token();
        const AppGroup::TokenRead stored = co_await std::move(reading);
        // A locked keyring is not a signed-out user: the application, which can unlock it,
        // sends the sentence later.
        if (!stored.keyringReadable()) {
            queue = true;
        } else {
            const APIClient client{AppGroup::serverURL(), stored.token};
            auto sending = client.sendCapture(body);
            const CaptureResult answer = co_await std::move(sending);
            co_return Result{Outcome::Added, dialog(Outcome::Added, answer.message)};
        }
    } catch (const DecodeError&) {
        // A 2xx answer that cannot be read may come from a captive portal or a proxy, not the
        // server: queue the sentence; its id keeps a later send from making it twice.
        queue = true;
    } catch (const APIError& error) {
        if (error.kind() != APIError::Kind::Server)
            co_return Result{Outcome::SignInFirst, dialog(Outcome::SignInFirst)};
        if (Outbox::refusesContent(error.status()))
            co_return Result{Outcome::Refused, dialog(Outcome::Refused)};
        queue = true;
    } catch (...) {
        queue = true;
    }

    Q_ASSERT(queue);
    AppGroup::PendingCapture capture;
    capture.text = text;
    capture.source = u"shortcut"_s;
    // The post may have reached the server before its answer was lost: the same id lets the
    // later send find that task instead of making a second one.
    capture.id = id;
    const Outcome outcome = AppGroup::enqueue(capture) ? Outcome::Queued : Outcome::NotSaved;
    co_return Result{outcome, dialog(outcome)};
}

int run(int argc, char* argv[])
{
    const std::optional<QString> given = givenText(rawArguments(argc, argv));
    if (!given && whereToAsk() == Ask::Window)
        return runWithPrompt(argc, argv);

    QCoreApplication app(argc, argv);
    nameApplication();
    std::optional<QString> text = given;
    if (!text) {
        switch (whereToAsk()) {
        case Ask::Terminal:
            text = askOnTerminal();
            break;
        case Ask::Stream:
            text = readStream();
            break;
        case Ask::Window:
        case Ask::Nowhere:
            break;
        }
    }
    if (!text) {
        QTextStream(stderr) << translated("Nothing to add: give the task after --add-task.") << u'\n';
        return int(ExitStatus::NoText);
    }
    return finish(QCoro::waitFor(perform(*text)));
}

} // namespace AddTaskCommand

#include "addtaskcommand.moc"
