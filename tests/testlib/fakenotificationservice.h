#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

/// One call of Notify as the service received it.
struct NotifyCall
{
    uint id = 0;
    QString appName;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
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
        m_calls.append({id, appName, summary, body, actions, hints});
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
class FakeNotificationDesktop
{
public:
    static constexpr QStringView serviceName = u"org.freedesktop.Notifications";
    static constexpr QStringView objectPath = u"/org/freedesktop/Notifications";

    FakeNotificationDesktop()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName()))
    {
        m_service = new FakeNotificationService;
        m_service->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_service, &QObject::deleteLater);
        m_thread.start();
        m_registered = m_bus.registerObject(objectPath.toString(), m_service, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(serviceName.toString());
    }
    ~FakeNotificationDesktop()
    {
        m_bus.unregisterService(serviceName.toString());
        QDBusConnection::disconnectFromBus(connectionName());
        m_thread.quit();
        m_thread.wait();
    }
    FakeNotificationDesktop(const FakeNotificationDesktop&) = delete;
    FakeNotificationDesktop& operator=(const FakeNotificationDesktop&) = delete;

    /// The service owns its name on the session bus.
    bool isRunning() const { return m_registered; }
    FakeNotificationService& service() { return *m_service; }

    /// Emits one of the service's signals (ActionInvoked, NotificationClosed) from its own connection.
    bool emitSignal(const QString& name, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(objectPath.toString(), serviceName.toString(), name);
        message.setArguments(arguments);
        return m_bus.send(message);
    }

private:
    static QString connectionName() { return QStringLiteral("fake-notification-desktop"); }

    QThread m_thread;
    QDBusConnection m_bus;
    FakeNotificationService* m_service = nullptr;
    bool m_registered = false;
};
