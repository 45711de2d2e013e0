#pragma once

#include "testlib/servicethread.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

/// One call of Notify as the service received it.
struct NotifyCall
{
    uint id = 0;
    QString appName;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    /// When the call arrived.
    QDateTime received;
};

/// The notification service of the desktop, reduced to what the application uses. It lives on its own
/// thread and its own bus connection, as a separate program would.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<NotifyCall> calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    /// The first call that showed `summary`, if any.
    std::optional<NotifyCall> callShowing(const QString& summary)
    {
        QMutexLocker lock(&m_mutex);
        for (const NotifyCall& call : std::as_const(m_calls)) {
            if (call.summary == summary)
                return call;
        }
        return std::nullopt;
    }
    void setCapabilities(const QStringList& capabilities)
    {
        QMutexLocker lock(&m_mutex);
        m_capabilities = capabilities;
    }

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(appIcon);
        Q_UNUSED(expireTimeout);
        QMutexLocker lock(&m_mutex);
        const uint id = uint(m_calls.size()) + 100;
        m_calls.append({id, appName, summary, body, actions, hints, QDateTime::currentDateTimeUtc()});
        return id;
    }
    QStringList GetCapabilities()
    {
        QMutexLocker lock(&m_mutex);
        return m_capabilities;
    }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("velnor-tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    void CloseNotification(uint id) { Q_UNUSED(id); }

private:
    QMutex m_mutex;
    QList<NotifyCall> m_calls;
    QStringList m_capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
};

/// Runs a `FakeNotificationService` on its own thread and bus connection under the standard name,
/// for as long as it lives.
class FakeNotificationDesktop : public ServiceThread<FakeNotificationService>
{
public:
    static constexpr QStringView serviceName = u"org.freedesktop.Notifications";
    static constexpr QStringView objectPath = u"/org/freedesktop/Notifications";

    FakeNotificationDesktop()
        : ServiceThread(QStringLiteral("fake-notification-desktop"), serviceName.toString(), objectPath.toString())
    { }

    /// Emits one of the service's signals (ActionInvoked, NotificationClosed) from its own connection.
    bool emitSignal(const QString& name, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(objectPath.toString(), serviceName.toString(), name);
        message.setArguments(arguments);
        return bus().send(message);
    }
};
