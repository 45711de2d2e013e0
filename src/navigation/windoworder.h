#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

/// The application's windows in the order of their last use, the one used last first. Activation
/// raises that one, and an app-wide request meant for one window (a task to open) goes there, so
/// the user finds it where the app comes up. One per process, main thread. A window that was never
/// added (a test's, the gallery's) takes every request.
class WindowOrder : public QObject
{
    Q_OBJECT

public:
    explicit WindowOrder(QObject* parent = nullptr);

    static WindowOrder* shared();

    /// A new window comes first: it is the one in use.
    void add(QWindow* window);
    /// The windows, the one used last first.
    QList<QWindow*> windows() const;
    /// Whether requests meant for one window go to `window`: it is the first, or it was never added.
    bool takesRequests(const QWindow* window) const;

    /// The user turned to `window` (it got the focus): it comes first.
    void bringToFront(QWindow* window);

private:
    QList<QPointer<QWindow>> m_windows;
};
