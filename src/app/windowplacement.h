#pragma once

#include <QRect>
#include <QSize>
#include <QStringView>

class QWindow;

/// Where the windows were: each window's geometry is kept in the settings under its place among
/// the open windows (the first window open, the second, …) and given back, within the screen,
/// to the window that takes that place at a later start.
class WindowPlacement
{
public:
    static constexpr QStringView settingsGroup = u"windows";

    /// `saved` moved, and shrunk where it is larger, to lie within `available`, but never smaller
    /// than `minimum` (a screen smaller than that gets the minimum at its top left corner).
    static QRect clamped(const QRect& saved, const QRect& available, const QSize& minimum);

    /// Keeps the window's geometry, and whether it is maximised, for `slot`.
    static void save(const QWindow& window, int slot);
    /// Gives `window` what was kept for `slot`, clamped to the screen it was on (or the window's
    /// own screen when that one is gone). Nothing happens when nothing was kept.
    static void restore(QWindow& window, int slot);
};
