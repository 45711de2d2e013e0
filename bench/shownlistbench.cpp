#include "api/appgroup.h"
#include "benchtasks.h"
#include "lists/shownlistmodel.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/store.h"
#include "store/storelists.h"
#include "store/taskkeys.h"
#include "store/tasklistmodel.h"

#include <QCollator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <limits>
#include <malloc.h>

// The task list pane at scale: what one user action costs from the store to the shown rows. Each
// "Before" case is the same action the way the pane did it before (the plain list model, a scan
// of every task per keystroke, a collator or date parse inside the comparator), so one run gives
// both figures side by side.

namespace {

const QDateTime benchNow = QDateTime::fromString(QStringLiteral("2025-03-12T13:30:00Z"), Qt::ISODate);

struct Pane
{
    Environment::Pin pin{benchNow, QTimeZone("Europe/Paris")};
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
    SplitRootState state;
    ShownListModel shown;
    TaskListModel plain;

    explicit Pane(int count, bool withShown = true, bool withPlain = false)
    {
        QStandardPaths::setTestModeEnabled(true);
        AppGroup::setContainerOverride(dir.path());
        store = std::make_unique<Store>(BenchTasks::quietOptions());
        store->setMe(BenchTasks::owner());
        store->setTasks(BenchTasks::make(count, benchNow));
        state.setStore(store.get());
        state.setRefineRaw(QString());
        state.setFilter(ListFilter::all());
        if (withShown)
            shown.setWindowState(&state);
        if (withPlain) {
            plain.setFilter(ListFilter::all());
            plain.setStore(store.get());
        }
    }
    ~Pane()
    {
        state.setRefineRaw(QString());
        AppGroup::setContainerOverride(std::nullopt);
    }
    QString middleId() const
    {
        return StoreLists::listTasks(*store, ListFilter::all()).at(store->tasks().size() / 2).id;
    }
};

void sizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
}

// One flag change through the store while the All list is shown.
void editWhileShown(benchmark::State& state, bool shownModel)
{
    Pane pane(int(state.range(0)), shownModel, !shownModel);
    const QString id = pane.middleId();
    bool flagged = true;
    for (auto _ : state) {
        pane.store->update(id, {{QStringLiteral("important"), flagged}});
        flagged = !flagged;
        benchmark::DoNotOptimize(pane.shown.rowCount() + pane.plain.rowCount());
    }
}
void BM_PaneEdit_Before(benchmark::State& state)
{
    editWhileShown(state, false);
}
void BM_PaneEdit_After(benchmark::State& state)
{
    editWhileShown(state, true);
}
BENCHMARK(BM_PaneEdit_Before)->Apply(sizes);
BENCHMARK(BM_PaneEdit_After)->Apply(sizes);

// Typing "order 12" one key at a time: the cost of one keystroke.
const QString typed = QStringLiteral("order 12");

void BM_PaneSearchKeystroke_Before(benchmark::State& state)
{
    Pane pane(int(state.range(0)), false);
    const TaskList all = StoreLists::listTasks(*pane.store, ListFilter::all());
    qsizetype length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        const QString text = typed.left(length);
        std::vector<const TaskItem*> found;
        for (const TaskItem& task : all) {
            if (task.title.view().contains(text, Qt::CaseInsensitive)
                || task.notes.text().contains(text, Qt::CaseInsensitive))
                found.push_back(&task);
        }
        benchmark::DoNotOptimize(found.data());
    }
}
void BM_PaneSearchKeystroke_After(benchmark::State& state)
{
    Pane pane(int(state.range(0)));
    qsizetype length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        pane.state.setSearch(typed.left(length));
        benchmark::DoNotOptimize(pane.shown.rowCount());
    }
}
BENCHMARK(BM_PaneSearchKeystroke_Before)->Apply(sizes);
BENCHMARK(BM_PaneSearchKeystroke_After)->Apply(sizes);

// The first keystroke of a pane: the one that finds the tasks' folded texts still to be made.
void BM_PaneSearchFirstKeystroke(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<Pane>(int(state.range(0)));
        state.ResumeTiming();
        pane->state.setSearch(typed.left(1));
        benchmark::DoNotOptimize(pane->shown.rowCount());
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaneSearchFirstKeystroke)->Apply(sizes)->Iterations(5);

// A "Show only" filter toggled on and off.
void BM_PaneRefineToggle_After(benchmark::State& state)
{
    Pane pane(int(state.range(0)));
    bool on = false;
    for (auto _ : state) {
        on = !on;
        pane.state.setRefineRaw(on ? QStringLiteral(R"({"show":["flagged"],"sort":"smart"})") : QString());
        benchmark::DoNotOptimize(pane.shown.rowCount());
    }
}
BENCHMARK(BM_PaneRefineToggle_After)->Apply(sizes);

