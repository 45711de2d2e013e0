#include "api/appgroup.h"
#include "model/me.h"
#include "model/syncpage.h"
#include "store/preparedpage.h"
#include "store/store.h"
#include "store/storelists.h"
#include "store/tasklistmodel.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString ownerId = u"8c1e4f0a-27b3-4d59-a6e2-5b9d0c7f1e34"_s;

QString taskId(int i)
{
    return u"3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90"_s.arg(i, 6, 16, QLatin1Char('0'));
}

// Tasks shaped like a busy account: most plain, some with reminders, deadlines, repeat rules and notes.
TaskItem makeTask(int i, int revision)
{
    TaskItem task;
    task.id = taskId(i);
    task.ownerId = ownerId;
    task.title = u"Follow up with the supplier about order %1 (revision %2)"_s.arg(i).arg(revision);
    task.notes = i % 3 == 0 ? u"Ask for the updated invoice; the last one had the wrong VAT number."_s : QString();
    task.status = i % 7 == 0 ? TaskStatus::Done : TaskStatus::Open;
    if (i % 5 == 0)
        task.remindAt = u"2025-03-%1T08:00:00.000Z"_s.arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    if (i % 4 == 0)
        task.dueDate = u"2025-04-%1"_s.arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    if (i % 10 == 0) {
        RepeatRule rule;
        rule.freq = RepeatRule::Freq::Weekly;
        rule.weekdays = QList<qint64>{2, 4};
        task.repeat = rule;
    }
    task.important = i % 9 == 0;
    task.source = u"web"_s;
    task.sortKey = u"a%1"_s.arg(i);
    task.createdAt = u"2025-02-01T08:00:00.000Z"_s;
    task.updatedAt = u"2025-02-%1T08:00:00.000Z"_s.arg(1 + revision % 28, 2, 10, QLatin1Char('0'));
    return task;
}

TaskMap makeTasks(int count)
{
    TaskMap tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i)
        tasks.insert(taskId(i), makeTask(i, 0));
    return tasks;
}

Me owner()
{
    Me me;
    me.id = ownerId;
    me.email = u"olivia@example.com"_s;
    me.name = u"Olivia"_s;
    me.role = u"owner"_s;
    me.timezone = u"Europe/Paris"_s;
    return me;
}

// The store's tasks, unshared, so the first write does not pay for copying the whole map.
void resetTasks(Store& store, const TaskMap& tasks)
{
    TaskMap copy;
    copy.reserve(tasks.size());
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
        copy.insert(it.key(), it.record());
    store.setTasks(copy);
}

// The owner signed in with `count` unshared tasks.
void signInWithTasks(Store& store, int count)
{
    store.setMe(owner());
    resetTasks(store, makeTasks(count));
}

struct Bench
{
    QTemporaryDir container;
    Bench() { AppGroup::setContainerOverride(container.path()); }
    ~Bench() { AppGroup::setContainerOverride(std::nullopt); }
};

// A page of `pageSize` tasks merged into a store of `storeSize`: half of them changed copies of
// stored tasks, half new ones (arguments: store size, page size).
void BM_StoreApplyPage(benchmark::State& state)
{
    const int storeSize = int(state.range(0));
    const int pageSize = int(state.range(1));
    Bench bench;
    const TaskMap tasks = makeTasks(storeSize);
    SyncPage page;
    for (int i = 0; i < pageSize; ++i)
        page.tasks.append(i % 2 == 0 ? makeTask(i, 1) : makeTask(storeSize + i, 0));
    page.cursor = 1;

    Store store;
    store.setMe(owner());
    for (auto _ : state) {
        state.PauseTiming();
        resetTasks(store, tasks);
        store.setCursor(0);
        state.ResumeTiming();
        store.applyPage(page);
    }
    state.counters["tasks"] = double(store.tasks().size());
}
BENCHMARK(BM_StoreApplyPage)->Args({50000, 10000})->Args({10000, 10000})->Unit(benchmark::kMillisecond)->Iterations(20);

