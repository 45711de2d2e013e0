#include "api/appgroup.h"
#include "benchtasks.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "model/taskorder.h"
#include "store/listmembership.h"
#include "store/store.h"
#include "store/storelists.h"
#include "store/tasklistmodel.h"
#include "store/taskmap.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QDateTime benchNow = QDateTime::fromString(QStringLiteral("2025-03-12T13:30:00Z"), Qt::ISODate);

// A busy owner's account: mostly ordinary tasks spread over tags, flags, reminders and
// deadlines around now, some repeating, read-later, mail and Slack tasks, a tenth completed, a
// few delegated to two assistants.
TaskMap makeTasks(int count)
{
    TaskMap tasks;
    tasks.reserve(count);
    Origin gmail;
    gmail.provider = Origin::Provider::Gmail;
    Origin slack;
    slack.provider = Origin::Provider::Slack;
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QStringLiteral("3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90").arg(i, 6, 16, QLatin1Char('0'));
        task.ownerId = QStringLiteral("u-1");
        task.title = QStringLiteral("Follow up about order %1").arg(i);
        task.createdAt = formatISOFractional(benchNow.addSecs(-60 * (i % 40000)));
        task.updatedAt = task.createdAt;
        task.status = i % 10 == 0 ? TaskStatus::Done : TaskStatus::Open;
        if (task.status == TaskStatus::Done)
            task.completedAt = formatISOFractional(benchNow.addSecs(-97 * i));
        if (i % 5 == 0)
            task.remindAt = formatISOFractional(benchNow.addSecs(3600 * ((i % 400) - 200)));
        if (i % 4 == 1)
            task.dueDate = benchNow.addDays((i % 60) - 20).toString(QStringLiteral("yyyy-MM-dd"));
        task.important = i % 9 == 0;
        if (i % 3 != 2)
            task.area = i % 3 == 0 ? Area::Work : Area::Perso;
        if (i % 23 == 0)
            task.repeat = RepeatRule::rule(RepeatRule::Preset::Weekly);
        if (i % 29 == 0)
            task.readLater = true;
        if (i % 31 == 0)
            task.origin = gmail;
        if (i % 37 == 0)
            task.origin = slack;
        if (i % 13 == 0)
            task.assigneeId = i % 2 ? QStringLiteral("u-2") : QStringLiteral("u-3");
        if (i % 211 == 0)
            task.status = TaskStatus::Canceled;
        tasks.insert(task.id, task);
    }
    return tasks;
}

QList<ListFilter> everyList()
{
    QList<ListFilter> lists = ListFilter::fixedLists();
    lists.append(ListFilter::delegated(QStringLiteral("u-2")));
    lists.append(ListFilter::delegated(QStringLiteral("u-3")));
    return lists;
}

// A store with the tasks, in a private container.
struct BenchStore
{
    QTemporaryDir dir;
    std::unique_ptr<Store> store;

    explicit BenchStore(int count)
    {
        AppGroup::setContainerOverride(dir.path());
        store = std::make_unique<Store>(BenchTasks::quietOptions());
        store->setMe(BenchTasks::owner());
        store->setTasks(makeTasks(count));
    }
    ~BenchStore() { AppGroup::setContainerOverride(std::nullopt); }
};

