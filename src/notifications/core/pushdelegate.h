#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class Store;

/// Hands the device token of a push service to the server and refreshes the data when a push
/// arrives. Linux has no push service, so the desktop never calls it; it serves any registrar
/// that does yield a token. Main thread.
class PushDelegate
{
public:
    /// The platform name the server knows device tokens by.
    static constexpr QStringView platform = u"macos";

    /// Null means the shared store, looked up when a push arrives.
    explicit PushDelegate(Store* store = nullptr);

    /// Uploads the token as lowercase hexadecimal, unless nobody is signed in: then it is dropped,
    /// and the registration after the next sign-in delivers it again.
    QCoro::Task<> didReceiveToken(QByteArray token);
    /// POST api/devices with the stored server address and sign-in token, both read now. Every
    /// failure is dropped silently: the next registration sends the token again.
    static QCoro::Task<> postDeviceToken(QString hexToken);
    /// Starts a sync, which joins one already running; the payload is not read.
    void didReceiveRemoteNotification(const QVariantMap& payload);

private:
    QPointer<Store> m_store;
};
