#pragma once

#include <QString>
#include <QStringList>

class QQuickWindow;

/// Where the time of a start goes. With `VELNOR_START_TRACE` set in the environment, each step of
/// the start prints "velnor-start STEP SECONDS" on stderr, once, SECONDS on the monotonic clock
/// (the clock bench/e2e stamps the launch with, so that the steps line up with the exec). The
/// step the user waits for is "first-rows": the first frame put on screen with the list pane
/// holding rows, or its empty state when the list has none.
class StartTrace
{
public:
    static bool enabled();
    /// Records `step` the first time it is reached (any thread).
    static void mark(const char* step);
    /// The steps recorded so far, in order.
    static QStringList steps();

    /// Marks "first-frame" on the first frame `window` shows and "first-rows" on the first one
    /// that shows the list pane filled.
    static void watch(QQuickWindow* window);

    /// Whether the list pane in `window` shows what it will show: rows, or its empty state.
    /// GUI thread, or the render thread while the GUI thread waits for the scene's sync.
    static bool listShown(QQuickWindow* window);
};
