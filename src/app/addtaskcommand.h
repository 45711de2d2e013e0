#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <optional>

/// "Add a Task" from outside the main window: `velnor --add-task [TEXT…]`. It runs without the
/// window and without the store: it posts the sentence to the server with the shared settings
/// and sign-in token, leaves it in the shared outbox when the server cannot be reached (the
/// application sends it at its next sync), and tells what happened. Without TEXT it asks for the
/// sentence on the terminal, reads it from a pipe, or shows a small prompt window.
///
/// Linux has no system intents or spoken phrases; the launcher's "Add a Task" action and any
/// keyboard shortcut the user binds in the desktop's settings run this command.
namespace AddTaskCommand {

/// The command-line switch.
inline constexpr QStringView option = u"--add-task";

enum class Outcome
{
    /// The server took the sentence.
    Added,
    /// Nobody is signed in, or the session expired.
    SignInFirst,
    /// The server refused the sentence for good: sending it again would not help.
    Refused,
    /// The server could not be reached; the sentence waits in the outbox.
    Queued,
    /// The server could not be reached and the outbox could not be written either.
    NotSaved,
};

struct Result
{
    Outcome outcome = Outcome::Added;
    /// What to tell the user.
    QString dialog;
    friend bool operator==(const Result&, const Result&) = default;
};

/// Whether the program was started as the command.
bool isRequested(int argc, char* argv[]);

/// The command as the whole program: finds the sentence, posts it and tells the result on
/// standard output (and, when started from the desktop, as a notification). Returns the exit
/// status: 0 when the sentence was added or kept for later, 1 when it was not, 2 when there was
/// no sentence to add.
int run(int argc, char* argv[]);

/// The sentence given after the switch, its words joined with spaces; none when none follows.
std::optional<QString> givenText(const QStringList& arguments);

/// Posts the sentence (an empty one goes without text) under a new id, so that a post repeated
/// from the outbox cannot make the task twice, and falls back to the outbox. Never throws.
QCoro::Task<Result> perform(QString text);

/// The text to tell for an outcome; `message` is the server's, shown for `Added` when present.
QString dialog(Outcome outcome, const QString& message = {});

/// The exit status of an outcome.
int exitStatus(Outcome outcome);

/// Whether the running application should sync now to show the result: the task was added, or it
/// waits in the outbox that the application sends from.
bool tellsRunningInstance(Outcome outcome);

/// Asks the application running in this session, if any, to sync at once, so that its window
/// shows the new task without waiting for its next poll. Never starts the application; false when
/// none runs or it did not answer in time.
bool askRunningInstanceToSync(QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace AddTaskCommand
