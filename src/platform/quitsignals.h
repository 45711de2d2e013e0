#pragma once

#include <QObject>

class QSocketNotifier;

/// Quits the application's event loop when the session ends it: SIGTERM (log-out, shutdown),
/// SIGINT (Ctrl-C) and SIGHUP (the terminal closed) end it as its own quit does, so what runs on
/// quit (the last snapshot write) still runs. A second signal of the same kind ends the process at
/// once. One instance, made in `main` after the application object.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    /// Gives the signals back their default action.
    ~QuitSignals() override;

private:
    void signalArrived();

    QSocketNotifier* m_notifier = nullptr;
};
