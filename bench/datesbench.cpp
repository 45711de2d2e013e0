/*
 * Times the reading of ISO date texts and the sorting of tasks that carry such texts. The parsing
 * cases differ in the state of the shared IsoDateCache: one repeats a text already read, the other
 * keeps meeting unread ones, and each clears the cache first so that earlier cases leave no trace.
 * Inputs are built outside the measured time from a fixed instant and a fixed seed, so runs can be
 * compared.
 */
#include "model/environment.h"
#include "model/isodates.h"
#include "model/taskitem.h"
#include "model/taskorder.h"

#include <QList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const QDateTime benchNow = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);

QStringList distinctStamps(int count)
{
    QStringList stamps;
    stamps.reserve(count);
    // Steps of 37 seconds keep all the texts different; 4096 of them span about 42 hours.
    for (int i = 0; i < count; ++i)
        stamps << formatISOFractional(benchNow.addSecs(i * 37));
    return stamps;
}

// A list shaped like a real one: a few late and flagged tasks, most with a deadline or a
// reminder in the coming weeks, some with neither, reminders in both written forms.
QList<TaskItem> sampleTasks(qsizetype count)
{
    // The fixed seed gives the same tasks on every run. Plain remainders are used because the
    // standard's distributions may differ between libraries.
    std::mt19937 random(20240305);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    QList<TaskItem> tasks;
    tasks.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QString::number(i);
        task.title = QString(u"Task "_s + task.id);
        task.important = chance(10);
        task.createdAt = formatISOFractional(benchNow.addSecs(-qint64(random() % (90 * 86400))));
        // Half the tasks get a deadline, from 5 days before the instant to 34 days after it.
        if (chance(50))
            task.dueDate = dayKey(benchNow.addDays(int(random() % 40) - 5));
        if (chance(40)) {
            // From 2 days before the instant to just under 28 days after it.
            const QDateTime at = benchNow.addSecs(qint64(random() % (30 * 86400)) - 2 * 86400);
            task.remindAt = chance(50) ? formatISOFractional(at) : formatISOPlain(at);
        }
        tasks << task;
    }
    return tasks;
}

void parseISODateCached(benchmark::State& state)
{
    const Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    IsoDateCache::clear();
    const std::optional<QString> text = u"2024-03-05T09:00:00.000Z"_s;
    // Fills the cache, so that even the first measured call finds the text there.
    parseISODate(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseISODate(text));
}
BENCHMARK(parseISODateCached);

void parseISODateUncached(benchmark::State& state)
{
    const Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    const QStringList stamps = distinctStamps(4096);
    IsoDateCache::clear();
    qsizetype next = 0;
    for (auto _ : state) {
        // Once all 4096 texts have been read, the cache is emptied with the clock stopped; a
        // second round would otherwise find them cached.
        if (next == stamps.size()) {
            state.PauseTiming();
            IsoDateCache::clear();
            next = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(parseISODate(stamps[next++]));
    }
}
BENCHMARK(parseISODateUncached);

void readISOFractionalOnly(benchmark::State& state)
{
    const QString text = u"2024-03-05T09:00:00.000+01:00"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(readISOFractional(text));
}
BENCHMARK(readISOFractionalOnly);

void taskOrderSort(benchmark::State& state)
{
    const Environment::Pin pin(benchNow, QTimeZone("Europe/Paris"));
    const QList<TaskItem> tasks = sampleTasks(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QList<TaskItem> sorted = tasks;
        // QList shares its data until it is written to, so without this the copy would happen at
        // begin(), inside the measured time.
        sorted.detach(); // copy the tasks outside the measured time
        state.ResumeTiming();
        std::stable_sort(sorted.begin(), sorted.end(), taskOrder);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(taskOrderSort)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
