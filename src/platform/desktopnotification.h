#pragma once

#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

/// One notification as this application hands it to org.freedesktop.Notifications: the Notify call
/// under the application's name, icon and desktop entry, with the caller's text, buttons and hints,
/// and the service's own display time. Every notification the application shows is built here.
struct DesktopNotification
{
    static constexpr QStringView serviceName = u"org.freedesktop.Notifications";
    static constexpr QStringView objectPath = u"/org/freedesktop/Notifications";
    static constexpr QStringView interfaceName = u"org.freedesktop.Notifications";

    /// The "urgency" hint's levels.
    enum class Urgency : uchar
    {
        Low = 0,
        Normal = 1,
        Critical = 2,
    };

    /// Plain text, always.
    QString summary;
    /// Passed as given: the caller escapes it when the service reads markup.
    QString body;
    /// Each button's identifier followed by its title, as the call carries them.
    QStringList actions;
    /// No "urgency" hint when none: the service decides.
    std::optional<Urgency> urgency;
    /// A name from the freedesktop sound theme; none for silence.
    QString soundName;
    /// Groups the notifications of one conversation or task ("x-velnor-thread").
    QString thread;

    /// The Notify call to `service`.
    QDBusMessage notifyCall(const QString& service = serviceName.toString()) const;
    /// A call of `method` without arguments (GetCapabilities) to `service`.
    static QDBusMessage serviceCall(const QString& method, const QString& service = serviceName.toString());
};
