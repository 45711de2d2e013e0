#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

/// How a stand-in for the desktop portal answers a request, as the portal does: the request's
/// object is named after the caller and the caller's token, and the answer comes as its Response
/// signal, after the reply to the call.
namespace PortalRequest {

/// The request object of `call`, made with the "handle_token" of `options`.
inline QDBusObjectPath path(const QDBusMessage& call, const QVariantMap& options)
{
    QString sender = call.service().mid(1);
    sender.replace(u'.', u'_');
    return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/'
        + options.value(QStringLiteral("handle_token")).toString());
}

/// Sends the request's Response from `bus` once `context`'s thread is back in its event loop.
inline void answerLater(
    QObject* context, QDBusConnection bus, const QDBusObjectPath& request, uint code, const QVariantMap& results = {})
{
    QTimer::singleShot(0, context, [bus, request, code, results]() mutable {
        QDBusMessage response = QDBusMessage::createSignal(
            request.path(), QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        bus.send(response);
    });
}

} // namespace PortalRequest
