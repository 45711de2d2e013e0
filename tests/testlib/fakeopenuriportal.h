#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

/// The OpenURI part of the desktop portal, reduced to what the application uses. It lives on its own
/// thread and its own bus connection, as the portal program would.
class FakeOpenUriService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")

public:
    /// How the portal answers.
    enum class Answer
    {
        Opened,
        /// The request ends with answer 2: nothing could open the URI.
        Failed,
        /// The call itself returns an error.
        Refused,
    };

    explicit FakeOpenUriService(QDBusConnection bus)
        : m_bus(std::move(bus))
    { }

    QStringList uris()
    {
        QMutexLocker lock(&m_mutex);
        return m_uris;
    }
    void setAnswer(Answer answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = answer;
    }

public Q_SLOTS:
    QDBusObjectPath OpenURI(
        const QString& parentWindow, const QString& uri, const QVariantMap& options, const QDBusMessage& message)
    {
        Q_UNUSED(parentWindow);
        QMutexLocker lock(&m_mutex);
        m_uris.append(uri);
        if (m_answer == Answer::Refused) {
            message.setDelayedReply(true);
            m_bus.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("no")));
            return {};
        }
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/'
            + options.value(QStringLiteral("handle_token")).toString();
        const uint code = m_answer == Answer::Opened ? 0 : 2;
        // The answer follows the reply, as the portal's does.
        QTimer::singleShot(0, this, [this, path, code] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << QVariantMap();
            m_bus.send(response);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
    QMutex m_mutex;
    QStringList m_uris;
    Answer m_answer = Answer::Opened;
};

/// Runs a `FakeOpenUriService` on its own thread and bus connection under the portal's name, for as
/// long as it lives.
class FakeOpenUriPortal
{
public:
    FakeOpenUriPortal()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName()))
    {
        m_service = new FakeOpenUriService(m_bus);
        m_service->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_service, &QObject::deleteLater);
        m_thread.start();
        m_registered = m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_service,
                           QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~FakeOpenUriPortal()
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(connectionName());
        m_thread.quit();
        m_thread.wait();
    }
    FakeOpenUriPortal(const FakeOpenUriPortal&) = delete;
    FakeOpenUriPortal& operator=(const FakeOpenUriPortal&) = delete;

    bool isRunning() const { return m_registered; }
    FakeOpenUriService& service() { return *m_service; }

private:
    static QString connectionName() { return QStringLiteral("fake-openuri-portal"); }

    QThread m_thread;
    QDBusConnection m_bus;
    FakeOpenUriService* m_service = nullptr;
    bool m_registered = false;
};
