#include "desktopappearance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace {
const auto portalPath = u"/org/freedesktop/portal/desktop"_s;
const auto settingsInterface = u"org.freedesktop.portal.Settings"_s;
const auto appearanceGroup = u"org.freedesktop.appearance"_s;
const auto colorSchemeKey = u"color-scheme"_s;
// Long enough for a running portal on a loaded machine, short enough not to stall the first window.
constexpr int readTimeoutMs = 500;
} // namespace

DesktopAppearance::DesktopAppearance(Theme* theme, QObject* parent)
    : DesktopAppearance(theme, QDBusConnection::sessionBus(), QString::fromLatin1(PortalService), parent)
{ }

DesktopAppearance::DesktopAppearance(Theme* theme, const QDBusConnection& bus, const QString& service, QObject* parent)
    : QObject(parent)
    , m_theme(theme)
    , m_bus(bus)
    , m_service(service)
{ }

void DesktopAppearance::start()
{
    if (const auto pinned = appearanceOverride(qEnvironmentVariable("VELNOR_APPEARANCE"))) {
        m_theme->setAppearance(*pinned);
        return;
    }
    if (!m_bus.isConnected())
        return;

    // Listen first, so a switch between the read and the subscription is not lost. The
    // subscription names no sender: one bound to the portal's name is filtered by QtDBus against
    // the owner it looked up when subscribing, and a portal started on demand after that (the read
    // below starts it) had its switches dropped. Who sent a switch is checked when it arrives.
    m_bus.connect(
        QString(), portalPath, settingsInterface, u"SettingChanged"_s, this, SLOT(onSettingChanged(QDBusMessage)));

    QDBusMessage read = QDBusMessage::createMethodCall(m_service, portalPath, settingsInterface, u"Read"_s);
    read << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = m_bus.call(read, QDBus::Block, readTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_theme->setAppearance(appearanceFromPortal(reply.arguments().constFirst()));
}

std::optional<Theme::Appearance> DesktopAppearance::appearanceOverride(const QString& value)
{
    const QString name = value.trimmed().toLower();
    if (name == u"dark")
        return Theme::Appearance::Dark;
    if (name == u"light")
        return Theme::Appearance::Light;
    return std::nullopt;
}

Theme::Appearance DesktopAppearance::appearanceFromPortal(const QVariant& value)
{
    // Read answers a variant inside a variant (portal 1.16); SettingChanged carries one.
    QVariant inner = value;
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = qvariant_cast<QDBusVariant>(inner).variant();

    const int type = inner.metaType().id();
    const bool integral = type == QMetaType::UInt || type == QMetaType::Int || type == QMetaType::UChar
        || type == QMetaType::UShort || type == QMetaType::Short || type == QMetaType::ULongLong
        || type == QMetaType::LongLong;
    if (integral && inner.toLongLong() == 1)
        return Theme::Appearance::Dark;
    return Theme::Appearance::Light;
}

void DesktopAppearance::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 3 || arguments[0].toString() != appearanceGroup || arguments[1].toString() != colorSchemeKey)
        return;
    // Only the portal switches the app: asked now, the name's owner is the one that sent this.
    if (!m_bus.interface())
        return;
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(m_service);
    if (!owner.isValid() || owner.value() != message.service())
        return;
    m_theme->setAppearance(appearanceFromPortal(arguments[2]));
}
