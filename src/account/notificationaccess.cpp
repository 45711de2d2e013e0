/*
 * Asks the notification centre for the status and for permission, and turns a failure of either
 * into an ordinary answer, so that a screen awaiting it needs no error handling. The defaults live
 * in one process-wide value that is handed out by copy. A granted request leads to the push
 * registration, which is queued as a separate task and does not delay the answer.
 */
#include "notificationaccess.h"

#include "platform/desktoppushregistrar.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

NotificationAccess& storedDefaults()
{
    static NotificationAccess access;
    return access;
}

// Holds the registrar for as long as its registration runs.
QCoro::Task<> registerForPush(std::shared_ptr<PushRegistrar> push)
{
    try {
        auto registration = push->registerForPushIfAuthorized();
        co_await std::move(registration);
    } catch (...) {
        // The registration never fails towards the screens.
    }
}

} // namespace

NotificationAccess NotificationAccess::defaults()
{
    return storedDefaults();
}

void NotificationAccess::setDefaults(NotificationAccess access)
{
    storedDefaults() = std::move(access);
}

QCoro::Task<NotificationAccess::Status> NotificationAccess::status(NotificationAccess access)
{
    if (!access.center)
        co_return Status::NotDetermined;
    try {
        auto reading = access.center->authorizationStatus();
        co_return co_await std::move(reading);
    } catch (...) {
        co_return Status::NotDetermined;
    }
}

QCoro::Task<bool> NotificationAccess::requestPermission(NotificationAccess access)
{
    if (!access.center)
        co_return false;
    bool granted = false;
    try {
        auto request = access.center->requestAuthorization(
            NotificationCenter::Badge | NotificationCenter::Sound | NotificationCenter::Alert);
        granted = co_await std::move(request);
    } catch (...) {
        // A failed request is not reported.
    }
    if (granted)
        startPushRegistration(std::move(access));
    co_return granted;
}

void NotificationAccess::startPushRegistration(NotificationAccess access)
{
    std::shared_ptr<PushRegistrar> push = access.push;
    if (!push && access.center)
        push = std::make_shared<DesktopPushRegistrar>(access.center.data());
    if (!push)
        return;
    // Queued, so the registration begins on a later pass of the application object's event loop,
    // in that object's thread. The lambda's copy of the pointer, then the coroutine's parameter,
    // keeps the registrar alive after this function returns.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [push] { registerForPush(push); }, Qt::QueuedConnection);
}
