#include "velnorapp.h"

#include "api/appgroup.h"
#include "app/pollloop.h"
#include "app/starttrace.h"
#include "app/windowactivation.h"
#include "app/windowplacement.h"
#include "navigation/router.h"
#include "navigation/windoworder.h"
#include "platform/autostart.h"
#include "platform/notificationcenter.h"
#include "platform/notificationresponder.h"
#include "platform/pushregistrar.h"
#include "platform/singleinstance.h"
#include "store/reminderscheduler.h"
#include "store/store.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The desktop actions of the launcher, as the URLs they stand for.
struct DesktopAction
{
    QStringView name;
    QStringView url;
};

constexpr std::array desktopActions{
    DesktopAction{u"add-task", u"velnor://new"},
    DesktopAction{u"dictate-task", u"velnor://voice"},
};

} // namespace

VelnorApp::VelnorApp(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.push)
        m_services.push = std::make_shared<PushRegistrar>();
    m_store = m_services.store;
    m_router = m_services.router;
    if (m_services.notifications && m_services.responder)
        m_services.notifications->setResponder(m_services.responder);
    if (m_services.reminders)
        m_services.reminders->registerReminderCategories();
    // A click on a reminder selects its task (the responder) and brings a window forward.
    if (m_services.notifications)
        connect(m_services.notifications, &NotificationCenter::activationRequested, this, &VelnorApp::activate);
    if (m_store) {
        connect(m_store, &Store::phaseChanged, this, &VelnorApp::phaseChanged);
        if (Autostart* autostart = m_services.autostart) {
            connect(m_store, &Store::signedIn, autostart, &Autostart::enable);
            connect(m_store, &Store::signedOut, autostart, &Autostart::disable);
        }
        // A sign-out empties the reminder schedule a moment later, when the store's side effects run.
        if (ReminderScheduler* reminders = m_services.reminders) {
            connect(m_store, &Store::signedOut, this, [this] { m_clearingReminders = true; });
            connect(reminders, &ReminderScheduler::rescheduled, this, [this] { m_clearingReminders = false; });
        }
    }

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The application decides when it ends: closing its last window leaves it running while a
        // user is signed in.
        app->setQuitOnLastWindowClosed(false);
        connect(app, &QGuiApplication::applicationStateChanged, this, &VelnorApp::applicationStateChanged);
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            for (QQuickWindow* window : windows())
                savePlacement(window);
        });
    }
}

VelnorApp::~VelnorApp()
{
    deleteWindows();
    delete m_mainViewComponent;
    delete m_windowComponent;
}

void VelnorApp::deleteWindows()
{
    // Taken out first: each deletion updates the list through the window's destroyed signal.
    const QList<QPointer<QQuickWindow>> windows = std::exchange(m_windows, {});
    for (const QPointer<QQuickWindow>& window : windows)
        delete window.data();
}

void VelnorApp::shutDown()
{
    m_backgroundPoll.reset();
    deleteWindows();
    if (m_store)
        m_store->flushSnapshot();
}

QQmlEngine& VelnorApp::engine()
{
    if (!m_engine) {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(u"qrc:/qt/qml"_s);
        StartTrace::mark("engine");
    }
    return *m_engine;
}

