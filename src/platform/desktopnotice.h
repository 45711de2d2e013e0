#pragma once

#include "platform/desktopnotification.h"

#include <QDBusConnection>
#include <QString>
#include <QStringView>

/// A one-off message on the desktop through org.freedesktop.Notifications, for a short-lived
/// process that has no window to say it in (the "Add a Task" command). Nothing is kept: no
/// actions, no answer awaited beyond the call itself.
namespace DesktopNotice {

inline constexpr QStringView serviceName = DesktopNotification::serviceName;

/// Shows `body` under `summary`. False when no notification service answered within a few seconds.
bool show(const QString& summary, const QString& body, QDBusConnection bus = QDBusConnection::sessionBus(),
    const QString& service = serviceName.toString());

} // namespace DesktopNotice
