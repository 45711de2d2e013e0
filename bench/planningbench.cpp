#include "model/environment.h"
#include "model/isodates.h"
#include "planning/core/calendarday.h"
#include "planning/core/timelinelayout.h"

#include <QHash>
#include <QList>
#include <benchmark/benchmark.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const QTimeZone paris("Europe/Paris");
// Friday 14 March 2025, 10:30 in Paris.
const QDateTime benchNow = QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);
const QDate shownDay(2025, 3, 14);

// A busy week: meetings spread over its seven days between 06:00 and 23:00, a tenth of them all-day,
// a third written as local wall times, some made for a task.
QList<CalendarEvent> weekOfEvents(int count)
{
    std::mt19937 random(20250314);
    const QDate sunday(2025, 3, 9);
    QList<CalendarEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        CalendarEvent event;
        event.id = u"e-"_s + QString::number(i);
        event.title = u"Meeting "_s + QString::number(i);
        event.calendar = u"Work"_s;
        const QDate day = sunday.addDays(i % 7);
        const QDateTime start = QDateTime(day, QTime(6 + int(random() % 17), int(random() % 4) * 15), paris);
        const QDateTime end = start.addSecs(qint64(15 + random() % 120) * 60);
        event.allDay = i % 10 == 0;
        if (i % 3 == 0) {
            event.start = start.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
            event.end = end.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
        } else {
            event.start = formatISOPlain(start);
            event.end = formatISOPlain(end);
        }
        if (i % 8 == 0)
            event.taskId = u"t-"_s + QString::number(i);
        events.append(event);
    }
    return events;
}

// Tasks reminded on the shown day between 07:00 and 22:30, so that each one is a block of the
// grid; a few with a length of their own.
QList<TaskItem> remindedTasks(int count)
{
    std::mt19937 random(314);
    QList<TaskItem> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QString(u"t-"_s + QString::number(i));
        task.title = QString(u"Task "_s + QString::number(i));
        const QDateTime seven(shownDay, QTime(7, 0), paris);
        task.remindAt = formatISOFractional(seven.addSecs(qint64(random() % (15 * 60 + 30)) * 60));
        if (i % 4 == 0)
            task.durationMin = 10 + int(random() % 90);
        tasks.append(task);
    }
    return tasks;
}

// A store-sized task collection: most open, some done, some from starred e-mails, some assigned
// to others; deadlines and reminders over two months.
QHash<QString, TaskItem> storeTasks(int count)
{
    std::mt19937 random(50000);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    QHash<QString, TaskItem> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QString::number(i);
        task.title = QString(u"Task "_s + task.id);
        if (chance(20))
            task.status = TaskStatus::Done;
        if (chance(10))
            task.origin = Origin{};
        if (chance(15))
            task.assigneeId = chance(50) ? u"u-1"_s : u"u-2"_s;
        if (chance(50))
            task.dueDate = dayKey(benchNow.addDays(int(random() % 60) - 30));
        if (chance(40))
            task.remindAt = formatISOFractional(benchNow.addSecs(qint64(random() % (60 * 86400)) - 30 * 86400));
        tasks.insert(task.id, task);
    }
    return tasks;
}

// One day of the hour grid laid out from a week of 200 events and 500 task blocks (target: < 2 ms).
void layoutDayOfABusyWeek(benchmark::State& state)
{
    const Environment::Pin pin(benchNow, paris);
    const QList<CalendarEvent> events = weekOfEvents(200);
    const QList<TaskItem> tasks = remindedTasks(500);
    QList<const TaskItem*> pointers;
    for (const TaskItem& task : tasks)
        pointers.append(&task);
    Timeline::DayInput input;
    input.day = shownDay;
    input.zone = paris;
    input.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    input.now = benchNow;
    input.width = 700;
    input.events = &events;
    input.tasks = &pointers;
    qsizetype blocks = 0;
    for (auto _ : state) {
        const Timeline::DayLayout day = Timeline::layoutDay(input);
        blocks = day.events.size() + day.tasks.size();
        benchmark::DoNotOptimize(day);
    }
    state.counters["blocks"] = double(blocks);
}
BENCHMARK(layoutDayOfABusyWeek)->Unit(benchmark::kMicrosecond);

// What a change of the store costs the calendar: picking the shown day's due and reminded tasks
// out of every task.
void calendarTasksOfTheDay(benchmark::State& state)
{
    const Environment::Pin pin(benchNow, paris);
    const QHash<QString, TaskItem> tasks = storeTasks(int(state.range(0)));
    const std::optional<QString> me = u"u-1"_s;
    qsizetype found = 0;
    for (auto _ : state) {
        const CalendarDay::DayTasks day = CalendarDay::dayTasks(tasks, me, shownDay, paris);
        found = day.due.size() + day.reminded.size();
        benchmark::DoNotOptimize(day);
    }
    state.counters["tasks"] = double(found);
}
BENCHMARK(calendarTasksOfTheDay)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace
