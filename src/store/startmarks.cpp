/*
 * Keeps the reached steps in one mutex-guarded list, which is both the record handed out and the
 * check against printing a step twice.
 */
#include "startmarks.h"

#include <QMutex>
#include <chrono>
#include <cstdio>

namespace {

QMutex s_mutex;
QStringList s_steps;

} // namespace

namespace StartMarks {

bool enabled()
{
    return qEnvironmentVariableIsSet("VELNOR_START_TRACE");
}

void mark(const char* step)
{
    if (!enabled())
        return;
    // Taken before the lock, so that waiting for another thread's print does not count towards
    // this step's time.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const QString name = QString::fromLatin1(step);
    QMutexLocker locker(&s_mutex);
    if (s_steps.contains(name))
        return;
    s_steps.append(name);
    std::fprintf(stderr, "velnor-start %s %.6f\n", step, std::chrono::duration<double>(now).count());
    std::fflush(stderr);
}

QStringList steps()
{
    QMutexLocker locker(&s_mutex);
    return s_steps;
}

} // namespace StartMarks
