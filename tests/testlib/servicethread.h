#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThread>
#include <type_traits>

/// Serves a D-Bus object of type `Service` under a name of its own, on its own thread and bus
/// connection, as another program would, for as long as this lives. The object's slots are its
/// methods; a `Service` that takes a `QDBusConnection` gets its own, to send signals from.
template <typename Service> class ServiceThread
{
public:
    ServiceThread(const QString& connectionName, const QString& serviceName, const QString& objectPath)
        : m_connectionName(connectionName)
        , m_serviceName(serviceName)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
        if constexpr (std::is_constructible_v<Service, QDBusConnection>)
            m_service = new Service(m_bus);
        else
            m_service = new Service;
        m_service->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_service, &QObject::deleteLater);
        m_thread.start();
        m_registered = m_bus.registerObject(objectPath, m_service, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(serviceName);
    }
    ~ServiceThread()
    {
        // Given back before the connection goes, so that the next owner finds the name free at once.
        m_bus.unregisterService(m_serviceName);
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_thread.quit();
        m_thread.wait();
    }
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    /// The object is served and owns its name on the session bus.
    bool isRunning() const { return m_registered; }
    Service& service() { return *m_service; }
    /// The object's own connection.
    QDBusConnection& bus() { return m_bus; }

private:
    QString m_connectionName;
    QString m_serviceName;
    QThread m_thread;
    QDBusConnection m_bus;
    Service* m_service = nullptr;
    bool m_registered = false;
};
