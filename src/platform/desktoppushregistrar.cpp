/*
 * Awaits the centre's authorization status, then calls an overridable registration hook whose body
 * here is empty.
 */
#include "desktoppushregistrar.h"

#include "notificationcenter.h"

DesktopPushRegistrar::DesktopPushRegistrar(NotificationCenter* center)
    : m_center(center)
{ }

QCoro::Task<> DesktopPushRegistrar::registerForPushIfAuthorized()
{
    // Null when none was given or the centre has since been destroyed.
    if (!m_center)
        co_return;
    auto reading = m_center->authorizationStatus();
    const auto status = co_await std::move(reading);
    if (status == NotificationCenter::AuthorizationStatus::Authorized
        || status == NotificationCenter::AuthorizationStatus::Provisional)
        registerForRemoteNotifications();
}

void DesktopPushRegistrar::registerForRemoteNotifications() { }
