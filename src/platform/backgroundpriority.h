#pragma once

#include <sys/types.h>

/// Runs the calling thread below the application's other threads while the object lives: for work
/// nobody waits for yet, such as reading the snapshot while the window is being made, so that the
/// threads that build and draw the window keep the processor when every core is busy. The thread's
/// nice value is raised to `backgroundNice` (never lowered: a thread already further back stays
/// where it is) and put back on destruction. The application's main thread is never lowered: what
/// it runs is what the user waits for (it may run a pool's task itself while it waits for it).
///
/// Linux lets a thread move back up only within RLIMIT_NICE (zero for most users): there the
/// thread stays at the background level until it ends. A pool thread ends after 30 s without work,
/// and a thread made by a lowered one starts lowered as well.
class BackgroundPriority
{
public:
    static constexpr int backgroundNice = 10;

    BackgroundPriority();
    ~BackgroundPriority();
    BackgroundPriority(const BackgroundPriority&) = delete;
    BackgroundPriority& operator=(const BackgroundPriority&) = delete;

    /// The calling thread's nice value.
    static int currentNice();

private:
    pid_t m_thread;
    int m_before = 0;
    bool m_lowered = false;
};
