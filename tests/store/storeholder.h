#pragma once

// A store held by a child process that a test kills or signals: the test program started again
// with --hold-store, holding the app's shared store as the application does (written on quit,
// quit by the session's signals). Its server does not answer, so every edit stays queued.

#include "api/appgroup.h"
#include "platform/quitsignals.h"
#include "store/snapshot.h"
#include "store/store.h"
#include "testlib/coro.h"
#include "testlib/memorykeychain.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace StoreHolding {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The file-size limit of this process: 1 byte (no file may grow, as on a full disk) or none.
inline void limitFileSize(bool limited)
{
    static const rlim_t hard = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        return limit.rlim_max;
    }();
    rlimit limit{};
    limit.rlim_cur = limited ? 1 : hard;
    limit.rlim_max = hard;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The "commands" mode: a store driven line by line from the input, each step answered on the
// output. The keyring holds VELNOR_HOLD_TOKEN (else "tok"), and removes it only after an hour when
// VELNOR_HOLD_STALL_REMOVAL is set.
//   start            starts the store: "started ready|signed-out|loading"
//   edit N           N new tasks, each announced "edit ID"
//   persisted        "persisted" once a snapshot holding every edit so far is on disk
//   limit, unlimit   no file may grow (as on a full disk), or they may again
//   signout          signs out: "signed-out"
// Whatever the store says of its writes: "full", "failed", "saved".
inline QCoro::Task<> runCommand(Store* store, QString line)
{
    auto say = [](const QByteArray& text) {
        std::printf("%s\n", text.constData());
        std::fflush(stdout);
    };
    const QString command = line.section(u' ', 0, 0);
    const QString argument = line.section(u' ', 1);
    if (command == u"start"_s) {
        co_await store->start();
        say(store->phase() == Store::Phase::Ready           ? "started ready"
                : store->phase() == Store::Phase::SignedOut ? "started signed-out"
                                                            : "started loading");
    } else if (command == u"edit"_s) {
        const int count = argument.toInt();
        for (int i = 0; i < count; ++i)
            say("edit " + store->addTask(u"Edit %1"_s.arg(store->queue().size() + 1)).toLatin1());
    } else if (command == u"persisted"_s) {
        co_await store->persisted();
        say("persisted");
    } else if (command == u"limit"_s || command == u"unlimit"_s) {
        limitFileSize(command == u"limit"_s);
        say(command.toLatin1());
    } else if (command == u"signout"_s) {
        store->signOut();
        say("signed-out");
    }
}

inline int runCommands(const QString& container)
{
    QStandardPaths::setTestModeEnabled(true);
    AppGroup::setContainerOverride(container);
    auto keychain = std::make_shared<MemoryKeychain>();
    keychain->entries.insert(u"token"_s, qEnvironmentVariable("VELNOR_HOLD_TOKEN", u"tok"_s));
    if (qEnvironmentVariableIsSet("VELNOR_HOLD_STALL_REMOVAL"))
        keychain->removalDelay = std::chrono::hours(1);
    AppGroup::setKeychainOverride(keychain);
    AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
    Store::setSharedOptions({});
    Store* store = Store::shared();
    QuitSignals quitSignals;
    QObject::connect(store, &Store::saveProblemChanged, store, [store] {
        std::printf("%s\n",
            store->saveProblem() == Store::SaveProblem::DiskFull   ? "full"
                : store->saveProblem() == Store::SaveProblem::None ? "saved"
                                                                   : "failed");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, store, [store, &pending, &input] {
        char buffer[512];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, read);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            runCommand(store, line);
        }
    });
    return QCoreApplication::exec();
}

