#include "store/snapshot.h"

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

QString timestamp(int minutes)
{
    return QStringLiteral("2024-%1-%2T%3:%4:00.000Z")
        .arg(5 + (minutes / 40320) % 2, 2, 10, QLatin1Char('0'))
        .arg(1 + (minutes / 1440) % 28, 2, 10, QLatin1Char('0'))
        .arg((minutes / 60) % 24, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

const QString ownerId = QStringLiteral("8c1e4f0a-27b3-4d59-a6e2-5b9d0c7f1e34");
const QString assistantId = QStringLiteral("1d7e9a3b-5c2f-4e81-b0a6-9f3c2d4e5a17");

// A busy owner's state: mostly plain tasks, some with reminders, deadlines and repeat rules, some
// from mail, a few saved links; a comment on every tenth task and a short queue.
StoreSnapshot makeSnapshot(int taskCount)
{
    StoreSnapshot snapshot;
    snapshot.me = Me{ownerId, QStringLiteral("olivia@example.com"), QStringLiteral("Olivia"), QStringLiteral("owner"),
        std::nullopt, QStringLiteral("Europe/Paris")};
    snapshot.tasks.reserve(taskCount);
    for (int i = 0; i < taskCount; ++i) {
        TaskItem task;
        task.id = QStringLiteral("3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90").arg(i, 4, 16, QLatin1Char('0'));
        task.ownerId = ownerId;
        task.title = QStringLiteral("Follow up with the supplier about order %1 and confirm the delivery date").arg(i);
        if (i % 3 == 0)
            task.notes = QStringLiteral("Ask for the updated invoice; the last one had the wrong VAT number.");
        task.status = i % 7 == 0 ? TaskStatus::Done : TaskStatus::Open;
        task.bucket = Bucket(i % 4);
        if (i % 5 == 0)
            task.remindAt = timestamp(i * 37);
        if (i % 4 == 0)
            task.dueDate = timestamp(i * 53).left(10);
        if (i % 10 == 0) {
            RepeatRule rule;
            rule.freq = RepeatRule::Freq::Weekly;
            rule.interval = 1 + i % 3;
            rule.weekdays = QList<qint64>{2, 4};
            task.repeat = rule;
        }
        if (i % 6 == 0) {
            Origin origin;
            origin.provider = Origin::Provider::Gmail;
            origin.account = QStringLiteral("olivia@example.com");
            origin.externalId = QStringLiteral("18f2a7c9e0b%1").arg(i);
            origin.url = QStringLiteral("https://mail.example.com/#inbox/18f2a7c9e0b%1").arg(i);
            origin.from = QStringLiteral("Sam Lee <sam@supplier.example>");
            origin.subject = QStringLiteral("Re: order %1").arg(i);
            origin.date = timestamp(i * 11);
            task.origin = origin;
            task.aiSummary = QStringLiteral("Sam asks to confirm the delivery window before Friday.");
        }
        if (i % 15 == 0) {
            LinkPreview link;
            link.url = QStringLiteral("https://blog.example.com/posts/%1").arg(i);
            link.title = QStringLiteral("Planning for small teams");
            link.siteName = QStringLiteral("Example Blog");
            link.summary = QStringLiteral("A practical look at weekly planning.");
            link.kind = QStringLiteral("web");
            task.link = link;
            task.readLater = true;
        }
        if (i % 8 == 0) {
            task.assigneeId = assistantId;
            task.delegationStatus = DelegationStatus(i % 4);
        }
        task.durationMin = i % 3 == 0 ? std::optional<qint64>(30) : std::nullopt;
        task.important = i % 11 == 0;
        task.source = i % 2 ? QStringLiteral("web") : QStringLiteral("manual");
        task.sortKey = QStringLiteral("a%1").arg(i, 6, 36, QLatin1Char('0'));
        if (task.status == TaskStatus::Done)
            task.completedAt = timestamp(i * 29);
        task.createdAt = timestamp(i * 13);
        task.updatedAt = timestamp(i * 17);
        snapshot.tasks.insert(task.id, task);
    }
    int index = 0;
    for (auto it = snapshot.tasks.cbegin(); it != snapshot.tasks.cend(); ++it, ++index) {
        if (index % 10 != 0)
            continue;
        const QString id = QStringLiteral("c-%1").arg(index);
        snapshot.comments.insert(id,
            Comment{id, it.key(), assistantId, QStringLiteral("Called them, waiting for an answer."), timestamp(index),
                std::nullopt});
    }
    snapshot.members.insert(ownerId,
        Member{ownerId, QStringLiteral("olivia@example.com"), QStringLiteral("Olivia"), QStringLiteral("owner")});
    snapshot.members.insert(assistantId,
        Member{assistantId, QStringLiteral("adam@example.com"), QStringLiteral("Adam"), QStringLiteral("assistant")});
    snapshot.notifications.emplace();
    snapshot.cursor = 1718000000123;
    for (int i = 0; i < 20; ++i) {
        snapshot.queue.append(Mutation{QStringLiteral("task"), snapshot.tasks.cbegin().key(), QStringLiteral("upsert"),
            JSONObject{{QStringLiteral("status"), QStringLiteral("done")}}});
    }
    return snapshot;
}

void snapshotEncodeWrite(benchmark::State& state)
{
    const StoreSnapshot snapshot = makeSnapshot(int(state.range(0)));
    QTemporaryDir folder;
    for (auto _ : state) {
        bool written = SnapshotFile::write(folder.path(), snapshot).result();
        benchmark::DoNotOptimize(written);
    }
    state.counters["bytes"] = double(QFileInfo(SnapshotFile::path(folder.path())).size());
}

// The encoding alone, to tell it from the disk.
void snapshotEncode(benchmark::State& state)
{
    const StoreSnapshot snapshot = makeSnapshot(int(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes = snapshot.encoded();
        benchmark::DoNotOptimize(bytes);
    }
}

double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Reads a written snapshot of `state.range(0)` tasks once per iteration; the records are let go
// inside the measured time or outside it. Besides the time, "cpu_all_ms": the processor time of
// every thread per read, what the reading takes from the rest of a start.
void readWrittenSnapshot(benchmark::State& state, bool timeTheRelease)
{
    QTemporaryDir folder;
    SnapshotFile::write(folder.path(), makeSnapshot(int(state.range(0)))).waitForFinished();
    double cpu = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuMilliseconds();
        std::optional<StoreSnapshot> loaded = SnapshotFile::load(folder.path());
        cpu += processCpuMilliseconds() - cpuStart;
        if (!loaded)
            state.SkipWithError("the snapshot did not load");
        benchmark::DoNotOptimize(loaded);
        if (timeTheRelease)
            continue;
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["cpu_all_ms"] = cpu / double(state.iterations());
}

void snapshotReadDecode(benchmark::State& state)
{
    readWrittenSnapshot(state, true);
}

// The load alone, as the app starts: the records are let go outside the measured time.
void snapshotLoad(benchmark::State& state)
{
    readWrittenSnapshot(state, false);
}

// For comparison: the same text read as one document tree, then decoded.
void snapshotDecodeWholeTree(benchmark::State& state)
{
    const QByteArray bytes = makeSnapshot(int(state.range(0))).encoded();
    for (auto _ : state) {
        StoreSnapshot snapshot = StoreSnapshot::fromJson(JsonCodec::parse(bytes));
        benchmark::DoNotOptimize(snapshot);
    }
}

double threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What the calling thread spends on a write: until write() returns. The write itself is waited for
// outside the measured time. Besides the mean, the median and the longest wall time, and the median
// processor time of the calling thread (a busy machine adds waits for the processor to the wall time).
void snapshotWriteCallingThread(benchmark::State& state)
{
    const StoreSnapshot snapshot = makeSnapshot(int(state.range(0)));
    QTemporaryDir folder;
    std::vector<double> wall;
    std::vector<double> processor;
    for (auto _ : state) {
        const double cpuStart = threadCpuMicroseconds();
        const auto start = std::chrono::steady_clock::now();
        QFuture<bool> written = SnapshotFile::write(folder.path(), snapshot);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        processor.push_back(threadCpuMicroseconds() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        written.waitForFinished();
    }
    state.counters["wall_median_us"] = median(wall);
    state.counters["wall_max_us"] = *std::max_element(wall.begin(), wall.end());
    state.counters["cpu_median_us"] = median(processor);
}

// The first change to the tasks while a write still holds them copies the whole map on the
// calling thread (implicit sharing); this is that cost.
void snapshotDetachOnEdit(benchmark::State& state)
{
    const StoreSnapshot snapshot = makeSnapshot(int(state.range(0)));
    const TaskItem edited = *snapshot.tasks.cbegin();
    for (auto _ : state) {
        state.PauseTiming();
        TaskMap live = snapshot.tasks;
        state.ResumeTiming();
        live.insert(edited.id, edited);
        benchmark::DoNotOptimize(live);
        state.PauseTiming();
        live = {};
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(snapshotEncodeWrite)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotEncode)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotReadDecode)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotLoad)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotDecodeWholeTree)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotWriteCallingThread)->Arg(50000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(snapshotDetachOnEdit)->Arg(10000)->Arg(50000)->Iterations(50)->Unit(benchmark::kMillisecond);
