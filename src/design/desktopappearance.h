#pragma once

#include "theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// Follows the desktop's light/dark preference through the settings portal
/// (org.freedesktop.appearance color-scheme) and feeds it to a Theme. Without a portal the
/// appearance stays light; VELNOR_APPEARANCE=light|dark pins it (screenshots, tests).
class DesktopAppearance : public QObject
{
    Q_OBJECT

public:
    static constexpr auto PortalService = "org.freedesktop.portal.Desktop";

    explicit DesktopAppearance(Theme* theme, QObject* parent = nullptr);
    /// `service` names the portal on `bus`; tests run their own.
    DesktopAppearance(Theme* theme, const QDBusConnection& bus, const QString& service, QObject* parent = nullptr);

    /// Applies the override when one is set; otherwise reads the portal once (bounded wait, so a
    /// missing portal never holds the start-up) and listens for later changes.
    void start();

    /// The environment override: "light" or "dark" (any case); anything else is no override.
    static std::optional<Theme::Appearance> appearanceOverride(const QString& value);
    /// The portal's color-scheme value, however many variants wrap it: 1 prefers dark; 0 (no
    /// preference), 2 (prefers light) and anything unreadable resolve as light.
    static Theme::Appearance appearanceFromPortal(const QVariant& value);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);

private:
    Theme* m_theme;
    QDBusConnection m_bus;
    QString m_service;
};
