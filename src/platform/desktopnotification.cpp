#include "desktopnotification.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// The desktop names the application and finds its settings by the desktop entry.
const QString applicationName = u"Velnor"_s;
const QString applicationIcon = u"velnor"_s;
const QString desktopEntry = u"velnor"_s;
// The service's own display time.
constexpr int serviceTimeout = -1;

} // namespace

QDBusMessage DesktopNotification::notifyCall(const QString& service) const
{
    QVariantMap hints;
    hints.insert(u"desktop-entry"_s, desktopEntry);
    if (urgency)
        hints.insert(u"urgency"_s, QVariant::fromValue(uchar(*urgency)));
    if (!soundName.isEmpty())
        hints.insert(u"sound-name"_s, soundName);
    if (!thread.isEmpty())
        hints.insert(u"x-velnor-thread"_s, thread);
    QDBusMessage call = serviceCall(u"Notify"_s, service);
    // No notification is replaced: 0 asks for a new one.
    call << applicationName << uint(0) << applicationIcon << summary << body << actions << hints << serviceTimeout;
    return call;
}

QDBusMessage DesktopNotification::serviceCall(const QString& method, const QString& service)
{
    return QDBusMessage::createMethodCall(service, objectPath.toString(), interfaceName.toString(), method);
}
