/*
 * Lets the first launch own a bus name and later launches hand their request to it. `claim`
 * settles the role: Primary serves the object and holds the name, Secondary found the name taken,
 * and Standalone could not use the bus or the path. A launch sends its request with `forward` or
 * `forwardAction`, both through `call`. In the primary, `ApplicationInterface` receives it, checks
 * the caller with `acceptCaller` and emits the matching signal with the activation token. Failures
 * leave their text in `m_error`.
 */
#include "singleinstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The keys of org.freedesktop.Application's platform data that carry a launch's token.
const QString activationTokenKey = u"activation-token"_s;
const QString startupIdKey = u"desktop-startup-id"_s;

} // namespace

// The exported object; its slots are the interface's methods.
class ApplicationInterface : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // The pointer stays valid for this object's whole life, because the owner deletes the object
    // in its destructor or in a failed `claim`.
    explicit ApplicationInterface(SingleInstance* owner)
        : m_owner(owner)
    { }

public Q_SLOTS:
    void Activate(const QVariantMap& platformData, const QDBusMessage& message)
    {
        if (m_owner->acceptCaller(message))
            Q_EMIT m_owner->activateRequested(SingleInstance::activationToken(platformData));
    }

    void Open(const QStringList& uris, const QVariantMap& platformData, const QDBusMessage& message)
    {
        if (m_owner->acceptCaller(message))
            Q_EMIT m_owner->openRequested(uris, SingleInstance::activationToken(platformData));
    }

    void ActivateAction(const QString& action, const QVariantList& parameter, const QVariantMap& platformData,
        const QDBusMessage& message)
    {
        if (!m_owner->acceptCaller(message))
            return;
        if (!m_owner->m_actions.contains(action)) {
            // Holds back the automatic empty reply, so the error is the only answer the caller
            // gets.
            message.setDelayedReply(true);
            m_owner->m_bus.send(message.createErrorReply(
                u"org.freedesktop.DBus.Error.InvalidArgs"_s, u"Unknown action: %1"_s.arg(action)));
            return;
        }
        Q_EMIT m_owner->actionRequested(action, parameter, SingleInstance::activationToken(platformData));
    }

private:
    SingleInstance* m_owner;
};

SingleInstance::SingleInstance(QString serviceName, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
    , m_path(objectPath(m_serviceName))
    , m_bus(std::move(bus))
{ }

SingleInstance::~SingleInstance()
{
    // In the other roles `claim` has already withdrawn the object, or the path belongs to someone
    // else and must stay registered.
    if (m_role == Role::Primary) {
        m_bus.unregisterObject(m_path);
        m_bus.unregisterService(m_serviceName);
    }
    delete m_interface;
}

QString SingleInstance::objectPath(QStringView serviceName)
{
    QString path = u'/' + serviceName.toString();
    path.replace(u'.', u'/');
    // Object paths do not allow a dash: "org.example.my-app" becomes /org/example/my_app.
    path.replace(u'-', u'_');
    return path;
}

QVariantMap SingleInstance::launchPlatformData(const QProcessEnvironment& environment)
{
    QVariantMap data;
    // Empty variables are left out, so the receiver does not see a key without a token.
    if (const QString token = environment.value(u"XDG_ACTIVATION_TOKEN"_s); !token.isEmpty())
        data.insert(activationTokenKey, token);
    if (const QString id = environment.value(u"DESKTOP_STARTUP_ID"_s); !id.isEmpty())
        data.insert(startupIdKey, id);
    return data;
}

QString SingleInstance::activationToken(const QVariantMap& platformData)
{
    // The activation token is preferred. When it is absent, not a string, empty or holds a control
    // character, the startup id gets its turn under the same checks.
    for (const QString& key : {activationTokenKey, startupIdKey}) {
        const QVariant value = platformData.value(key);
        if (value.typeId() != QMetaType::QString)
            continue;
        QString token = value.toString();
        // It goes into the environment and a window property: nothing there may end or split it.
        const bool clean
            = std::none_of(token.cbegin(), token.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
        if (!token.isEmpty() && clean)
            return token;
    }
    return {};
}

SingleInstance::Role SingleInstance::claim()
{
    // The role is settled once; later calls return it without touching the bus again.
    if (m_role != Role::Undecided)
        return m_role;
    if (!m_bus.isConnected() || !m_bus.interface()) {
        m_error = u"no session bus"_s;
        return m_role = Role::Standalone;
    }
    // Served before the name is taken, so a launch that finds the name finds the object too.
    m_interface = new ApplicationInterface(this);
    if (!m_bus.registerObject(m_path, m_interface, QDBusConnection::ExportAllSlots)) {
        delete std::exchange(m_interface, nullptr);
        m_error = u"the object path %1 is taken"_s.arg(m_path);
        return m_role = Role::Standalone;
    }
    // Without queueing the bus answers at once when the name is taken, instead of promising it for
    // later. Refusing replacement keeps a later launch from taking the name over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return m_role = Role::Primary;

    // A process without the name must not go on serving requests, so the object goes before the
    // role is returned.
    m_bus.unregisterObject(m_path);
    delete std::exchange(m_interface, nullptr);
    // A failed request says nothing about another instance, so the process runs on its own; only a
    // valid refusal makes it secondary.
    if (!reply.isValid()) {
        m_error = reply.error().message();
        return m_role = Role::Standalone;
    }
    return m_role = Role::Secondary;
}

bool SingleInstance::isRunning() const
{
    // Needs no `claim` first. A query that fails reads as false, the default value of an invalid
    // reply.
    return m_bus.isConnected() && m_bus.interface() && m_bus.interface()->isServiceRegistered(m_serviceName).value();
}

bool SingleInstance::forward(const QStringList& uris, const QVariantMap& platformData)
{
    // Without URIs the running instance is only brought up; otherwise they all go in one call.
    if (uris.isEmpty())
        return call(u"Activate"_s, {platformData});
    return call(u"Open"_s, {uris, platformData});
}

bool SingleInstance::forwardAction(const QString& action, const QVariantList& parameter,
    const QVariantMap& platformData, std::chrono::milliseconds timeout)
{
    return call(u"ActivateAction"_s, {action, parameter, platformData}, timeout);
}

bool SingleInstance::call(const QString& method, const QVariantList& arguments, std::chrono::milliseconds timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_serviceName, m_path, interfaceName.toString(), method);
    message.setArguments(arguments);
    // Only the instance that runs is asked: a call that started one would hand it a request
    // meant for another.
    message.setAutoStartService(false);
    // Blocks this thread until the reply or the timeout, without running the event loop meanwhile.
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, int(timeout.count()));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // Some errors carry only a name, which then serves as the text.
    m_error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return false;
}

bool SingleInstance::acceptCaller(const QDBusMessage& message)
{
    // The session bus normally admits only its user; a bus that lets others connect must still
    // not let them drive this application.
    const QDBusReply<uint> uid = m_bus.interface()->serviceUid(message.service());
    // A failed lookup counts as a refusal.
    if (uid.isValid() && uid.value() == ::getuid())
        return true;
    // As with an unknown action, the error must replace the automatic reply; the caller would
    // otherwise see success.
    message.setDelayedReply(true);
    m_bus.send(message.createErrorReply(u"org.freedesktop.DBus.Error.AccessDenied"_s, u"Caller not allowed"_s));
    return false;
}

#include "singleinstance.moc"
