// Round trips of the server client against a local velnor-server: pushing a batch of mutations
// and pulling a large account from the start.
#include "api/apiclient.h"
#include "platform/sockettuning.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <exception>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int seededTasks = 10000;
constexpr int pushBatch = 200;

// Stores the task's value or its exception through the caller's references, so nothing thrown
// escapes the coroutine. Both references must outlive it, which holds because await blocks until
// it finishes.
template <typename T> QCoro::Task<> collect(QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& failure)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
}

/// Blocks on the task in a local event loop; rethrows what it threw.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    QCoro::waitFor(collect(std::move(task), result, failure));
    // The failure is checked before the result is read, since a task that threw leaves the
    // optional empty.
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Every mutation gets a fresh id, so no batch rewrites tasks of an earlier one. The numbers in the
// titles restart at 0 in each batch, so titles do repeat.
QList<Mutation> newTasks(int count, const QString& titlePrefix)
{
    QList<Mutation> mutations;
    mutations.reserve(count);
    for (int i = 0; i < count; ++i) {
        mutations.append({u"task"_s, newId(), u"upsert"_s,
            {{u"title"_s, JSONValue(titlePrefix + QString::number(i))},
                {u"notes"_s, JSONValue(u"Bring the receipts and the signed form."_s)},
                {u"area"_s, JSONValue(i % 2 ? u"work"_s : u"perso"_s)}}});
    }
    return mutations;
}

/// One velnor-server for the whole run, signed in, with the seeded account.
class LocalServer
{
public:
    // The object is made on the first call and never deleted; only its process is torn down, by
    // the post routine. That routine may call instance() again because it runs at application
    // shutdown, well after the static was set.
    static LocalServer& instance()
    {
        static LocalServer* server = [] {
            auto* created = new LocalServer;
            // Stopped while the application still exists.
            qAddPostRoutine([] {
                QProcess* process = LocalServer::instance().m_process.get();
                process->kill();
                // Waits for the killed process to end, so that the QProcess is not destroyed while
                // it still runs.
                process->waitForFinished();
                LocalServer::instance().m_process.reset();
            });
            return created;
        }();
        return *server;
    }

    // The token is set last, after both the start and the sign-in, so having one means that both
    // succeeded.
    bool ready() const { return !m_token.isEmpty(); }
    const QString& error() const { return m_error; }
    APIClient client() const { return {m_baseUrl, m_token}; }

    /// Makes sure the account holds the seeded tasks; true when they are there.
    bool seed()
    {
        // The library may call a benchmark function several times while it settles the iteration
        // count; the flag keeps later calls from pushing the tasks again.
        if (m_seeded)
            return true;
        try {
            // Pushes 10000 / 200 = 50 batches, one after the other. The flag is set only after the
            // last one, so an exception in between leaves it false and its text in m_error.
            for (int pushed = 0; pushed < seededTasks; pushed += pushBatch)
                await(client().sendPushMutations(newTasks(pushBatch, u"Seeded task "_s)));
            m_seeded = true;
        } catch (const std::exception& error) {
            m_error = QString::fromUtf8(error.what());
        }
        return m_seeded;
    }

private:
    LocalServer()
        : m_process(std::make_unique<QProcess>())
    {
        m_process->setProgram(QStringLiteral(VELNOR_SERVER_BINARY));
        m_process->setArguments({u"--port"_s, u"0"_s});
        // The server's errors go straight to the benchmark's own error stream, while standard
        // output stays readable here for the line with the port.
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start();
        QByteArray output;
        // Ten seconds for the whole start, not for each read: every wait gets only what remains.
        const QDeadlineTimer deadline(10000);
        // The line may arrive in pieces, so output is gathered until a newline shows up, the time
        // is over or a wait fails, as when the process exits early.
        while (!output.contains('\n') && !deadline.hasExpired()
            && m_process->waitForReadyRead(int(deadline.remainingTime())))
            output += m_process->readAllStandardOutput();
        const QByteArray line = output.left(output.indexOf('\n')).trimmed();
        if (!line.startsWith("listening on ")) {
            m_error = u"velnor-server did not start"_s;
            return;
        }
        m_baseUrl = QUrl(u"http://127.0.0.1:%1/"_s.arg(QString::fromLatin1(line.mid(13))));
        try {
            // Signing in needs a client without a token. The code that requestCode hands back goes
            // directly into verifyCode, and the first part of that answer is the token for all
            // later clients.
            const APIClient signIn{m_baseUrl, std::nullopt};
            const auto code = await(signIn.requestCode(u"bench@example.com"_s));
            m_token = await(signIn.verifyCode(u"bench@example.com"_s, code.value_or(QString()), u"bench"_s)).first;
        } catch (const std::exception& error) {
            m_error = QString::fromUtf8(error.what());
        }
    }

