/*
 * The constructor saves the nice value of the thread it runs on and raises it to the background
 * level, and the destructor restores the saved value, by thread id, if the raise succeeded.
 */
#include "backgroundpriority.h"

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// With PRIO_PROCESS and a thread's id, Linux reads and sets that one thread's nice value.
int niceOf(pid_t thread, bool* ok)
{
    // getpriority can return -1 as a real nice value, so only errno, cleared first, marks a
    // failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(thread));
    *ok = errno == 0;
    return nice;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

BackgroundPriority::BackgroundPriority()
    : m_thread(::gettid())
{
    if (onMainThread())
        return;
    bool ok = false;
    m_before = niceOf(m_thread, &ok);
    // From 5 the thread goes to 10; at 10 or 15 it stays.
    if (ok && m_before < backgroundNice)
        m_lowered = ::setpriority(PRIO_PROCESS, id_t(m_thread), backgroundNice) == 0;
}

BackgroundPriority::~BackgroundPriority()
{
    if (m_lowered)
        ::setpriority(PRIO_PROCESS, id_t(m_thread), m_before);
}

int BackgroundPriority::currentNice()
{
    bool ok = false;
    const int nice = niceOf(::gettid(), &ok);
    return ok ? nice : 0;
}
