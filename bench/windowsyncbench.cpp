// A page of the server's changes landing while the window shows a large account: the main
// thread's share of the merge, with everything the window's view-models do with it. Written
// against public interfaces that older builds have too, so that this file alone, built against an
// older build's libraries, gives the "before" figures of the same cases.

#include "api/appgroup.h"
#include "app/listsummary.h"
#include "app/sidebarmodel.h"
#include "benchtasks.h"
#include "lists/shownlistmodel.h"
#include "model/environment.h"
#include "model/syncpage.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "notifications/notificationbellstate.h"
#include "planning/calendarcontroller.h"
#include "store/preparedpage.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDateTime benchNow = QDateTime::fromString(u"2025-03-12T13:30:00Z"_s, Qt::ISODate);

// The window of a signed-in owner showing the All list: the list pane, its header line, the
// sidebar and the bell; with `calendar`, the calendar's day too. A view of `visibleRows` rows
// reads again the roles each row change names, as a list view does for the rows it shows.
struct Window
{
    static constexpr int visibleRows = 30;

    Environment::Pin pin{benchNow, QTimeZone("Europe/Paris")};
    QTemporaryDir dir;
    TaskMap stored;
    std::unique_ptr<Store> store;
    SplitRootState state;
    ShownListModel shown;
    SidebarModel sidebar;
    ListSummary summary;
    NotificationBellState bell;
    std::unique_ptr<CalendarController> calendar;
    // The calendar took its day's events and follows the store.
    bool following = false;
    qsizetype reads = 0;

    Window(int count, bool withCalendar)
    {
        QStandardPaths::setTestModeEnabled(true);
        AppGroup::setContainerOverride(dir.path());
        store = std::make_unique<Store>(BenchTasks::quietOptions());
        store->setMe(BenchTasks::owner());
        stored = BenchTasks::make(count, benchNow);
        store->setTasks(stored);
        state.setStore(store.get());
        state.setRefineRaw(QString());
        state.setFilter(ListFilter::all());
        shown.setWindowState(&state);
        sidebar.setStore(store.get());
        summary.setStore(store.get());
        summary.setFilter(ListFilter::all());
        bell.setStore(store.get());
        QObject::connect(&shown, &QAbstractItemModel::dataChanged, &shown,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                for (int row = from.row(); row <= std::min(to.row(), visibleRows - 1); ++row) {
                    for (int role : roles)
                        reads += shown.data(shown.index(row), role).isValid() ? 1 : 0;
                }
            });
        if (withCalendar) {
            calendar = std::make_unique<CalendarController>();
            calendar->setStore(store.get());
            calendar->setDay(benchNow.date());
            following = calendar->present(uR"({"events": [], "needsReconnect": []})"_s);
        }
    }
    ~Window()
    {
        state.setRefineRaw(QString());
        AppGroup::setContainerOverride(std::nullopt);
    }

    // A page of the server's that renames `size` tasks spread over the account and flips the flag
    // of every seventh, as the end-to-end sync does.
    SyncPage page(int size, int revision) const
    {
        SyncPage page;
        page.tasks.reserve(size);
        const int count = int(stored.size());
        for (int i = 0; i < size; ++i) {
            const int n = int((qint64(i) * count / size + revision) % count);
            TaskItem task = stored.value(u"3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90"_s.arg(n, 6, 16, QLatin1Char('0')));
            task.title = u"Follow up about order %1 (revision %2)"_s.arg(n).arg(revision);
            if (i % 7 == 0)
                task.important = (i + revision) % 2 == 0;
            page.tasks.append(task);
        }
        page.cursor = revision;
        return page;
    }
};

// The main thread's part: the page was made ready on a worker against the store as it is, and
// the state it replaces is freed on a worker afterwards (arguments: store size, page size,
// calendar shown). The time is the whole of it; what the view-models leave to the next turns of
// the event loop runs within it too, turn by turn until the list's rows are shown. `mergeMs` is
// the merge's own stretch, `afterMs` the turns after it, `longestMs` the longest single stretch
// per page, the merge or one of those turns (a build that does everything within the merge has
// almost nothing after it), `longestAfterMs` the longest of the turns after the merge, `turns`
// how many turns followed the merge.
void BM_WindowSyncPage(benchmark::State& state)
{
    Window window(int(state.range(0)), state.range(2) != 0);
    if (state.range(2) != 0 && !window.following)
        return state.SkipWithError("the calendar did not take its events");
    const int pageSize = int(state.range(1));
    int revision = 0;
    double merge = 0;
    double after = 0;
    double longest = 0;
    double longestAfter = 0;
    qsizetype turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto prepared = std::make_unique<PreparedPage>(
            PreparedPage::prepare(window.page(pageSize, ++revision), window.store->pageBasis()));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        window.store->applyPage(*prepared);
        const double merged = double(clock.nsecsElapsed()) / 1e6;
        // Each turn is a stretch of its own: the window answers and draws between them.
        double longestTurn = 0;
        do {
            const qint64 turn = clock.nsecsElapsed();
            QCoreApplication::processEvents();
            longestTurn = std::max(longestTurn, double(clock.nsecsElapsed() - turn) / 1e6);
            ++turns;
        } while (window.shown.rowsPending());
        const double rest = double(clock.nsecsElapsed()) / 1e6 - merged;
        benchmark::DoNotOptimize(window.shown.rowCount() + window.sidebar.rowCount() + window.bell.count());
        state.PauseTiming();
        merge += merged;
        after += rest;
        longest += std::max(merged, longestTurn);
        longestAfter += longestTurn;
        prepared.reset();
        state.ResumeTiming();
    }
    state.counters["rolesRead"] = benchmark::Counter(double(window.reads), benchmark::Counter::kAvgIterations);
    state.counters["mergeMs"] = benchmark::Counter(merge, benchmark::Counter::kAvgIterations);
    state.counters["afterMs"] = benchmark::Counter(after, benchmark::Counter::kAvgIterations);
    state.counters["longestMs"] = benchmark::Counter(longest, benchmark::Counter::kAvgIterations);
    state.counters["longestAfterMs"] = benchmark::Counter(longestAfter, benchmark::Counter::kAvgIterations);
    state.counters["turns"] = benchmark::Counter(double(turns), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowSyncPage)
    ->Args({50000, 500, 0})
    ->Args({50000, 10000, 0})
    ->Args({50000, 500, 1})
    ->Args({50000, 10000, 1})
    ->Args({10000, 500, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
