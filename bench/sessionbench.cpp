// What a person with a large account waits for while the window shows a list: switching lists,
// the minute tick and merging a sync page, each with what the list, its header line and the
// sidebar read again afterwards. Written against the store's public interface only, so that the
// same file measures older builds of the store too.

#include "api/appgroup.h"
#include "app/listsummary.h"
#include "benchtasks.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "model/me.h"
#include "model/syncpage.h"
#include "notifications/notificationbellstate.h"
#include "store/duerule.h"
#include "store/store.h"
#include "store/storelists.h"
#include "store/tasklistmodel.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDateTime sessionNow = QDateTime::fromString(u"2025-03-12T13:30:10Z"_s, Qt::ISODate);
const QString ownerId = u"u-1"_s;

// A busy owner's task: reminders and deadlines spread around now, flags, areas, some repeating,
// done, delegated or from mail. `revision` changes the title only.
TaskItem sessionTask(int i, int revision)
{
    TaskItem task;
    task.id = u"3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90"_s.arg(i, 6, 16, QLatin1Char('0'));
    task.ownerId = ownerId;
    task.title = u"Follow up about order %1 (revision %2)"_s.arg(i).arg(revision);
    task.createdAt = formatISOFractional(sessionNow.addSecs(-60 * (i % 40000)));
    task.updatedAt = formatISOFractional(sessionNow.addSecs(revision));
    task.status = i % 10 == 0 ? TaskStatus::Done : TaskStatus::Open;
    if (task.status == TaskStatus::Done)
        task.completedAt = formatISOFractional(sessionNow.addSecs(-97 * i));
    // Whole hours from now: no reminder falls in the minutes the tick benchmark steps through.
    if (i % 5 == 0)
        task.remindAt = formatISOFractional(sessionNow.addSecs(3600 * ((i % 400) - 200) - 10));
    if (i % 4 == 1)
        task.dueDate = sessionNow.addDays((i % 60) - 20).toString(u"yyyy-MM-dd"_s);
    task.important = i % 9 == 0;
    if (i % 3 != 2)
        task.area = i % 3 == 0 ? Area::Work : Area::Perso;
    if (i % 23 == 0)
        task.repeat = RepeatRule::rule(RepeatRule::Preset::Weekly);
    if (i % 29 == 0)
        task.readLater = true;
    if (i % 13 == 0)
        task.assigneeId = i % 2 ? u"u-2"_s : u"u-3"_s;
    task.source = u"web"_s;
    task.sortKey = u"a%1"_s.arg(i);
    return task;
}

// The window's view of a store of `count` tasks: the All list shown, with its header line. The
// clock is pinned, the time zone is the system's, as in the app.
struct Session
{
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
    TaskListModel model;
    QList<ListFilter> lists = ListFilter::fixedLists();

    explicit Session(int count)
    {
        AppGroup::setContainerOverride(dir.path());
        Environment::setNowOverride(sessionNow);
        store = std::make_unique<Store>(BenchTasks::quietOptions());
        Me me;
        me.id = ownerId;
        me.role = u"owner"_s;
        store->setMe(me);
        QHash<QString, TaskItem> tasks;
        tasks.reserve(count);
        for (int i = 0; i < count; ++i) {
            TaskItem task = sessionTask(i, 0);
            tasks.insert(task.id, task);
        }
        store->setTasks(tasks);
        model.setFilter(ListFilter::all());
        model.setStore(store.get());
    }
    ~Session()
    {
        Environment::setNowOverride(std::nullopt);
        AppGroup::setContainerOverride(std::nullopt);
    }

    // What the window reads again after a change: the shown list, its header line, and the count
    // of every list in the sidebar.
    qsizetype readAgain(const ListFilter& shown)
    {
        qsizetype total = model.rowCount() + ListSummary::counts(*store, shown).late;
        for (const ListFilter& list : std::as_const(lists))
            total += StoreLists::listCount(*store, list);
        return total;
    }
};

// A key press in the sidebar: the list model takes the next list and the header counts it.
void BM_SessionListSwitch(benchmark::State& state)
{
    Session session(int(state.range(0)));
    session.readAgain(ListFilter::all());
    qsizetype next = 0;
    for (auto _ : state) {
        const ListFilter& list = session.lists.at(next++ % session.lists.size());
        session.model.setFilter(list);
        benchmark::DoNotOptimize(session.model.rowCount() + ListSummary::counts(*session.store, list).total);
    }
}
BENCHMARK(BM_SessionListSwitch)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A minute passes and no reminder falls in it.
void BM_SessionMinuteTick(benchmark::State& state)
{
    Session session(int(state.range(0)));
    session.readAgain(ListFilter::all());
    QDateTime now = sessionNow;
    for (auto _ : state) {
        now = now.addSecs(60);
        Environment::setNowOverride(now);
        session.store->tick();
        benchmark::DoNotOptimize(session.readAgain(ListFilter::all()));
    }
}
BENCHMARK(BM_SessionMinuteTick)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(30);