QQuickWindow* VelnorApp::createWindow(Showing showing)
{
    if (!m_windowComponent) {
        m_windowComponent = new QQmlComponent(&engine(), QUrl(windowSource.toString()), this);
        StartTrace::mark("component");
    }
    if (!m_mainViewComponent) {
        // The main view's types (and the QML modules they import) load on the engine's loader
        // thread while this one makes the window, and the window waits for its first frame and the
        // store for the keyring: not once the store is ready and the user waits for the rows.
        m_mainViewComponent
            = new QQmlComponent(&engine(), QUrl(mainViewSource.toString()), QQmlComponent::Asynchronous, this);
    }
    // A hidden window has no platform window yet: the graphics driver loads when it is shown.
    QObject* object = showing == Showing::Now ? m_windowComponent->create()
                                              : m_windowComponent->createWithInitialProperties({{u"visible"_s, false}});
    StartTrace::mark("window");
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        for (const QQmlError& error : m_windowComponent->errors())
            qWarning().noquote() << error.toString();
        delete object;
        return nullptr;
    }
    int place = 0;
    while (std::find(m_places.cbegin(), m_places.cend(), place) != m_places.cend())
        ++place;
    m_places.insert(window, place);
    WindowPlacement::restore(*window, place);
    m_windows.append(window);
    WindowOrder::shared()->add(window);
    // A closed window goes away with its tasks; the application goes on without a window while a
    // user is signed in, and ends otherwise.
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SLOT(saveClosingPlacement()));
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), window, SLOT(deleteLater()));
    connect(window, &QObject::destroyed, this, [this, window] {
        m_places.remove(window);
        // None when the application deletes its windows itself, on its way out.
        const auto closed = m_windows.removeIf([](const QPointer<QQuickWindow>& window) { return window.isNull(); });
        if (closed > 0 && m_windows.isEmpty())
            runWithoutWindow();
    });
    connect(window, SIGNAL(newWindowRequested()), this, SLOT(openWindowFromQml()));
    connect(window, SIGNAL(quitRequested()), this, SLOT(quit()));
    if (showing == Showing::OnceStarted)
        showOnceStarted(window);
    return window;
}

void VelnorApp::showOnceStarted(QQuickWindow* window)
{
    if (!m_store || m_store->phase() != Store::Phase::Loading) {
        window->setVisible(true);
        return;
    }
    // The views follow the phase before this: the window appears with the new phase's view made.
    auto show = [window] {
        if (!window->isVisible())
            window->setVisible(true);
    };
    connect(m_store, &Store::phaseChanged, window, show, Qt::SingleShotConnection);
    QTimer::singleShot(startedShowLimit, window, show);
}

void VelnorApp::saveClosingPlacement()
{
    savePlacement(qobject_cast<QQuickWindow*>(sender()));
}

void VelnorApp::savePlacement(QQuickWindow* window) const
{
    if (const auto place = m_places.constFind(window); place != m_places.cend())
        WindowPlacement::save(*window, *place);
}

QQuickWindow* VelnorApp::openWindow(Showing showing)
{
    // The store starts first: its snapshot is read and decoded on a worker, and the keyring is
    // asked on its own thread, while this thread builds the window.
    startUp();
    QQuickWindow* window = createWindow(showing);
    if (!window)
        return nullptr;
    auto* loop = new PollLoop(m_store, nullptr, window);
    loop->start();
    // The window's loop takes over; the application's own ends after one last tick.
    m_backgroundPoll.reset();
    return window;
}

void VelnorApp::startInBackground()
{
    startUp();
    runWithoutWindow();
}

void VelnorApp::runWithoutWindow()
{
    // Nothing is left to do without a window when nobody is signed in. While the start-up has not
    // decided yet, the change of phase decides.
    if (!m_store || m_store->phase() == Store::Phase::SignedOut) {
        quit();
        return;
    }
    if (m_backgroundPoll)
        return;
    // No window, no active scene.
    m_store->setInForeground(false);
    m_backgroundPoll = std::make_unique<PollLoop>(m_store);
    m_backgroundPoll->start();
}

void VelnorApp::phaseChanged()
{
    // Signed out (by the user in the last window, or by a server that no longer takes the token)
    // with no window left.
    if (m_backgroundPoll && m_store && m_store->phase() == Store::Phase::SignedOut) {
        m_backgroundPoll.reset();
        // Once the sign-out has been told to all (it follows the change of phase).
        QMetaObject::invokeMethod(this, &VelnorApp::quit, Qt::QueuedConnection);
    }
}

void VelnorApp::quit()
{
    // Right after a sign-out, the user's reminders leave the schedule first, or the next start
    // would show them; a schedule that does not answer soon does not hold the end.
    if (m_clearingReminders) {
        if (!std::exchange(m_endWaits, true)) {
            connect(m_services.reminders, &ReminderScheduler::rescheduled, this, &VelnorApp::endEventLoop,
                Qt::SingleShotConnection);
            QTimer::singleShot(reminderClearingLimit, this, &VelnorApp::endEventLoop);
        }
        return;
    }
    endEventLoop();
}

