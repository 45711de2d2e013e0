#include "api/appgroup.h"
#include "benchtasks.h"
#include "lists/shownlistmodel.h"
#include "model/environment.h"
#include "model/jsoncodec.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/listmembership.h"
#include "store/snapshot.h"
#include "store/store.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

// What a signed-in account costs in memory per task, step by step as the app starts: the stored
// file decoded into records, the list index built beside them, then the store holding them and
// the All list shown. Heap figures come from the allocator (bytes handed out, so chunk padding is
// not counted but every allocation's size is); resident figures from the kernel, which also
// count what the allocator keeps after a peak.

namespace {

const QDateTime benchNow = QDateTime::fromString(QStringLiteral("2025-03-12T13:30:00Z"), Qt::ISODate);
const std::string ownerId = "8c1e4f0a-27b3-4d59-a6e2-5b9d0c7f1e34";
const std::string assistantId = "1d7e9a3b-5c2f-4e81-b0a6-9f3c2d4e5a17";

std::string iso(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
        .toStdString();
}

std::string day(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// The account the end-to-end benchmark seeds, task for task, as the file holds it.
Json task(int i, qint64 now)
{
    static const char* const titles[]
        = {"Call the supplier about the delivery window", "Prepare the quarterly review slides",
            "Renew the parking permit", "Book the dentist", "Reply to Sam about the invoice",
            "Read the planning article", "Water the plants", "Check the train times for Friday"};
    static const char* const buckets[] = {"inbox", "today", "upcoming", "someday"};
    char id[64];
    std::snprintf(id, sizeof id, "3f2b%08x-8d2a-4c6f-9b7e-2a1d4e6f8a90", unsigned(i));
    char sortKey[16];
    std::snprintf(sortKey, sizeof sortKey, "a%07d", i);
    Json task = {{"id", id}, {"ownerId", ownerId}, {"title", std::string(titles[i % 8]) + " #" + std::to_string(i)},
        {"notes", i % 3 == 0 ? "Ask for the updated invoice; the last one had the wrong VAT number." : ""},
        {"status", i % 10 == 0 ? "done" : "open"}, {"bucket", buckets[i % 4]}, {"important", i % 9 == 0},
        {"source", i % 2 ? "manual" : "web"}, {"sortKey", sortKey}, {"createdAt", iso(now - 60 * (i % 40000) - 86400)},
        {"updatedAt", iso(now - 30 * (i % 40000))}};
    if (i % 5 == 0)
        task["remindAt"] = iso(now + 3600 * ((i % 400) - 200));
    if (i % 4 == 1)
        task["dueDate"] = day(now + 86400 * ((i % 60) - 20));
    if (i % 3 != 2)
        task["area"] = i % 3 == 0 ? "work" : "perso";
    if (i % 23 == 0)
        task["repeat"] = {{"freq", "weekly"}, {"interval", 1}, {"weekdays", {2, 4}}};
    if (i % 29 == 0) {
        task["readLater"] = true;
        task["link"]
            = {{"url", "https://blog.example.com/posts/" + std::to_string(i)}, {"title", "Planning for small teams"},
                {"siteName", "Example Blog"}, {"summary", "A practical look at weekly planning."}, {"kind", "web"}};
    }
    if (i % 31 == 0) {
        task["origin"] = {{"provider", "gmail"}, {"account", "olivia@example.com"},
            {"externalId", "18f2a" + std::to_string(i)},
            {"url", "https://mail.example.com/#inbox/18f2a" + std::to_string(i)}, {"from", "Sam Lee <sam@example.com>"},
            {"subject", "Re: order " + std::to_string(i)}, {"date", iso(now - 7200)}};
        task["aiSummary"] = "Sam asks to confirm the delivery window before Friday.";
    }
    if (i % 13 == 0) {
        task["assigneeId"] = assistantId;
        task["delegationStatus"] = "todo";
    }
    if (i % 10 == 0)
        task["completedAt"] = iso(now - 97 * i);
    return task;
}

QByteArray snapshotText(int count)
{
    const qint64 now = benchNow.toSecsSinceEpoch();
    Json tasks = Json::object();
    for (int i = 0; i < count; ++i) {
        Json one = task(i, now);
        const std::string id = one["id"];
        tasks[id] = std::move(one);
    }
    const Json me = {{"id", ownerId}, {"email", "olivia@example.com"}, {"name", "Olivia"}, {"role", "owner"},
        {"timezone", "Europe/Paris"}};
    const Json members = {{ownerId, me},
        {assistantId,
            {{"id", assistantId}, {"email", "adam@example.com"}, {"name", "Adam"}, {"role", "assistant"},
                {"ownerId", ownerId}, {"timezone", "Europe/Paris"}}}};
    const Json document = {{"me", me}, {"tasks", std::move(tasks)}, {"comments", Json::object()}, {"members", members},
        {"notifications", Json::object()}, {"cursor", count}, {"queue", Json::array()}};
    const std::string text = document.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool writeSnapshot(const QString& folder, int count)
{
    QFile file(SnapshotFile::path(folder));
    return file.open(QIODevice::WriteOnly) && file.write(snapshotText(count)) >= 0;
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? size_t(fields[1].toULongLong()) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

struct Step
{
    size_t heap = heapInUse();
    size_t resident = residentBytes();
};

// A snapshot of `count` tasks written to a folder of its own, read on a pinned clock.
struct WrittenAccount
{
    explicit WrittenAccount(int count)
        : written(writeSnapshot(folder.path(), count))
    { }

    const Environment::Pin pin{benchNow, QTimeZone("Europe/Paris")};
    QTemporaryDir folder;
    bool written;
};

void report(benchmark::State& state, const char* name, const Step& from, const Step& to, int count)
{
    state.counters[std::string(name) + "_heap_B"] = (double(to.heap) - double(from.heap)) / count;
    state.counters[std::string(name) + "_rss_B"] = (double(to.resident) - double(from.resident)) / count;
}

// Per task: the decoded records (with the map that holds them), the list index, the store's own
// hold on them, the shown All list with its keys, and what a trim of the allocator then gives back.
void BM_AccountMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    const WrittenAccount account(count);
    if (!account.written) {
        state.SkipWithError("the snapshot could not be written");
        return;
    }
    const QTemporaryDir& folder = account.folder;
    QStandardPaths::setTestModeEnabled(true);
    AppGroup::setContainerOverride(folder.path());
    malloc_trim(0);
    for (auto _ : state) {
        const Step start;
        std::optional<StoreSnapshot> snapshot = SnapshotFile::load(folder.path());
        if (!snapshot) {
            state.SkipWithError("the snapshot did not load");
            break;
        }
        const Step records;
        auto index = std::make_shared<const ListMembership>(
            snapshot->tasks, snapshot->me, Environment::now(), Environment::timeZone());
        const Step indexed;
        auto store = std::make_unique<Store>(BenchTasks::quietOptions());
        store->setMe(snapshot->me);
        store->setTasks(snapshot->tasks);
        store->listCache().setIndex(index);
        snapshot.reset();
        index.reset();
        const Step stored;
        SplitRootState window;
        window.setStore(store.get());
        window.setFilter(ListFilter::all());
        ShownListModel shown;
        shown.setWindowState(&window);
        benchmark::DoNotOptimize(shown.rowCount());
        const Step shownAll;
        // What the app hands back once its start has settled (see main.cpp).
        malloc_trim(0);
        const Step trimmed;
        report(state, "1records", start, records, count);
        report(state, "2index", records, indexed, count);
        report(state, "3store", indexed, stored, count);
        report(state, "4shown", stored, shownAll, count);
        report(state, "total", start, shownAll, count);
        report(state, "5trimmed", shownAll, trimmed, count);
        state.counters["tasks"] = count;
        state.counters["record_B"] = double(sizeof(TaskItem));
    }
    AppGroup::setContainerOverride(std::nullopt);
}
BENCHMARK(BM_AccountMemory)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Where the decoded records' text goes, per task: the heap each group of fields holds on its own,
// found by emptying that group in every task and counting what the allocator takes back. A text
// that several tasks share (or that something else keeps) is freed only with its last holder, so
// a shared text costs its tasks close to nothing. What no group frees is the record itself
// (`record_B`), here in a plain array.
void BM_TaskFieldHeap(benchmark::State& state)
{
    const int count = int(state.range(0));
    const WrittenAccount account(count);
    if (!account.written) {
        state.SkipWithError("the snapshot could not be written");
        return;
    }
    const QTemporaryDir& folder = account.folder;
    using Clear = std::function<void(TaskItem&)>;
    const std::pair<const char*, Clear> groups[] = {
        {"id", [](TaskItem& task) { task.id = QString(); }},
        {"ownerId", [](TaskItem& task) { task.ownerId = QString(); }},
        {"title", [](TaskItem& task) { task.title = QString(); }},
        {"notes", [](TaskItem& task) { task.notes = QString(); }},
        {"source", [](TaskItem& task) { task.source = QString(); }},
        {"sortKey", [](TaskItem& task) { task.sortKey = QString(); }},
        {"timestamps",
            [](TaskItem& task) {
                task.createdAt = QString();
                task.updatedAt = QString();
                task.completedAt = std::nullopt;
                task.deletedAt = std::nullopt;
            }},
        {"dates",
            [](TaskItem& task) {
                task.day = std::nullopt;
                task.scheduledAt = std::nullopt;
                task.dueDate = std::nullopt;
                task.remindAt = std::nullopt;
            }},
        {"assignee", [](TaskItem& task) { task.assigneeId = std::nullopt; }},
        {"aiSummary", [](TaskItem& task) { task.aiSummary = std::nullopt; }},
        {"parts",
            [](TaskItem& task) {
                task.repeat.reset();
                task.origin.reset();
                task.reading.reset();
                task.link.reset();
            }},
    };
    malloc_trim(0);
    for (auto _ : state) {
        const Step start;
        std::vector<TaskItem> tasks;
        {
            std::optional<StoreSnapshot> snapshot = SnapshotFile::load(folder.path());
            if (!snapshot) {
                state.SkipWithError("the snapshot did not load");
                break;
            }
            tasks.reserve(size_t(count));
            for (const TaskItem& task : snapshot->tasks)
                tasks.push_back(task);
        }
        const Step loaded;
        report(state, "0loaded", start, loaded, count);
        Step before = loaded;
        for (const auto& [name, clear] : groups) {
            for (TaskItem& task : tasks)
                clear(task);
            const Step after;
            state.counters[std::string("field_") + name + "_B"] = (double(before.heap) - double(after.heap)) / count;
            before = after;
        }
        state.counters["record_B"] = double(sizeof(TaskItem));
        state.counters["tasks"] = count;
    }
}
BENCHMARK(BM_TaskFieldHeap)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