// A sync page that renames `page` stored tasks is merged whole (arguments: store size, page size).
// The app makes the page's records ready off the main thread first where it can; this measures the
// whole merge on one thread.
void BM_SessionSyncPage(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int pageSize = int(state.range(1));
    Session session(size);
    session.readAgain(ListFilter::all());
    int revision = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++revision;
        SyncPage page;
        page.tasks.reserve(pageSize);
        for (int i = 0; i < pageSize; ++i)
            page.tasks.append(sessionTask((i * 7 + revision) % size, revision));
        page.cursor = revision;
        state.ResumeTiming();
        session.store->applyPage(page);
        benchmark::DoNotOptimize(session.readAgain(ListFilter::all()));
    }
}
BENCHMARK(BM_SessionSyncPage)
    ->Args({10000, 500})
    ->Args({50000, 500})
    ->Args({50000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// An idle poll: the page holds `page` tasks exactly as the store has them.
void BM_SessionUnchangedSyncPage(benchmark::State& state)
{
    const int size = int(state.range(0));
    Session session(size);
    session.readAgain(ListFilter::all());
    SyncPage page;
    for (int i = 0; i < int(state.range(1)); ++i)
        page.tasks.append(sessionTask(i, 0));
    page.cursor = 1;
    for (auto _ : state) {
        session.store->applyPage(page);
        benchmark::DoNotOptimize(session.readAgain(ListFilter::all()));
    }
}
BENCHMARK(BM_SessionUnchangedSyncPage)->Args({50000, 0})->Args({50000, 500})->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Merges a page renaming `count` tasks, as a sync does, outside the measured time.
void renameTasks(Session& session, benchmark::State& state, int count, int revision)
{
    state.PauseTiming();
    SyncPage page;
    const int size = int(session.store->tasks().size());
    for (int i = 0; i < count; ++i)
        page.tasks.append(sessionTask((i * 7 + revision) % size, revision));
    page.cursor = revision;
    session.store->applyPage(page);
    state.ResumeTiming();
}

} // namespace

// The notification bell counts again after every change of the tasks (a sync page, an edit, the
// minute tick): unread notifications plus the tasks due now. Here after a page that renames
// `page` tasks (arguments: store size, page size).
void BM_SessionBellRecount(benchmark::State& state)
{
    Session session(int(state.range(0)));
    NotificationBellState bell;
    bell.setStore(session.store.get());
    int revision = 0;
    for (auto _ : state) {
        renameTasks(session, state, int(state.range(1)), ++revision);
        bell.recount();
        benchmark::DoNotOptimize(bell.badge());
    }
}
BENCHMARK(BM_SessionBellRecount)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->Args({50000, 500})
    ->Unit(benchmark::kMillisecond);

// The same count made the way the bell made it before it followed the writes: every task read
// again.
void BM_SessionBellRecountBefore(benchmark::State& state)
{
    Session session(int(state.range(0)));
    int revision = 0;
    for (auto _ : state) {
        renameTasks(session, state, int(state.range(1)), ++revision);
        benchmark::DoNotOptimize(session.store->unreadCount() + dueCount(*session.store));
    }
}
BENCHMARK(BM_SessionBellRecountBefore)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({50000, 1})
    ->Args({50000, 500})
    ->Unit(benchmark::kMillisecond);

// A minute passes, crossing no reminder, and the bell counts again.
void BM_SessionBellTick(benchmark::State& state)
{
    Session session(int(state.range(0)));
    NotificationBellState bell;
    bell.setStore(session.store.get());
    QDateTime now = sessionNow;
    for (auto _ : state) {
        state.PauseTiming();
        now = now.addSecs(60);
        Environment::setNowOverride(now);
        session.store->tick();
        state.ResumeTiming();
        bell.recount();
        benchmark::DoNotOptimize(bell.badge());
    }
}
BENCHMARK(BM_SessionBellTick)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(30);

// What the bell used to do for the same count: make the ordered list of due tasks and take its
// size.
void BM_SessionDueList(benchmark::State& state)
{
    Session session(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(session.store->unreadCount() + session.store->dueItems().size());
}
BENCHMARK(BM_SessionDueList)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
