#include "api/appgroup.h"
#include "benchtasks.h"
#include "model/environment.h"
#include "store/duerule.h"
#include "store/store.h"
#include "store/taskkeys.h"
#include "store/tasklist.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// What the first lists and the bell cost the main thread once the store is ready at start. Each
// "Before" case makes everything there, as the first views did; "After" takes what the start made
// beside the snapshot's reading (made outside the measured time, measured on its own as "Ahead").

namespace {

const QDateTime benchNow = QDateTime::fromString(QStringLiteral("2025-03-12T13:30:00Z"), Qt::ISODate);

struct Account
{
    Environment::Pin pin{benchNow, QTimeZone("Europe/Paris")};
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
    TaskList all;

    explicit Account(int count)
    {
        QStandardPaths::setTestModeEnabled(true);
        AppGroup::setContainerOverride(dir.path());
        store = std::make_unique<Store>(BenchTasks::quietOptions());
        store->setMe(BenchTasks::owner());
        store->setTasks(BenchTasks::make(count, benchNow));
        all = TaskList::of(store->tasks());
    }
    ~Account() { AppGroup::setContainerOverride(std::nullopt); }
};

// A fixed count of rounds: each one's set-up, outside the measured time, costs more than it.
void sizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(10);
}

// The first cut's keys of every task: made on the main thread, or taken from the start's.
void firstKeys(benchmark::State& state, bool madeAhead)
{
    Account account(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<const PreparedKeys> ahead
            = madeAhead ? PreparedKeys::of(account.store->tasks(), Environment::timeZone()) : nullptr;
        auto keys = std::make_unique<TaskKeys>();
        state.ResumeTiming();
        {
            const TaskKeys::Handover handover(ahead);
            TaskKeys::Tasks keyed = keys->keyed(account.all.rows(), &account.store->tasks());
            benchmark::DoNotOptimize(keyed);
        }
        state.PauseTiming();
        keys.reset();
        ahead.reset();
        state.ResumeTiming();
    }
}
void BM_StartKeys_Before(benchmark::State& state)
{
    firstKeys(state, false);
}
void BM_StartKeys_After(benchmark::State& state)
{
    firstKeys(state, true);
}
BENCHMARK(BM_StartKeys_Before)->Apply(sizes);
BENCHMARK(BM_StartKeys_After)->Apply(sizes);

// The keys made ahead, on the reading thread and the pool: wall time.
void BM_StartKeys_Ahead(benchmark::State& state)
{
    Account account(int(state.range(0)));
    for (auto _ : state) {
        std::shared_ptr<const PreparedKeys> ahead = PreparedKeys::of(account.store->tasks(), Environment::timeZone());
        benchmark::DoNotOptimize(ahead);
        state.PauseTiming();
        ahead.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartKeys_Ahead)->Apply(sizes)->UseRealTime();

// One page of the server's changes as a list's keys meet it: the records it replaces named, its
// keys handed over, the list recut, and the records the page before replaced let go now that
// nothing else holds them (arguments: store size, page size). The page's records, the keys made
// ahead and the list are made outside the measured time.
void BM_PageKeys(benchmark::State& state)
{
    const Environment::Pin pin{benchNow, QTimeZone("Europe/Paris")};
    const int count = int(state.range(0));
    const int pageSize = int(state.range(1));
    TaskMap tasks = BenchTasks::make(count, benchNow);
    TaskKeys keys;
    TaskKeys::Tasks keyed = keys.keyed(TaskList::of(tasks).rows(), &tasks);
    int revision = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++revision;
        std::vector<TaskMap::Record> replaced;
        std::vector<TaskMap::Record> written;
        std::vector<const TaskItem*> named;
        for (int i = 0; i < pageSize; ++i) {
            const int n = int((qint64(i) * count / pageSize + revision) % count);
            replaced.push_back(
                tasks.record(QStringLiteral("3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90").arg(n, 6, 16, QLatin1Char('0'))));
            named.push_back(&replaced.back()->task);
            TaskItem task = replaced.back()->task;
            task.title = QStringLiteral("Follow up about order %1 (revision %2)").arg(n).arg(revision);
            written.push_back(TaskMap::makeRecord(std::move(task)));
            tasks.insert(written.back());
        }
        auto ahead = std::make_shared<const PreparedKeys>(written, std::move(named), Environment::timeZone());
        const TaskList list = TaskList::of(tasks);
        state.ResumeTiming();
        {
            const TaskKeys::Handover handover(ahead);
            keyed = keys.keyed(list.rows(), &tasks, keyed);
        }
        state.PauseTiming();
        // The page's own holds go: the next page's pass lets go of what this one replaced.
        replaced.clear();
        written.clear();
        ahead.reset();
        state.ResumeTiming();
    }
    state.counters["kept"] = double(keys.size());
}
BENCHMARK(BM_PageKeys)->Args({50000, 500})->Args({50000, 10000})->Unit(benchmark::kMillisecond)->Iterations(30);

// The bell's first count: every task walked on the main thread, or the start's tally taken.
void firstDueCount(benchmark::State& state, bool countedAhead)
{
    Account account(int(state.range(0)));
    const Store& store = *account.store;
    for (auto _ : state) {
        state.PauseTiming();
        DueTally tally = countedAhead ? DueTally::of(store.tasks(), store.clock(), store.me(), Environment::timeZone())
                                      : DueTally();
        state.ResumeTiming();
        benchmark::DoNotOptimize(tally.count(store));
    }
}
void BM_StartDueCount_Before(benchmark::State& state)
{
    firstDueCount(state, false);
}
void BM_StartDueCount_After(benchmark::State& state)
{
    firstDueCount(state, true);
}
BENCHMARK(BM_StartDueCount_Before)->Apply(sizes);
BENCHMARK(BM_StartDueCount_After)->Apply(sizes);

} // namespace
