#include "desktopnotice.h"

#include <QDBusMessage>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace DesktopNotice {

bool show(const QString& summary, const QString& body, QDBusConnection bus, const QString& service)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, u"/org/freedesktop/Notifications"_s, u"org.freedesktop.Notifications"_s, u"Notify"_s);
    const QVariantMap hints{{u"desktop-entry"_s, u"velnor"_s}};
    call << u"Velnor"_s << uint(0) << u"velnor"_s << summary << body << QStringList() << hints << int(-1);
    // The process ends right after: a missing service must not hold it for the default 25 s.
    constexpr int timeoutMs = 3000;
    return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace DesktopNotice
