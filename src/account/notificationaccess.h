#pragma once

#include "platform/notificationcenter.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>

class PushRegistrar;

/// How the first-run pages and the settings ask about notifications: the application's
/// notification centre and the push registration that follows a granted request. Tests pass their
/// own; the composition root sets the defaults once.
struct NotificationAccess
{
    using Status = NotificationCenter::AuthorizationStatus;

    /// Without one, the status is not determined and a request counts as failed.
    QPointer<NotificationCenter> center;
    /// Without one, the push registrar of the notification centre.
    std::shared_ptr<PushRegistrar> push;

    static NotificationAccess defaults();
    static void setDefaults(NotificationAccess access);

    /// The notification centre's current authorisation status; not determined without a centre or
    /// when the question fails. Denied on Linux means that no notification service runs on the
    /// session bus (none owns the name, none can be started): nothing the user can switch on in a
    /// settings pane.
    static QCoro::Task<Status> status(NotificationAccess access);
    /// Asks for badge, sound and alert. When granted, the push registration starts in its own task,
    /// not awaited. A refusal or a failed request answers false; never throws.
    static QCoro::Task<bool> requestPermission(NotificationAccess access);
    /// Starts the push registration in its own main-thread task, without waiting for it.
    static void startPushRegistration(NotificationAccess access);
};
