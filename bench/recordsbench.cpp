/*
 * Times how a page of synced tasks moves between JSON text, a JSON tree and typed records, and
 * what comparing and hashing those records costs. A synthetic page is built from plain index
 * arithmetic, then turned into text or a tree where a benchmark needs that as input. All of this
 * happens before the timing loop, so only the loop body counts. The library may call a benchmark
 * function several times while it settles on an iteration count; the page comes out the same each
 * time, which keeps the figures comparable.
 */
#include "model/syncpage.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

// Turns a count of minutes into a UTC timestamp. Days stay within 1 to 28, so the date is valid in
// either month, and the month switches between May and June every 40320 minutes (28 days). For
// example, 50000 gives month 6, day 7, 17:20, so 2024-06-07T17:20:00.000Z. After 80640 minutes the
// dates start over.
QString stamp(int minutes)
{
    // Spread over about two months in the forms the server and the app write.
    const int day = 1 + (minutes / 1440) % 28;
    const int hour = (minutes / 60) % 24;
    const int minute = minutes % 60;
    return QStringLiteral("2024-%1-%2T%3:%4:00.000Z")
        .arg(5 + (minutes / 40320) % 2, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

// A page shaped like a busy account's first sync: mostly plain tasks, some with reminders,
// deadlines and repeat rules, some from mail or Slack, a few saved links.
SyncPage makePage(int taskCount)
{
    // Each optional part hangs on a divisor of the index, so parts overlap where divisors meet:
    // task 0 carries all of them, while task 60 has a reminder, a deadline, a repeat rule, a mail
    // origin and a link, but no assignee or area.
    SyncPage page;
    page.tasks.reserve(taskCount);
    for (int i = 0; i < taskCount; ++i) {
        TaskItem task;
        // Hexadecimal padded to four digits: index 255 gives 3f2b00ff. The index is the only part
        // that varies, which keeps the ids distinct.
        task.id = QStringLiteral("3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90").arg(i, 4, 16, QLatin1Char('0'));
        task.ownerId = QStringLiteral("8c1e4f0a-27b3-4d59-a6e2-5b9d0c7f1e34");
        task.title = QStringLiteral("Follow up with the supplier about order %1 and confirm the delivery date").arg(i);
        task.notes = i % 3 == 0 ? QStringLiteral("Ask for the updated invoice; the last one had the wrong VAT number. "
                                                 "Copy accounting.")
                                : QString();
        task.status = i % 7 == 0 ? TaskStatus::Done : TaskStatus::Open;
        task.bucket = Bucket(i % 4);
        if (i % 5 == 0)
            task.remindAt = stamp(i * 37);
        // The first ten characters are the date alone, such as 2024-05-01; a deadline carries no
        // time.
        if (i % 4 == 0)
            task.dueDate = stamp(i * 53).left(10);
        if (i % 10 == 0) {
            RepeatRule rule;
            rule.freq = RepeatRule::Freq::Weekly;
            rule.interval = 1 + i % 3;
            rule.weekdays = QList<qint64>{2, 4};
            task.repeat = rule;
        }
        if (i % 6 == 0) {
            Origin origin;
            // Only multiples of 6 get here, so the providers alternate: 6 is Slack, 12 is Gmail.
            origin.provider = i % 12 == 0 ? Origin::Provider::Gmail : Origin::Provider::Slack;
            origin.account = QStringLiteral("olivia@example.com");
            origin.externalId = QStringLiteral("18f2a7c9e0b%1").arg(i);
            origin.threadId = QStringLiteral("18f2a7c9e0a%1").arg(i);
            origin.url = QStringLiteral("https://mail.example.com/#inbox/18f2a7c9e0b%1").arg(i);
            origin.from = QStringLiteral("Sam Lee <sam@supplier.example>");
            origin.subject = QStringLiteral("Re: order %1").arg(i);
            origin.date = stamp(i * 11);
            task.origin = origin;
            task.aiSummary = QStringLiteral("Sam asks to confirm the delivery window before Friday.");
        }
        if (i % 15 == 0) {
            task.readLater = true;
            task.reading = Reading{12, QStringLiteral("How small teams plan."), std::nullopt};
            LinkPreview link;
            link.url = QStringLiteral("https://blog.example.com/posts/%1").arg(i);
            link.title = QStringLiteral("Planning for small teams");
            link.siteName = QStringLiteral("Example Blog");
            link.summary = QStringLiteral("A practical look at weekly planning.");
            link.imageUrl = QStringLiteral("https://blog.example.com/img/%1.jpg").arg(i);
            link.kind = QStringLiteral("web");
            task.link = link;
        }
        if (i % 8 == 0) {
            task.assigneeId = QStringLiteral("1d7e9a3b-5c2f-4e81-b0a6-9f3c2d4e5a17");
            task.delegationStatus = DelegationStatus(i % 4);
        }
        if (i % 9 == 0)
            task.area = i % 2 ? Area::Work : Area::Perso;
        task.durationMin = i % 3 == 0 ? std::optional<qint64>(30) : std::nullopt;
        task.important = i % 11 == 0;
        task.source = i % 2 ? QStringLiteral("web") : QStringLiteral("manual");
        // Base 36 padded to six digits, so that text order equals index order: 35 gives a00000z
        // and 36 gives a000010.
        task.sortKey = QStringLiteral("a%1").arg(i, 6, 36, QLatin1Char('0'));
        // Reads the status set above, so it has to come after it; open tasks keep no completion
        // time.
        if (task.status == TaskStatus::Done)
            task.completedAt = stamp(i * 29);
        task.createdAt = stamp(i * 13);
        task.updatedAt = stamp(i * 17);
        page.tasks.append(task);
    }
    for (int i = 0; i < taskCount / 10; ++i) {
        // One comment for every tenth task. The division rounds down, so i * 10 stays inside the
        // list, and a page of fewer than ten tasks gets none.
        page.comments.append(Comment{QStringLiteral("c-%1").arg(i), page.tasks[i * 10].id,
            QStringLiteral("1d7e9a3b-5c2f-4e81-b0a6-9f3c2d4e5a17"),
            QStringLiteral("Called them, waiting for an answer."), stamp(i * 7), std::nullopt});
    }
    page.notifications = QList<AppNotification>{};
    page.users = {Member{QStringLiteral("8c1e4f0a-27b3-4d59-a6e2-5b9d0c7f1e34"), QStringLiteral("olivia@example.com"),
                      QStringLiteral("Olivia"), QStringLiteral("owner")},
        Member{QStringLiteral("1d7e9a3b-5c2f-4e81-b0a6-9f3c2d4e5a17"), QStringLiteral("adam@example.com"),
            QStringLiteral("Adam"), QStringLiteral("assistant")}};
    page.cursor = 1718000000123;
    page.hasMore = false;
    return page;
}

QByteArray pageText(int taskCount)
{
    return JsonCodec::serialize(makePage(taskCount).toJson());
}

void syncPageDecode(benchmark::State& state)
{
    const QByteArray text = pageText(int(state.range(0)));
    for (auto _ : state) {
        // The tree is a temporary and the page ends with the loop body, so freeing both is part of
        // the measured time.
        SyncPage page = SyncPage::fromJson(JsonCodec::parse(text));
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["bytes"] = double(text.size());
}

// The app's reader of a page, as the client decodes a pull: straight into records, no tree.
void syncPageRead(benchmark::State& state)
{
    const QByteArray text = pageText(int(state.range(0)));
    for (auto _ : state) {
        SyncPage page = SyncPage::decode(text);
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["bytes"] = double(text.size());
}

// The two halves of a decode: text to a JSON tree (freeing it included), then the tree to records.
void syncPageParseOnly(benchmark::State& state)
{
    const QByteArray text = pageText(int(state.range(0)));
    for (auto _ : state) {
        Json json = JsonCodec::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void syncPageRecordsOnly(benchmark::State& state)
{
    // Parsed once outside the loop and const, so each pass converts the same untouched tree.
    const Json json = JsonCodec::parse(pageText(int(state.range(0))));
    for (auto _ : state) {
        SyncPage page = SyncPage::fromJson(json);
        benchmark::DoNotOptimize(page);
    }
}

void syncPageEncode(benchmark::State& state)
{
    const SyncPage page = makePage(int(state.range(0)));
    for (auto _ : state) {
        // Covers both building the tree and writing it out as text.
        QByteArray text = JsonCodec::serialize(page.toJson());
        benchmark::DoNotOptimize(text);
    }
}

void taskEquality(benchmark::State& state)
{
    const SyncPage page = makePage(int(state.range(0)));
    // Goes through JSON because a plain copy of the list would share its storage, and comparing
    // two lists with the same storage returns at once without looking at a task.
    const QList<TaskItem> copy = SyncPage::fromJson(page.toJson()).tasks;
    for (auto _ : state) {
        bool equal = page.tasks == copy;
        benchmark::DoNotOptimize(equal);
    }
}

void taskHash(benchmark::State& state)
{
    const SyncPage page = makePage(int(state.range(0)));
    for (auto _ : state) {
        // Folding each hash into one value that is then kept stops the compiler from dropping the
        // calls.
        size_t hash = 0;
        for (const TaskItem& task : page.tasks)
            hash ^= qHash(task);
        benchmark::DoNotOptimize(hash);
    }
}

} // namespace

// The argument is the number of tasks in the page; the three sizes show how the cost grows with
// it.
BENCHMARK(syncPageDecode)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(syncPageRead)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(syncPageParseOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(syncPageRecordsOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(syncPageEncode)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(taskEquality)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(taskHash)->Arg(10000)->Unit(benchmark::kMillisecond);