// Sorting the list by title or date, then back to the list's own order (two changes per loop).
void BM_PaneSortTitle_Before(benchmark::State& state)
{
    Pane pane(int(state.range(0)), false);
    const TaskList all = StoreLists::listTasks(*pane.store, ListFilter::all());
    QCollator collator;
    collator.setNumericMode(true);
    for (auto _ : state) {
        std::vector<const TaskItem*> rows(all.rows().begin(), all.rows().end());
        std::stable_sort(rows.begin(), rows.end(),
            [&collator](const TaskItem* a, const TaskItem* b) { return collator.compare(a->title, b->title) < 0; });
        benchmark::DoNotOptimize(rows.data());
    }
}
// The date key read at each comparison, as the pane once did.
qint64 parsedDateKey(const TaskItem& task)
{
    if (const auto reminder = parseISODate(task.remindAt))
        return reminder->toMSecsSinceEpoch();
    if (const auto deadline = parseDay(task.dueDate))
        return deadline->toMSecsSinceEpoch();
    return std::numeric_limits<qint64>::max();
}

void BM_PaneSortDate_Before(benchmark::State& state)
{
    Pane pane(int(state.range(0)), false);
    const TaskList all = StoreLists::listTasks(*pane.store, ListFilter::all());
    for (auto _ : state) {
        std::vector<const TaskItem*> rows(all.rows().begin(), all.rows().end());
        std::stable_sort(rows.begin(), rows.end(),
            [](const TaskItem* a, const TaskItem* b) { return parsedDateKey(*a) < parsedDateKey(*b); });
        benchmark::DoNotOptimize(rows.data());
    }
}
void paneSort(benchmark::State& state, const char* raw)
{
    Pane pane(int(state.range(0)));
    bool sorted = false;
    for (auto _ : state) {
        sorted = !sorted;
        pane.state.setRefineRaw(sorted ? QString::fromLatin1(raw) : QString());
        benchmark::DoNotOptimize(pane.shown.rowCount());
    }
}
void BM_PaneSortTitle_After(benchmark::State& state)
{
    paneSort(state, R"({"show":[],"sort":"title"})");
}
void BM_PaneSortDate_After(benchmark::State& state)
{
    paneSort(state, R"({"show":[],"sort":"date"})");
}
// "Recently added" as the pane did it before: the creation texts compared in the comparator.
void BM_PaneSortNewest_Before(benchmark::State& state)
{
    Pane pane(int(state.range(0)), false);
    const TaskList all = StoreLists::listTasks(*pane.store, ListFilter::all());
    for (auto _ : state) {
        std::vector<const TaskItem*> rows(all.rows().begin(), all.rows().end());
        std::stable_sort(
            rows.begin(), rows.end(), [](const TaskItem* a, const TaskItem* b) { return a->createdAt > b->createdAt; });
        benchmark::DoNotOptimize(rows.data());
    }
}
void BM_PaneSortNewest_After(benchmark::State& state)
{
    paneSort(state, R"({"show":[],"sort":"newest"})");
}
BENCHMARK(BM_PaneSortTitle_Before)->Apply(sizes);
BENCHMARK(BM_PaneSortTitle_After)->Apply(sizes);
BENCHMARK(BM_PaneSortDate_Before)->Apply(sizes);
BENCHMARK(BM_PaneSortDate_After)->Apply(sizes);
BENCHMARK(BM_PaneSortNewest_Before)->Apply(sizes);
BENCHMARK(BM_PaneSortNewest_After)->Apply(sizes);

// Choosing another list in the sidebar, through each model.
void listSwitch(benchmark::State& state, bool shownModel)
{
    Pane pane(int(state.range(0)), shownModel, !shownModel);
    const QList<ListFilter> lists = ListFilter::fixedLists();
    qsizetype next = 0;
    for (auto _ : state) {
        const ListFilter& list = lists.at(next++ % lists.size());
        if (shownModel)
            pane.state.setFilter(list);
        else
            pane.plain.setFilter(list);
        benchmark::DoNotOptimize(pane.shown.rowCount() + pane.plain.rowCount());
    }
}
void BM_PaneListSwitch_Before(benchmark::State& state)
{
    listSwitch(state, false);
}
void BM_PaneListSwitch_After(benchmark::State& state)
{
    listSwitch(state, true);
}
BENCHMARK(BM_PaneListSwitch_Before)->Apply(sizes);
BENCHMARK(BM_PaneListSwitch_After)->Apply(sizes);

// What the pane's keys add in memory per task: the keys of every task of the list as the model
// holds them, then with the title ranks a title sort adds.
void BM_PaneKeysMemory(benchmark::State& state)
{
    Pane pane(int(state.range(0)), false);
    const TaskList all = StoreLists::listTasks(*pane.store, ListFilter::all());
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        TaskKeys keys;
        TaskKeys::Tasks keyed = keys.keyed(all.rows(), &pane.store->tasks());
        const size_t plain = mallinfo2().uordblks;
        keys.sortByTitle(keyed);
        const size_t ranked = mallinfo2().uordblks;
        state.counters["bytesPerTask"] = double(plain - before) / double(all.size());
        state.counters["withTitleRanks"] = double(ranked - before) / double(all.size());
    }
}
BENCHMARK(BM_PaneKeysMemory)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
