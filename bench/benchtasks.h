#pragma once

#include "model/isodates.h"
#include "store/store.h"
#include "store/taskmap.h"

#include <QDateTime>

namespace BenchTasks {

// A store that neither pushes, persists nor runs side effects while a benchmark measures it.
inline StoreOptions quietOptions()
{
    StoreOptions options;
    options.pushDelay = std::chrono::hours(1);
    options.persistDelay = std::chrono::hours(1);
    options.sideEffectsDelay = std::chrono::hours(1);
    return options;
}

// The account owner the benchmark tasks belong to ("u-1").
inline Me owner()
{
    Me me;
    me.id = QStringLiteral("u-1");
    me.role = QStringLiteral("owner");
    return me;
}

// The same busy account as the list benchmarks: every tenth task done, dates around now, tags,
// flags, origins; titles "Follow up about order <n>".
inline TaskMap make(int count, const QDateTime& benchNow)
{
    TaskMap tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QStringLiteral("3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90").arg(i, 6, 16, QLatin1Char('0'));
        task.ownerId = QStringLiteral("u-1");
        task.title = QStringLiteral("Follow up about order %1").arg(i);
        if (i % 2)
            task.notes = QStringLiteral("Call the supplier about invoice %1").arg(i * 7);
        task.createdAt = formatISOFractional(benchNow.addSecs(-60 * (i % 40000)));
        task.updatedAt = task.createdAt;
        task.status = i % 10 == 0 ? TaskStatus::Done : TaskStatus::Open;
        if (i % 5 == 0)
            task.remindAt = formatISOFractional(benchNow.addSecs(3600 * ((i % 400) - 200)));
        if (i % 4 == 1)
            task.dueDate = benchNow.addDays((i % 60) - 20).toString(QStringLiteral("yyyy-MM-dd"));
        task.important = i % 9 == 0;
        if (i % 3 != 2)
            task.area = i % 3 == 0 ? Area::Work : Area::Perso;
        tasks.insert(task.id, task);
    }
    return tasks;
}

} // namespace BenchTasks
