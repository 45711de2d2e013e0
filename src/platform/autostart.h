#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QDBusMessage;

/// Starts the application without a window when the user logs in to the desktop, so that the
/// reminders of a signed-in user are shown after a restart too. Turned on at sign-in and off at
/// sign-out. On the desktop it is an XDG autostart entry, $XDG_CONFIG_HOME/autostart/velnor.desktop,
/// that runs the program with `--background`; the desktop's startup settings list it, and the user
/// may turn it off there. Inside a Flatpak sandbox, whose configuration folder the desktop never
/// reads, the desktop portal's Background request asks for the same. Main thread.
class Autostart : public QObject
{
    Q_OBJECT

public:
    /// The option that starts the application without a window.
    static constexpr QStringView backgroundOption = u"--background";
    static constexpr QStringView entryName = u"velnor.desktop";
    static constexpr QStringView backgroundInterface = u"org.freedesktop.portal.Background";

    /// Where the layer works; each empty field means the real one.
    struct Places
    {
        /// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
        QString configHome;
        /// The file that is there only inside a Flatpak sandbox: /.flatpak-info.
        QString sandboxMarker;
        /// The program the entry starts: this one.
        QString program;
        /// The desktop portal's name on the bus.
        QString portalService;
    };

    explicit Autostart(
        Places places = {}, QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    /// Whether the application runs inside a Flatpak sandbox, where the portal decides.
    bool sandboxed() const;
    /// The autostart entry's file.
    QString entryPath() const;

    /// From the next login on, the application starts by itself. False when the entry could not
    /// be written (the portal's answer comes later, through `portalAnswered`).
    bool enable();
    /// No longer: the entry goes (or the portal is asked to remove its own). False when it stays.
    bool disable();

    /// The entry that starts `program` without a window.
    static QByteArray entryText(const QString& program);
    /// `argument` as one argument of an entry's Exec key, quoted and escaped as the desktop entry
    /// format asks; none when it holds a character the format cannot carry (a control character).
    static std::optional<QString> execArgument(const QString& argument);

Q_SIGNALS:
    /// The portal answered a request: whether the desktop did as it was asked.
    void portalAnswered(bool granted);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results, const QDBusMessage& message);

private:
    QString program() const;
    bool writeEntry();
    bool removeEntry();
    void requestBackground(bool autostart);

    Places m_places;
    QDBusConnection m_bus;
    // What each request waiting for the portal's answer asked, by the request's object path.
    QHash<QString, bool> m_requests;
    quint64 m_nextToken = 0;
};
