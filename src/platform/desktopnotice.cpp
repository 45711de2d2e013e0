#include "desktopnotice.h"

namespace DesktopNotice {

bool show(const QString& summary, const QString& body, QDBusConnection bus, const QString& service)
{
    if (!bus.isConnected())
        return false;
    DesktopNotification notice;
    notice.summary = summary;
    notice.body = body;
    // The process ends right after: a missing service must not hold it for the default 25 s.
    constexpr int timeoutMs = 3000;
    return bus.call(notice.notifyCall(service), QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace DesktopNotice
