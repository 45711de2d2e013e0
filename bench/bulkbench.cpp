#include "api/appgroup.h"
#include "app/sidebarmodel.h"
#include "benchtasks.h"
#include "lists/core/bulkbar.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "store/store.h"
#include "store/tasklistmodel.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime benchNow = QDateTime::fromString(u"2025-03-12T13:30:00Z"_s, Qt::ISODate);

TaskMap makeTasks(int count)
{
    TaskMap tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = u"3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90"_s.arg(i, 6, 16, QLatin1Char('0'));
        task.ownerId = u"u-1"_s;
        task.title = u"Follow up about order %1"_s.arg(i);
        task.createdAt = formatISOFractional(benchNow.addSecs(-60 * (i % 40000)));
        task.updatedAt = task.createdAt;
        task.status = i % 10 == 0 ? TaskStatus::Done : TaskStatus::Open;
        if (i % 5 == 0)
            task.remindAt = formatISOFractional(benchNow.addSecs(3600 * ((i % 400) - 200)));
        if (i % 4 == 1)
            task.dueDate = benchNow.addDays((i % 60) - 20).toString(u"yyyy-MM-dd"_s);
        task.important = i % 9 == 0;
        if (i % 3 != 2)
            task.area = i % 3 == 0 ? Area::Work : Area::Perso;
        tasks.insert(task.id, task);
    }
    return tasks;
}

// A 50k store with the All list shown and the sidebar counting, as in the main window, and
// `picked` tasks spread over the list.
struct PickedInWindow
{
    Environment::Pin pin{benchNow, QTimeZone("Europe/Paris")};
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
    TaskListModel list;
    SidebarModel sidebar;
    QSet<QString> picked;

    PickedInWindow(int count, int pickedCount)
    {
        AppGroup::setContainerOverride(dir.path());
        store = std::make_unique<Store>(BenchTasks::quietOptions());
        store->setMe(BenchTasks::owner());
        store->setTasks(makeTasks(count));
        list.setFilter(ListFilter::all());
        list.setStore(store.get());
        sidebar.setStore(store.get());
        const QStringList ids = store->tasks().keys();
        const qsizetype step = std::max<qsizetype>(1, ids.size() / pickedCount);
        for (qsizetype i = 0; i < ids.size() && picked.size() < pickedCount; i += step)
            picked.insert(ids.at(i));
    }
    ~PickedInWindow() { AppGroup::setContainerOverride(std::nullopt); }

    // Keeps the queue from growing across iterations.
    void dropQueue()
    {
        store->blockSignals(true);
        store->setQueue({});
        store->blockSignals(false);
    }
};

// The bulk flag as one change: every picked task edited, then one refresh of the list and the
// sidebar.
void BM_BulkFlagOneChange(benchmark::State& state)
{
    PickedInWindow window(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        BulkBar::run(*window.store, window.picked, u"flag"_s);
        benchmark::DoNotOptimize(window.list.rowCount());
        state.PauseTiming();
        window.dropQueue();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulkFlagOneChange)->Args({50000, 20})->Args({50000, 1000})->Unit(benchmark::kMillisecond);

// The same action with each task's edit notifying on its own: the list and the sidebar refresh
// once per task.
void BM_BulkFlagPerTaskChange(benchmark::State& state)
{
    PickedInWindow window(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const bool flag = !BulkBar::allImportant(*window.store, window.picked);
        for (const QString& id : BulkBar::pickedIds(*window.store, window.picked))
            window.store->update(id, {{u"important"_s, flag}});
        benchmark::DoNotOptimize(window.list.rowCount());
        state.PauseTiming();
        window.dropQueue();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulkFlagPerTaskChange)->Args({50000, 20})->Unit(benchmark::kMillisecond)->Iterations(3);
// The 1,000 tasks of the one-change case the old way, once: it takes seconds.
BENCHMARK(BM_BulkFlagPerTaskChange)->Args({50000, 1000})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