void VelnorApp::endEventLoop()
{
    // Asked before the event loop runs, it ends the loop as soon as it starts.
    if (QThread::currentThread()->loopLevel() == 0) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    QCoreApplication::quit();
}

QList<QQuickWindow*> VelnorApp::windows() const
{
    QList<QQuickWindow*> result;
    for (const QPointer<QQuickWindow>& window : m_windows) {
        if (window)
            result.append(window);
    }
    return result;
}

void VelnorApp::openUrl(const QString& url)
{
    if (m_router)
        m_router->open(url);
}

QQuickWindow* VelnorApp::frontWindow() const
{
    const QList<QQuickWindow*> open = windows();
    for (QWindow* window : WindowOrder::shared()->windows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && open.contains(quick))
            return quick;
    }
    return open.isEmpty() ? nullptr : open.constLast();
}

void VelnorApp::activate(const QString& activationToken)
{
    if (QQuickWindow* window = frontWindow()) {
        WindowActivation::activate(window, activationToken);
        return;
    }
    // A new window acts only on the task requests made once it is there: the one that waits is
    // made again for it.
    const std::optional<QString> waiting = m_router ? m_router->openTaskId() : std::nullopt;
    if (waiting)
        m_router->setOpenTaskId(std::nullopt);
    // Shown with the token, so that it may take the focus.
    QQuickWindow* window = openWindow(Showing::Hidden);
    WindowActivation::activate(window, activationToken);
    if (waiting && m_router)
        m_router->setOpenTaskId(waiting);
}

void VelnorApp::open(const QStringList& urls, const QString& activationToken)
{
    // The window first: a window opened for the URLs sees what they ask for.
    activate(activationToken);
    for (const QString& url : urls)
        openUrl(url);
}

QStringList VelnorApp::actionNames()
{
    QStringList names;
    for (const DesktopAction& action : desktopActions)
        names.append(action.name.toString());
    names << SingleInstance::syncAction.toString() << SingleInstance::quitAction.toString();
    return names;
}

void VelnorApp::answer(SingleInstance& instance)
{
    instance.setActions(actionNames());
    connect(&instance, &SingleInstance::activateRequested, this, &VelnorApp::activate);
    connect(&instance, &SingleInstance::openRequested, this, &VelnorApp::open);
    connect(&instance, &SingleInstance::actionRequested, this,
        [this](const QString& name, const QVariantList&, const QString& token) { performAction(name, token); });
}

void VelnorApp::performAction(const QString& name, const QString& activationToken)
{
    // A task added from outside: shown now rather than at the next poll, and the window stays
    // where it is.
    if (name == SingleInstance::syncAction) {
        syncNow();
        return;
    }
    if (name == SingleInstance::quitAction) {
        quit();
        return;
    }
    for (const DesktopAction& action : desktopActions) {
        if (action.name == name)
            open({action.url.toString()}, activationToken);
    }
}

void VelnorApp::syncNow()
{
    if (!m_store || m_store->phase() != Store::Phase::Ready)
        return;
    QCoro::connect(m_store->sync(), m_store.data(), [] {});
}

void VelnorApp::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_store)
        return;
    const bool active = state == Qt::ApplicationActive;
    m_store->setInForeground(active);
    if (!active)
        return;
    if (const auto action = AppGroup::pendingAction()) {
        AppGroup::setPendingAction(std::nullopt);
        if (m_router)
            m_router->perform(*action);
    }
    if (m_store->phase() == Store::Phase::Ready)
        refreshOnActivate();
}

QCoro::Task<> VelnorApp::startUp()
{
    QPointer<Store> store = m_store;
    if (!store)
        co_return;
    auto starting = store->start();
    co_await std::move(starting);
    const auto push = m_services.push;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [push] { push->registerForPushIfAuthorized(); }, Qt::QueuedConnection);
}

QCoro::Task<> VelnorApp::refreshOnActivate()
{
    QPointer<Store> store = m_store;
    if (!store)
        co_return;
    auto syncing = store->sync();
    co_await std::move(syncing);
    if (!store)
        co_return;
    auto loading = store->loadConnections();
    co_await std::move(loading);
}
