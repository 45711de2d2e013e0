/*
 * Keeps one process-wide table from point names to actions, filled from the environment on first
 * use and changed later by the arm and disarm calls. Writers change the table and its flag under
 * one mutex. Reaching a point tests the flag without the lock, then looks the name up under it and
 * sleeps or kills.
 */
#include "testpoints.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <csignal>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Action
{
    // Without a stall, the point kills.
    std::optional<std::chrono::milliseconds> stall;
};

struct Armed
{
    QMutex mutex;
    QHash<QString, Action> points;
    std::atomic<bool> any = false;

    Armed()
    {
        const QString setting = qEnvironmentVariable("VELNOR_TEST_POINTS");
        for (const QString& entry : setting.split(u',', Qt::SkipEmptyParts)) {
            // For "save=stall:250" the name is "save" and the rest after "stall:" gives 250 ms; an
            // entry with any other action is ignored.
            const QString name = entry.section(u'=', 0, 0).trimmed();
            const QString what = entry.section(u'=', 1).trimmed();
            if (what == u"kill"_s)
                points.insert(name, Action{});
            else if (what.startsWith(u"stall:"_s))
                points.insert(name, Action{std::chrono::milliseconds(what.mid(6).toLongLong())});
        }
        any = !points.isEmpty();
    }
};

Armed& armed()
{
    // Built once even when threads race to it, so the constructor needs no lock.
    static Armed instance;
    return instance;
}

void put(const QString& name, Action action)
{
    Armed& table = armed();
    const QMutexLocker lock(&table.mutex);
    table.points.insert(name, action);
    table.any = true;
}

} // namespace

namespace TestPoints {

void armKill(const QString& name)
{
    put(name, Action{});
}

void armStall(const QString& name, std::chrono::milliseconds duration)
{
    put(name, Action{duration});
}

void disarm()
{
    Armed& table = armed();
    const QMutexLocker lock(&table.mutex);
    table.points.clear();
    table.any = false;
}

void reach(const char* name)
{
    Armed& table = armed();
    if (!table.any)
        return;
    // Copied out so the mutex is free before a stall; sleeping under it would block other threads
    // at their points.
    std::optional<Action> action;
    {
        const QMutexLocker lock(&table.mutex);
        const auto it = table.points.constFind(QString::fromLatin1(name));
        if (it != table.points.cend())
            action = *it;
    }
    if (!action)
        return;
    if (action->stall) {
        QThread::msleep(static_cast<unsigned long>(action->stall->count()));
        return;
    }
    // SIGKILL cannot be caught, so no destructor or buffer flush runs.
    std::raise(SIGKILL);
}

} // namespace TestPoints