// Child mode. "burst": an edit every 100 ms until killed, each announced once made. "quiet": five
// edits whose snapshot is only written when the process quits, then "ready". "signout": three
// edits, a sign-out, then "ready". "full": no file may grow (as on a full disk) while five edits
// are made; "full" once the store says so, and when "free" comes on the input the files may grow
// again; "saved" once the store says a write landed. "commands": see `runCommand`.
inline int holdStore(const QString& container, const QString& mode)
{
    if (mode == u"commands"_s)
        return runCommands(container);
    QStandardPaths::setTestModeEnabled(true);
    AppGroup::setContainerOverride(container);
    auto keychain = std::make_shared<MemoryKeychain>();
    keychain->entries.insert(u"token"_s, u"tok"_s);
    AppGroup::setKeychainOverride(keychain);
    // Nothing answers: every sync fails at once and the edits stay queued.
    AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
    StoreOptions options;
    if (mode == u"quiet"_s) {
        options.persistDelay = 1h;
        options.persistMaxWait = 1h;
    }
    // As the application does: its shared store, written on quit, and the quit signals.
    Store::setSharedOptions(options);
    Store* store = Store::shared();
    QuitSignals quitSignals;
    Coro::waitFor(store->start());
    if (store->phase() != Store::Phase::Ready)
        return 3;

    auto say = [](const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    int edits = 0;
    auto edit = [&] {
        const QString id = store->addTask(u"Edit %1"_s.arg(++edits));
        std::printf("edit %s\n", qPrintable(id));
        std::fflush(stdout);
    };
    QTimer burst;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    if (mode == u"full"_s) {
        limitFileSize(true);
        QObject::connect(store, &Store::saveProblemChanged, store, [&] {
            say(store->saveProblem() == Store::SaveProblem::DiskFull   ? "full"
                    : store->saveProblem() == Store::SaveProblem::None ? "saved"
                                                                       : "failed");
        });
        QObject::connect(&input, &QSocketNotifier::activated, store, [] {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                return;
            limitFileSize(false);
        });
        for (int i = 0; i < 5; ++i)
            edit();
    } else if (mode == u"signout"_s) {
        for (int i = 0; i < 3; ++i)
            edit();
        store->signOut();
        say("ready");
    } else if (mode == u"burst"_s) {
        QObject::connect(&burst, &QTimer::timeout, edit);
        burst.start(100);
    } else {
        for (int i = 0; i < 5; ++i)
            edit();
        std::printf("ready\n");
        std::fflush(stdout);
    }
    return QCoreApplication::exec();
}

/// Runs the child when the program was started as one; none otherwise.
inline std::optional<int> runChild(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--hold-store") == 0)
        return holdStore(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    return std::nullopt;
}

// The ids of the queued upserts in the container's snapshot, oldest first.
inline QStringList savedEdits(const QString& container)
{
    QStringList ids;
    const auto snapshot = SnapshotFile::load(container);
    for (const Mutation& mutation : snapshot ? snapshot->queue : QList<Mutation>())
        ids.append(mutation.id);
    return ids;
}

/// The child process and the edits it announced, each with the time it was read here.
class StoreHolder : public QProcess
{
public:
    /// `environment`: added to the child's, such as VELNOR_TEST_POINTS or the "commands" mode's.
    StoreHolder(const QString& container, const QString& mode, const QStringList& environment = {})
    {
        QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment)
            childEnvironment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        setProcessEnvironment(childEnvironment);
        setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(this, &QProcess::readyReadStandardOutput, this, [this] {
            m_output += readAllStandardOutput();
            qsizetype end;
            while ((end = m_output.indexOf('\n')) >= 0) {
                const QByteArray line = m_output.left(end);
                m_output.remove(0, end + 1);
                if (line.startsWith("edit "))
                    edits.append({QString::fromLatin1(line.mid(5)), clock.elapsed()});
                else if (line == "ready")
                    ready = true;
                else
                    said.append(QString::fromLatin1(line));
            }
        });
        clock.start();
        start(QCoreApplication::applicationFilePath(), {u"--hold-store"_s, container, mode});
    }

    struct Edit
    {
        QString id;
        qint64 at = 0;
    };

    /// Kills the child at once, without letting it save anything, and returns the ids of the
    /// edits it announced, with how many of them were announced at least `age` ms before.
    std::pair<QStringList, qsizetype> kill(qint64 age)
    {
        const qint64 killedAt = clock.elapsed();
        ::kill(pid_t(processId()), SIGKILL);
        waitForFinished();
        QStringList announced;
        qsizetype due = 0;
        for (const Edit& edit : edits) {
            announced.append(edit.id);
            if (edit.at <= killedAt - age)
                ++due;
        }
        return {announced, due};
    }
    /// Sends one line to a child in the "commands" mode and waits up to `timeout` for an answer
    /// that starts with `answer` (the command's own name when empty). False when none came.
    bool command(const QString& line, const QString& answer = {}, int timeout = 20000)
    {
        const QString expected = answer.isEmpty() ? line.section(u' ', 0, 0) : answer;
        const qsizetype before = said.size();
        const qsizetype editsBefore = edits.size();
        write(line.toUtf8() + '\n');
        return QTest::qWaitFor(
                   [&] {
                       if (expected == u"edit"_s && edits.size() > editsBefore)
                           return true;
                       for (qsizetype i = before; i < said.size(); ++i) {
                           if (said.at(i).startsWith(expected))
                               return true;
                       }
                       return state() == QProcess::NotRunning;
                   },
                   timeout)
            && state() == QProcess::Running;
    }
    /// The ids the child announced, in order.
    QStringList editIds() const
    {
        QStringList ids;
        for (const Edit& edit : edits)
            ids.append(edit.id);
        return ids;
    }

    QList<Edit> edits;
    bool ready = false;
    /// Every other line, in order.
    QStringList said;
    QElapsedTimer clock;

private:
    QByteArray m_output;
};

} // namespace StoreHolding
