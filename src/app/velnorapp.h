#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>

class Autostart;
class NotificationCenter;
class NotificationResponder;
class PollLoop;
class PushRegistrar;
class QQmlComponent;
class QQmlEngine;
class QQuickWindow;
class ReminderScheduler;
class Router;
class SingleInstance;
class Store;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/router.h")

/// The application: what it installs before the first window, its windows with their start-up and
/// polling tasks, the URLs opened with it and the changes of its activation state. It outlives its
/// windows while a user is signed in: with none open it polls on its own, its reminders still show
/// and their answers still act, and the next activation opens a window. Signed out, it ends with
/// its last window. Main thread.
class VelnorApp : public QObject
{
    Q_OBJECT

public:
    /// What the application is built with; `main()` passes the real ones, tests their own.
    struct Services
    {
        Store* store = nullptr;
        Router* router = nullptr;
        /// The notification centre that receives the responder and the reminder category.
        NotificationCenter* notifications = nullptr;
        ReminderScheduler* reminders = nullptr;
        /// Receives the answers to notifications.
        std::shared_ptr<NotificationResponder> responder;
        /// Null means the do-nothing registrar.
        std::shared_ptr<PushRegistrar> push;
        /// Turned on at each sign-in and off at each sign-out; null means none.
        Autostart* autostart = nullptr;
    };

    static constexpr QStringView windowSource = u"qrc:/qt/qml/Velnor/Main.qml";
    /// The view a window shows once the store is ready.
    static constexpr QStringView mainViewSource = u"qrc:/qt/qml/Velnor/SplitRoot.qml";

    /// Takes the store and the router, installs the notification responder and registers the
    /// reminder category, in this order.
    explicit VelnorApp(Services services, QObject* parent = nullptr);
    ~VelnorApp() override;

    /// The engine of every window (made on first use).
    QQmlEngine& engine();

    /// When a new window appears on screen.
    enum class Showing
    {
        Now,
        /// Not yet: its opener shows it.
        Hidden,
        /// Once the store has left its loading phase (or after `startedShowLimit` at the latest),
        /// so that its first frame shows the view of the phase, not the progress indicator. The
        /// window is drawn once, with its content, instead of twice.
        OnceStarted,
    };
    static constexpr std::chrono::milliseconds startedShowLimit{500};
    /// How long an end right after a sign-out waits for the user's reminders to leave the schedule.
    static constexpr std::chrono::milliseconds reminderClearingLimit{5000};

    /// Opens a window and starts its start-up task and its polling loop, which end with it.
    QQuickWindow* openWindow(Showing showing = Showing::Now);
    /// Starts without a window (a start at login): the start-up task, and the application's own
    /// polling loop until a window opens.
    void startInBackground();
    /// Whether no window is open and the application's own polling loop runs.
    bool inBackground() const { return m_backgroundPoll != nullptr; }
    /// Loads a window without starting its tasks, where the window of its place was last time
    /// (`WindowPlacement`); null when the QML does not load.
    QQuickWindow* createWindow(Showing showing = Showing::Now);
    /// The open windows, oldest first.
    QList<QQuickWindow*> windows() const;
    /// The window activation raises: the one used last (`WindowOrder`), else the newest.
    QQuickWindow* frontWindow() const;

    /// The end of the process: the windows go first, so that every view saves what it still
    /// holds (the task detail's title and notes), then the store writes its final snapshot.
    void shutDown();

    /// A URL opened with the application, as its raw text.
    void openUrl(const QString& url);
    /// Raises the front window, opening one when none is left: a task asked for meanwhile (a
    /// reminder clicked, a task URL) opens in it. `activationToken` is the one the desktop passed
    /// with the click that asks for it (a notification's, a launcher's), if any.
    void activate(const QString& activationToken = {});
    /// Activates, then opens the URLs in the window raised.
    void open(const QStringList& urls, const QString& activationToken = {});

    /// The actions of org.freedesktop.Application that `answer` carries out: the launcher's
    /// "add-task" and "dictate-task", "sync" and "quit".
    static QStringList actionNames();
    /// Carries out the requests of later launches that `instance` receives: an activation or URLs
    /// (with the launch's activation token), and the actions of `actionNames()`.
    void answer(SingleInstance& instance);

    /// Syncs at once when a user is signed in (a task was added from outside the window).
    void syncNow();

    /// Stores whether the application is active; becoming active hands a pending action to the
    /// router and, when signed in, refreshes.
    void applicationStateChanged(Qt::ApplicationState state);

    /// The first task of each window and of a start without one: starts the store (once per
    /// process), then asks for push registration without waiting for it.
    QCoro::Task<> startUp();
    /// A sync, then a reload of the connected accounts whatever the sync's outcome.
    QCoro::Task<> refreshOnActivate();

public Q_SLOTS:
    /// Ends the application (Ctrl+Q, the launcher's "Quit", `velnor --quit`) as the session's end
    /// does: the event loop ends, and `main()` saves what is left (`shutDown`) before the process
    /// ends.
    void quit();

private Q_SLOTS:
    void openWindowFromQml() { openWindow(); }
    void saveClosingPlacement();

private:
    void savePlacement(QQuickWindow* window) const;
    void showOnceStarted(QQuickWindow* window);
    void deleteWindows();
    void performAction(const QString& name, const QString& activationToken);
    // With no window open: polls on its own while signed in, ends otherwise.
    void runWithoutWindow();
    void phaseChanged();
    void endEventLoop();

    Services m_services;
    QPointer<Store> m_store;
    QPointer<Router> m_router;
    std::unique_ptr<QQmlEngine> m_engine;
    QQmlComponent* m_windowComponent = nullptr;
    // Compiled ahead, kept so that the engine keeps the compiled types.
    QQmlComponent* m_mainViewComponent = nullptr;
    QList<QPointer<QQuickWindow>> m_windows;
    // The application's own polling loop, while no window is open.
    std::unique_ptr<PollLoop> m_backgroundPoll;
    // Between a sign-out and the end of the reminder schedule's next run.
    bool m_clearingReminders = false;
    // An end waits for that run.
    bool m_endWaits = false;
    // Each open window's place: the lowest one free when it opened.
    QHash<const QQuickWindow*, int> m_places;
};
