/*
 * Stores window geometry and a maximised flag per numbered slot in QSettings, and applies them
 * again later. Saving and restoring share one key builder, so both must be given the same slot
 * number. Restoring passes the stored rectangle through the clamp, because the screens may have
 * changed in between.
 */
#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString key(int slot, QStringView name)
{
    return WindowPlacement::settingsGroup + u'/' + QString::number(slot) + u'/' + name;
}

} // namespace

QRect WindowPlacement::clamped(const QRect& saved, const QRect& available, const QSize& minimum)
{
    // The minimum is applied last, so it wins over the available size.
    const QSize size = saved.size().boundedTo(available.size()).expandedTo(minimum);
    // QRect::right() is left + width - 1, hence the + 1. With 0 to 1919 available and a width of
    // 800, a saved x of 1500 becomes 1120. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp requires.
    const int x
        = std::clamp(saved.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    const int y
        = std::clamp(saved.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

void WindowPlacement::save(const QWindow& window, int slot)
{
    QSettings settings;
    // Full screen counts as maximised, so such a window comes back maximised.
    const bool maximized = window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    settings.setValue(key(slot, u"maximized"), maximized);
    // A maximised window keeps the place it had before, for when it is restored.
    if (!maximized)
        settings.setValue(key(slot, u"geometry"), window.geometry());
}

void WindowPlacement::restore(QWindow& window, int slot)
{
    const QSettings settings;
    const QRect saved = settings.value(key(slot, u"geometry")).toRect();
    // A missing entry reads as a null rectangle, which is not valid.
    if (saved.isValid()) {
        QScreen* screen = QGuiApplication::screenAt(saved.center());
        if (!screen)
            screen = window.screen();
        // The frame, where the window system already told it, must fit too.
        const QRect available = screen ? screen->availableGeometry().marginsRemoved(window.frameMargins()) : saved;
        window.setGeometry(clamped(saved, available, window.minimumSize()));
    }
    if (settings.value(key(slot, u"maximized")).toBool())
        window.setWindowStates(Qt::WindowMaximized);
}