// The same page again: every entry equals the stored one, so nothing is written.
void BM_StoreApplyUnchangedPage(benchmark::State& state)
{
    const int storeSize = int(state.range(0));
    const int pageSize = int(state.range(1));
    Bench bench;
    Store store;
    signInWithTasks(store, storeSize);
    SyncPage page;
    for (int i = 0; i < pageSize; ++i)
        page.tasks.append(makeTask(i, 0));
    for (auto _ : state)
        store.applyPage(page);
}
BENCHMARK(BM_StoreApplyUnchangedPage)->Args({50000, 10000})->Unit(benchmark::kMillisecond);

// One edit from a view: the patch applied, the task stored, the mutation queued and the
// snapshot, side effects and sync armed.
void BM_StoreLocalEdit(benchmark::State& state)
{
    const int storeSize = int(state.range(0));
    Bench bench;
    Store store;
    signInWithTasks(store, storeSize);
    int round = 0;
    for (auto _ : state) {
        const QString id = taskId(round % storeSize);
        store.update(id, {{u"title"_s, u"Renamed %1"_s.arg(round)}});
        ++round;
        if (store.queue().size() >= 10000) {
            state.PauseTiming();
            store.setQueue({});
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_StoreLocalEdit)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The first edit while a snapshot write still holds the state: only the way to the task is
// copied, not the tasks.
void BM_StoreLocalEditDuringSnapshotWrite(benchmark::State& state)
{
    const int storeSize = int(state.range(0));
    Bench bench;
    Store store;
    signInWithTasks(store, storeSize);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TaskMap held = store.tasks();
        state.ResumeTiming();
        store.update(taskId(round % storeSize), {{u"title"_s, u"Renamed %1"_s.arg(round)}});
        ++round;
        state.PauseTiming();
        held = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreLocalEditDuringSnapshotWrite)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The main-thread part of merging one sync page into a store of `storeSize` tasks while the All
// list is shown: the merge of a page made ready off the main thread, then what the list and the
// sidebar's counts read again. Every page changes the titles of `pageSize` stored tasks (arguments:
// store size, page size).
void BM_SyncPageOnMainThread(benchmark::State& state)
{
    const int storeSize = int(state.range(0));
    const int pageSize = int(state.range(1));
    Bench bench;
    Store store;
    signInWithTasks(store, storeSize);
    TaskListModel model;
    model.setStore(&store);
    const QList<ListFilter> lists = ListFilter::fixedLists();
    for (const ListFilter& list : lists)
        StoreLists::listCounts(store, list);
    int revision = 0;
    // The app frees the page, and the state before it, on a worker once merged.
    PreparedPage prepared;
    for (auto _ : state) {
        state.PauseTiming();
        SyncPage page;
        ++revision;
        for (int i = 0; i < pageSize; ++i)
            page.tasks.append(makeTask((i * 7 + revision) % storeSize, revision));
        page.cursor = revision;
        prepared = PreparedPage::prepare(page, store.pageBasis());
        state.ResumeTiming();
        store.applyPage(prepared);
        qsizetype total = 0;
        for (const ListFilter& list : lists)
            total += StoreLists::listCounts(store, list).late;
        benchmark::DoNotOptimize(total + model.rowCount());
    }
}
BENCHMARK(BM_SyncPageOnMainThread)
    ->Args({50000, 500})
    ->Args({50000, 10000})
    ->Args({10000, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The part of the same merge that runs off the main thread: the page's tasks made into records and
// compared with the stored ones.
void BM_SyncPagePrepare(benchmark::State& state)
{
    const int storeSize = int(state.range(0));
    const int pageSize = int(state.range(1));
    const TaskMap tasks = makeTasks(storeSize);
    SyncPage page;
    for (int i = 0; i < pageSize; ++i)
        page.tasks.append(makeTask(i, 1));
    for (auto _ : state) {
        PreparedPage prepared = PreparedPage::prepare(page, tasks, ownerId);
        benchmark::DoNotOptimize(prepared);
    }
}
BENCHMARK(BM_SyncPagePrepare)->Args({50000, 10000})->Unit(benchmark::kMillisecond);

// The same part with the page merged ahead into the store's state, its list index brought up to
// date, as the app does it (arguments: store size, page size).
void BM_SyncPagePrepareAhead(benchmark::State& state)
{
    const int storeSize = int(state.range(0));
    const int pageSize = int(state.range(1));
    Bench bench;
    Store store;
    signInWithTasks(store, storeSize);
    for (const ListFilter& list : ListFilter::fixedLists())
        StoreLists::listCounts(store, list);
    SyncPage page;
    for (int i = 0; i < pageSize; ++i)
        page.tasks.append(makeTask(i * 3 % storeSize, 1));
    for (auto _ : state) {
        PreparedPage prepared = PreparedPage::prepare(page, store.pageBasis());
        benchmark::DoNotOptimize(prepared);
    }
}
BENCHMARK(BM_SyncPagePrepareAhead)->Args({50000, 500})->Args({50000, 10000})->Unit(benchmark::kMillisecond);

// The task collection itself at 50,000 tasks, as the plain hash it was ("Before") and as the
// shared trie it is: a write while another holder keeps a copy (the list index, a snapshot write,
// a page merged ahead), a lookup of every id in random order, and a walk over every task.
using PlainRecords = QHash<QString, TaskMap::Record>;

PlainRecords plainRecords(const TaskMap& tasks)
{
    PlainRecords plain;
    plain.reserve(tasks.size());
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
        plain.insert(it.key(), it.record());
    return plain;
}

template <typename Map> void writeWhileShared(benchmark::State& state, Map map)
{
    const TaskMap::Record edited = TaskMap::makeRecord(makeTask(7, 1));
    for (auto _ : state) {
        state.PauseTiming();
        Map held = map;
        state.ResumeTiming();
        map.insert(edited->task.id, edited);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        // Let go of outside the timing, as a worker would.
        held = Map();
        state.ResumeTiming();
    }
}
void BM_TaskMapWriteWhileShared_Before(benchmark::State& state)
{
    writeWhileShared(state, plainRecords(makeTasks(int(state.range(0)))));
}
void BM_TaskMapWriteWhileShared_After(benchmark::State& state)
{
    writeWhileShared(state, makeTasks(int(state.range(0))));
}
BENCHMARK(BM_TaskMapWriteWhileShared_Before)->Arg(50000)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_TaskMapWriteWhileShared_After)->Arg(50000)->Unit(benchmark::kMicrosecond)->Iterations(50);

std::vector<QString> shuffledIds(int count)
{
    std::vector<QString> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(taskId(i));
    std::shuffle(ids.begin(), ids.end(), *QRandomGenerator::global());
    return ids;
}

void BM_TaskMapLookup_Before(benchmark::State& state)
{
    const PlainRecords map = plainRecords(makeTasks(int(state.range(0))));
    const std::vector<QString> ids = shuffledIds(int(state.range(0)));
    for (auto _ : state) {
        qsizetype found = 0;
        for (const QString& id : ids)
            found += map.value(id) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
void BM_TaskMapLookup_After(benchmark::State& state)
{
    const TaskMap map = makeTasks(int(state.range(0)));
    const std::vector<QString> ids = shuffledIds(int(state.range(0)));
    for (auto _ : state) {
        qsizetype found = 0;
        for (const QString& id : ids)
            found += map.task(id) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_TaskMapLookup_Before)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskMapLookup_After)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_TaskMapIterate_Before(benchmark::State& state)
{
    const PlainRecords map = plainRecords(makeTasks(int(state.range(0))));
    for (auto _ : state) {
        qsizetype important = 0;
        for (const TaskMap::Record& record : map)
            important += record->task.important ? 1 : 0;
        benchmark::DoNotOptimize(important);
    }
}
void BM_TaskMapIterate_After(benchmark::State& state)
{
    const TaskMap map = makeTasks(int(state.range(0)));
    for (auto _ : state) {
        qsizetype important = 0;
        for (const TaskItem& task : map)
            important += task.important ? 1 : 0;
        benchmark::DoNotOptimize(important);
    }
}
BENCHMARK(BM_TaskMapIterate_Before)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskMapIterate_After)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
