#pragma once

#include "testlib/portalrequest.h"
#include "testlib/servicethread.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QStringList>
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
        const QDBusObjectPath request = PortalRequest::path(message, options);
        PortalRequest::answerLater(this, m_bus, request, m_answer == Answer::Opened ? 0 : 2);
        return request;
    }

private:
    QDBusConnection m_bus;
    QMutex m_mutex;
    QStringList m_uris;
    Answer m_answer = Answer::Opened;
};

/// Runs a `FakeOpenUriService` on its own thread and bus connection under the portal's name, for as
/// long as it lives.
class FakeOpenUriPortal : public ServiceThread<FakeOpenUriService>
{
public:
    FakeOpenUriPortal()
        : ServiceThread(QStringLiteral("fake-openuri-portal"), QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"))
    { }
};
