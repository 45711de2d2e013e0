#include "pollloop.h"

#include "platform/networkreachability.h"
#include "store/backoff.h"
#include "store/completion.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QSocketNotifier>
#include <QTimer>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// A one-shot timerfd on CLOCK_BOOTTIME: the wait keeps counting while the machine sleeps, so a
// cycle due during a suspend runs at once on resume.
class BootClockTimer : public PollTimer
{
public:
    explicit BootClockTimer(int fd)
        : m_fd(fd)
        , m_notifier(fd, QSocketNotifier::Read)
    {
        m_notifier.setEnabled(false);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] {
            uint64_t expirations = 0;
            [[maybe_unused]] const auto read = ::read(m_fd, &expirations, sizeof expirations);
            m_notifier.setEnabled(false);
            if (auto wake = std::exchange(m_wake, nullptr))
                wake();
        });
    }
    ~BootClockTimer() override
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }

    static std::unique_ptr<PollTimer> create()
    {
        const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0)
            return nullptr;
        return std::make_unique<BootClockTimer>(fd);
    }

    void start(std::chrono::milliseconds interval, std::function<void()> wake) override
    {
        m_wake = std::move(wake);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval);
        itimerspec spec{};
        spec.it_value.tv_sec = seconds.count();
        spec.it_value.tv_nsec = std::chrono::nanoseconds(interval - seconds).count();
        // A zero value would disarm the timer instead of firing at once.
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1;
        ::timerfd_settime(m_fd, 0, &spec, nullptr);
        m_notifier.setEnabled(true);
    }

    void stop() override
    {
        const itimerspec disarm{};
        ::timerfd_settime(m_fd, 0, &disarm, nullptr);
        m_notifier.setEnabled(false);
        m_wake = nullptr;
    }

private:
    int m_fd;
    QSocketNotifier m_notifier;
    std::function<void()> m_wake;
};

class MonotonicTimer : public PollTimer
{
public:
    MonotonicTimer()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (auto wake = std::exchange(m_wake, nullptr))
                wake();
        });
    }

    void start(std::chrono::milliseconds interval, std::function<void()> wake) override
    {
        m_wake = std::move(wake);
        m_timer.start(interval);
    }

    void stop() override
    {
        m_timer.stop();
        m_wake = nullptr;
    }

private:
    QTimer m_timer;
    std::function<void()> m_wake;
};

} // namespace

PollTimer::~PollTimer() = default;

std::unique_ptr<PollTimer> PollTimer::create()
{
    if (auto timer = BootClockTimer::create())
        return timer;
    return std::make_unique<MonotonicTimer>();
}

// Shared by the loop object and its coroutine, so the coroutine may finish its last cycle after
// the object (and its window) are gone.
struct PollLoop::State
{
    QPointer<Store> store;
    std::unique_ptr<PollTimer> timer;
    std::shared_ptr<Completion> sleep;
    bool started = false;
    bool cancelled = false;
    bool finished = false;
    int cycles = 0;
    // The waits while the server cannot be reached.
    Backoff retry;

    // Resumes the sleeping coroutine from the event loop, never from inside the timer's own
    // callback or the loop object's destructor.
    static void wake(const std::shared_ptr<Completion>& sleep)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [sleep] { sleep->finish(); }, Qt::QueuedConnection);
    }
};

PollLoop::PollLoop(Store* store, std::unique_ptr<PollTimer> timer, QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->store = store;
    m_state->timer = timer ? std::move(timer) : PollTimer::create();
}

PollLoop::~PollLoop()
{
    cancel();
}

void PollLoop::start()
{
    if (m_state->started)
        return;
    m_state->started = true;
    if (QNetworkInformation* information = NetworkReachability::information()) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability != QNetworkInformation::Reachability::Disconnected)
                    wakeNow();
            });
    }
    run(m_state);
}

void PollLoop::wakeNow()
{
    m_state->retry.reset();
    if (m_state->cancelled)
        return;
    if (const auto sleep = m_state->sleep) {
        m_state->timer->stop();
        State::wake(sleep);
    }
}

void PollLoop::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    if (const auto sleep = m_state->sleep) {
        m_state->timer->stop();
        State::wake(sleep);
    }
}

bool PollLoop::isRunning() const
{
    return m_state->started && !m_state->finished;
}

int PollLoop::cycles() const
{
    return m_state->cycles;
}

QCoro::Task<> PollLoop::run(std::shared_ptr<State> state)
{
    while (!state->cancelled && state->store) {
        const std::chrono::milliseconds usual = PollLoop::interval(state->store->inForeground());
        std::chrono::milliseconds interval = usual;
        // Back online should show within seconds, not at the next poll: while the server cannot
        // be reached it is asked again soon, then less and less often.
        if (state->store->phase() == Store::Phase::Ready && !state->store->online()) {
            state->retry.setLongest(usual);
            interval = state->retry.next();
        } else {
            state->retry.reset();
        }
        const auto sleep = std::make_shared<Completion>();
        state->sleep = sleep;
        state->timer->start(interval, [sleep] { State::wake(sleep); });
        auto sleeping = Completion::wait(sleep);
        co_await sleeping;
        state->sleep.reset();

        if (!state->store)
            break;
        state->store->tick();
        if (state->store->phase() == Store::Phase::Ready) {
            // The store records the outcome itself; the loop polls on whatever it was.
            auto syncing = state->store->sync();
            co_await std::move(syncing);
        }
        ++state->cycles;
    }
    state->finished = true;
}
