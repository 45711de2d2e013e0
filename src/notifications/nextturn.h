#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

/// Runs a function once at the next turn of the event loop however often it was asked for in
/// this one, so that a burst of store changes costs one recount. `run()` runs it now and drops a
/// pending request.
class NextTurn
{
public:
    NextTurn(QObject* owner, std::function<void()> work)
        : m_owner(owner)
        , m_work(std::move(work))
    { }

    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, m_owner, [this] {
            if (m_pending)
                run();
        });
    }

    void run()
    {
        m_pending = false;
        m_work();
    }

private:
    QObject* m_owner;
    std::function<void()> m_work;
    bool m_pending = false;
};
