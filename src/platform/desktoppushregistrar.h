#pragma once

#include "pushregistrar.h"

#include <QPointer>

class NotificationCenter;

/// Registers for push notifications when the notification centre allows notifications (authorised
/// or provisional); otherwise does nothing.
class DesktopPushRegistrar : public PushRegistrar
{
public:
    explicit DesktopPushRegistrar(NotificationCenter* center);

    QCoro::Task<> registerForPushIfAuthorized() override;

protected:
    // Linux has no platform push service, so this never yields a device token and uploads nothing.
    virtual void registerForRemoteNotifications();

private:
    QPointer<NotificationCenter> m_center;
};