// Every sidebar list with its count, recomputed from an emptied cache, as after any change: each
// list is cut and counted through the store, as the task list and the sidebar ask for them.
void BM_AllListsRecomputed(benchmark::State& state)
{
    Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    BenchStore bench(int(state.range(0)));
    const QList<ListFilter> lists = everyList();
    for (auto _ : state) {
        bench.store->listCache().clear();
        qsizetype total = 0;
        for (const ListFilter& list : lists) {
            total += StoreLists::listTasks(*bench.store, list).size();
            total += StoreLists::listCount(*bench.store, list);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_AllListsRecomputed)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What the sidebar alone asks after a change: every count, no list cut.
void BM_AllListCountsRecomputed(benchmark::State& state)
{
    Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    BenchStore bench(int(state.range(0)));
    const QList<ListFilter> lists = everyList();
    for (auto _ : state) {
        bench.store->listCache().clear();
        qsizetype total = 0;
        for (const ListFilter& list : lists)
            total += StoreLists::listCount(*bench.store, list);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_AllListCountsRecomputed)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The index alone: one build, then every list cut from it and counted.
void BM_AllListsFromIndex(benchmark::State& state)
{
    Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    const TaskMap tasks = makeTasks(int(state.range(0)));
    const QList<ListFilter> lists = everyList();
    for (auto _ : state) {
        const ListMembership membership(tasks, BenchTasks::owner(), benchNow, QTimeZone("Europe/Paris"));
        qsizetype total = 0;
        for (const ListFilter& list : lists)
            total += membership.tasks(list).size() + membership.count(list);
        benchmark::DoNotOptimize(total);
    }
    state.counters["taskItemBytes"] = double(sizeof(TaskItem));
}
BENCHMARK(BM_AllListsFromIndex)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One list computed alone (the whole build plus one walk), for comparison.
void BM_OneListComputed(benchmark::State& state)
{
    Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    const TaskMap tasks = makeTasks(int(state.range(0)));
    for (auto _ : state) {
        const TaskList today
            = computeList(tasks, ListFilter::today(), BenchTasks::owner(), benchNow, QTimeZone("Europe/Paris"));
        benchmark::DoNotOptimize(today.size());
    }
}
BENCHMARK(BM_OneListComputed)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The smart order through the comparator, which reads the dates at every comparison.
void BM_SortWithComparator(benchmark::State& state)
{
    Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    const TaskMap tasks = makeTasks(int(state.range(0)));
    const QList<TaskItem> list(tasks.cbegin(), tasks.cend());
    for (auto _ : state) {
        QList<TaskItem> sorted = list;
        std::stable_sort(sorted.begin(), sorted.end(), taskOrder);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortWithComparator)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SortWithKeys(benchmark::State& state)
{
    Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    const TaskMap tasks = makeTasks(int(state.range(0)));
    const QList<TaskItem> list(tasks.cbegin(), tasks.cend());
    for (auto _ : state) {
        QList<TaskItem> sorted = list;
        sortInTaskOrder(sorted, benchNow, QTimeZone("Europe/Paris"));
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortWithKeys)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Switching the task list between All and Work through the list model, with the cache cold.
void BM_ListSwitchThroughModel(benchmark::State& state)
{
    Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    BenchStore bench(int(state.range(0)));
    TaskListModel model;
    model.setStore(bench.store.get());
    bool work = false;
    for (auto _ : state) {
        bench.store->listCache().clear();
        work = !work;
        model.setFilter(work ? ListFilter::work() : ListFilter::all());
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ListSwitchThroughModel)->Arg(50000)->Unit(benchmark::kMillisecond);

// The All list of a store of `count` tasks, shown through the list model at the bench's instant.
struct AllListShown
{
    Environment::Pin pin{benchNow, QTimeZone("Europe/Paris")};
    BenchStore bench;
    TaskListModel model;

    explicit AllListShown(int count)
        : bench(count)
    {
        model.setFilter(ListFilter::all());
        model.setStore(bench.store.get());
    }
    QString middleId() const { return model.data(model.index(model.rowCount() / 2), TaskListModel::IdRole).toString(); }
};

// One task flagged and unflagged in a 50k store: recompute and apply the row move.
void BM_ListChangeThroughModel(benchmark::State& state)
{
    AllListShown shown(int(state.range(0)));
    BenchStore& bench = shown.bench;
    TaskListModel& model = shown.model;
    const QString id = shown.middleId();
    bool flagged = true;
    for (auto _ : state) {
        TaskMap tasks = bench.store->tasks();
        TaskItem task = tasks.value(id);
        task.important = flagged;
        tasks.insert(id, task);
        flagged = !flagged;
        bench.store->setTasks(tasks);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ListChangeThroughModel)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same change seen by the list model alone: the store holds the edited collection already,
// the model recomputes its list and applies the one move and the one data change.
void BM_ListRefreshThroughModel(benchmark::State& state)
{
    AllListShown shown(int(state.range(0)));
    BenchStore& bench = shown.bench;
    TaskListModel& model = shown.model;
    const QString id = shown.middleId();
    TaskMap versions[2] = {bench.store->tasks(), bench.store->tasks()};
    TaskItem flipped = versions[0].value(id);
    flipped.important = !flipped.important;
    versions[1].insert(id, flipped);
    int version = 0;
    for (auto _ : state) {
        state.PauseTiming();
        version = 1 - version;
        bench.store->blockSignals(true);
        bench.store->setTasks(versions[version]);
        bench.store->blockSignals(false);
        state.ResumeTiming();
        model.refresh();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ListRefreshThroughModel)->Arg(50000)->Unit(benchmark::kMillisecond);

// One edit through the store while a list is shown: the write itself, the store's own upkeep
// and the list model's refresh. While any list holds the collection, the store's first write
// after it copies the collection (the lists keep the state they were cut from).
void BM_EditWhileListShown(benchmark::State& state)
{
    AllListShown shown(int(state.range(0)));
    BenchStore& bench = shown.bench;
    TaskListModel& model = shown.model;
    const QString id = shown.middleId();
    bool flagged = true;
    for (auto _ : state) {
        bench.store->update(id, {{QStringLiteral("important"), flagged}});
        flagged = !flagged;
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_EditWhileListShown)->Arg(50000)->Unit(benchmark::kMillisecond);

// A minute of the clock passes while the All list is shown and no reminder falls in it: the
// tick, then what the list, its header and the sidebar read again.
void BM_MinuteTickWhileListShown(benchmark::State& state)
{
    AllListShown shown(int(state.range(0)));
    const QList<ListFilter> lists = everyList();
    // No reminder of the bench's tasks lies in the half hour after its instant.
    QDateTime now = benchNow.addSecs(10);
    for (auto _ : state) {
        now = now.addSecs(60);
        shown.pin.setNow(now);
        shown.bench.store->tick();
        qsizetype total = 0;
        for (const ListFilter& list : lists)
            total += StoreLists::listCounts(*shown.bench.store, list).late;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_MinuteTickWhileListShown)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Switching the shown list, with the header's counts: what a key press on the sidebar costs once
// the store's index exists.
void BM_ListSwitchWithCounts(benchmark::State& state)
{
    AllListShown shown(int(state.range(0)));
    const QList<ListFilter> lists = ListFilter::fixedLists();
    qsizetype next = 0;
    for (auto _ : state) {
        const ListFilter& list = lists.at(next++ % lists.size());
        shown.model.setFilter(list);
        const auto counts = StoreLists::listCounts(*shown.bench.store, list);
        benchmark::DoNotOptimize(counts.late + shown.model.rowCount());
    }
}
BENCHMARK(BM_ListSwitchWithCounts)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
