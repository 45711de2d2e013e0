/*
 * Keeps windows ordered by latest focus, fed by add() and by the application's focus signal.
 * Destroyed windows leave null entries, which windows() filters out before takesRequests() looks
 * at the front.
 */
#include "windoworder.h"

#include <QGuiApplication>

WindowOrder::WindowOrder(QObject* parent)
    : QObject(parent)
{
    // Without a QGuiApplication at this moment nothing is connected, so shared() must first be
    // called after the application exists.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, &WindowOrder::bringToFront);
}

WindowOrder* WindowOrder::shared()
{
    // Never destroyed, like the router: windows are tracked through guarded pointers.
    static WindowOrder* const instance = new WindowOrder(nullptr);
    return instance;
}

void WindowOrder::add(QWindow* window)
{
    if (!window)
        return;
    m_windows.removeAll(window);
    m_windows.prepend(window);
}

QList<QWindow*> WindowOrder::windows() const
{
    QList<QWindow*> result;
    for (const QPointer<QWindow>& window : m_windows) {
        if (window)
            result.append(window);
    }
    return result;
}

bool WindowOrder::takesRequests(const QWindow* window) const
{
    // Null entries are skipped: with a destroyed window ahead of B, B counts as first.
    const QList<QWindow*> open = windows();
    return !window || !open.contains(window) || open.constFirst() == window;
}

void WindowOrder::bringToFront(QWindow* window)
{
    // Qt reports null when no window has focus; the order then stays.
    if (!window || !m_windows.contains(window))
        return;
    m_windows.removeAll(window);
    m_windows.prepend(window);
}