    std::unique_ptr<QProcess> m_process;
    QUrl m_baseUrl;
    QString m_token;
    QString m_error;
    bool m_seeded = false;
};

void BM_PullTenThousandTasks(benchmark::State& state)
{
    LocalServer& server = LocalServer::instance();
    // Seeding happens here, ahead of the timed loop, and is not tried when the server is not
    // ready. Either failure leaves its reason in error().
    if (!server.ready() || !server.seed()) {
        state.SkipWithError(qPrintable(server.error()));
        return;
    }
    qint64 tasks = 0;
    qint64 pages = 0;
    for (auto _ : state) {
        qint64 cursor = 0;
        // Both counts restart with each iteration, so the counters describe one full pull, the
        // last one, rather than a sum.
        tasks = 0;
        pages = 0;
        for (bool more = true; more;) {
            const SyncPage page = await(server.client().sendPullSync(cursor));
            tasks += page.tasks.size();
            ++pages;
            // Each request continues from the cursor of the page before, so the pages have to be
            // fetched in sequence.
            cursor = page.cursor;
            more = page.hasMore;
        }
    }
    state.counters["tasks"] = double(tasks);
    state.counters["pages"] = double(pages);
    // The tasks of one pull times the number of pulls; kIsRate then divides by the elapsed time.
    state.counters["tasks/s"]
        = benchmark::Counter(double(tasks) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Much of the work is done in the server process, which this process's CPU time would leave out,
// hence real time.
BENCHMARK(BM_PullTenThousandTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Pushes batches over connections opened with the low delay as given, on a manager of their own
/// so that no connection of another case is reused.
void pushTwoHundredMutations(benchmark::State& state, bool lowDelay)
{
    LocalServer& server = LocalServer::instance();
    if (!server.ready()) {
        state.SkipWithError(qPrintable(server.error()));
        return;
    }
    const bool previous = SocketTuning::lowDelay();
    // Set before the manager below exists, so every connection it opens falls under the chosen
    // setting.
    SocketTuning::setLowDelay(lowDelay);
    QNetworkAccessManager manager;
    APIClient::setNetworkAccessManager(&manager);
    for (auto _ : state) {
        // Making 200 ids and their texts is kept out of the measured time.
        state.PauseTiming();
        QList<Mutation> batch = newTasks(pushBatch, u"Pushed task "_s);
        state.ResumeTiming();
        const QList<QString> saved = await(server.client().sendPushMutations(std::move(batch)));
        benchmark::DoNotOptimize(saved.size());
    }
    // The manager is a local variable, so the client must let go of it before this function
    // returns. The earlier delay setting is put back too, for the cases that follow.
    APIClient::setNetworkAccessManager(nullptr);
    SocketTuning::setLowDelay(previous);
    // Counts mutations, not requests: 50 iterations in 2 seconds give 50 * 200 / 2 = 5000 per
    // second.
    state.counters["mutations/s"]
        = benchmark::Counter(double(pushBatch) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PushTwoHundredMutations(benchmark::State& state)
{
    pushTwoHundredMutations(state, true);
}
BENCHMARK(BM_PushTwoHundredMutations)->Unit(benchmark::kMillisecond)->UseRealTime();

// With Nagle's algorithm on the client's connections, as before.
void BM_PushTwoHundredMutations_Before(benchmark::State& state)
{
    pushTwoHundredMutations(state, false);
}
BENCHMARK(BM_PushTwoHundredMutations_Before)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
