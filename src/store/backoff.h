#pragma once

#include <algorithm>
#include <chrono>

/// The waits between attempts at something that keeps failing (the server out of reach, a full
/// disk): short at first, so that a quick recovery shows within seconds, then doubling after each
/// failure up to a ceiling, so that a long outage costs little.
class Backoff
{
public:
    using Wait = std::chrono::milliseconds;

    static constexpr Wait firstWait{1000};
    /// As long as the foreground poll's interval: a retry never comes later than the poll would.
    static constexpr Wait longestWait{20000};

    explicit Backoff(Wait longest = longestWait)
        : m_longest(std::max(longest, firstWait))
    { }

    /// The wait before the next attempt; the one after it is twice as long, up to the ceiling.
    Wait next()
    {
        const Wait wait = std::min(m_next, m_longest);
        m_next = std::min(wait * 2, m_longest);
        return wait;
    }

    /// The attempts succeeded, or the world changed (the network came back): start short again.
    void reset() { m_next = firstWait; }

    /// A new ceiling; the waits already grown past it are cut down to it.
    void setLongest(Wait longest) { m_longest = std::max(longest, firstWait); }

private:
    Wait m_longest;
    Wait m_next = firstWait;
};
