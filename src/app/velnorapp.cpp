#include "velnorapp.h"

#include "api/appgroup.h"
#include "app/pollloop.h"
#include "app/starttrace.h"
#include "app/windowactivation.h"
#include "app/windowplacement.h"
#include "navigation/router.h"
#include "navigation/windoworder.h"
#include "platform/notificationcenter.h"
#include "platform/notificationresponder.h"
#include "platform/pushregistrar.h"
#include "store/reminderscheduler.h"
#include "store/store.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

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

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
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
    // A closed window goes away with its tasks; the application quits after the last one.
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SLOT(saveClosingPlacement()));
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), window, SLOT(deleteLater()));
    connect(window, &QObject::destroyed, this, [this, window] {
        m_places.remove(window);
        m_windows.removeIf([](const QPointer<QQuickWindow>& window) { return window.isNull(); });
    });
    connect(window, SIGNAL(newWindowRequested()), this, SLOT(openWindowFromQml()));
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
    return window;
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
    QQuickWindow* window = frontWindow();
    if (!window)
        window = openWindow();
    WindowActivation::activate(window, activationToken);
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
