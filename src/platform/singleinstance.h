#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <chrono>

class QDBusMessage;

/// One running application per user session. The first launch owns a well-known name on the
/// session bus and serves org.freedesktop.Application (Activate, Open, ActivateAction) at the
/// object path derived from it; a later launch hands its URLs or action to that one and exits,
/// with the activation token its launcher gave it, so that the window raised for it may take the
/// focus. Calls are answered only for callers of this user, and only for the actions declared here.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr QStringView defaultServiceName = u"com.quorvantic.velnor";
    static constexpr QStringView interfaceName = u"org.freedesktop.Application";
    /// The action that asks the running instance to sync at once, without showing its window (sent
    /// by the "Add a Task" command once it has added or queued a task).
    static constexpr QStringView syncAction = u"sync";
    /// The action that ends the running instance, as its own quit does (`velnor --quit`, the
    /// launcher's "Quit").
    static constexpr QStringView quitAction = u"quit";
    /// How long a later launch waits for the running one to answer.
    static constexpr std::chrono::milliseconds forwardTimeout{10000};

    enum class Role
    {
        /// Not decided yet: `claim()` has not run.
        Undecided,
        /// This process owns the name and receives the later launches.
        Primary,
        /// Another process owns the name: forward to it.
        Secondary,
        /// No session bus, or it refused: run alone.
        Standalone,
    };
    Q_ENUM(Role)

    explicit SingleInstance(QString serviceName = defaultServiceName.toString(),
        QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~SingleInstance() override;

    /// "/com/example/app" for "com.example.app"; dashes become underscores.
    static QString objectPath(QStringView serviceName);

    /// The platform data a launch passes on: the activation token ("activation-token", from
    /// XDG_ACTIVATION_TOKEN on Wayland) and the startup id ("desktop-startup-id", from
    /// DESKTOP_STARTUP_ID on X11) its launcher set. Read before the application object exists:
    /// the X11 platform takes the startup id out of the environment.
    static QVariantMap launchPlatformData(const QProcessEnvironment& environment);
    /// The token a caller's platform data carries: its activation token, else its startup id; empty
    /// when it has neither as text (or one with control characters).
    static QString activationToken(const QVariantMap& platformData);

    /// The action names `ActivateAction` accepts; any other is refused with an error.
    void setActions(const QStringList& actions) { m_actions = actions; }
    QStringList actions() const { return m_actions; }

    /// Serves the interface, then tries to own the name (never queued, never replaced).
    Role claim();
    Role role() const { return m_role; }

    /// From another program: whether an instance owns the name now. Never starts one.
    bool isRunning() const;

    /// From a later launch: Open with the URLs, or Activate when there are none, with the launch's
    /// platform data. False, with `errorText()`, when the running instance did not answer.
    bool forward(const QStringList& uris, const QVariantMap& platformData = {});
    /// From a later launch: ActivateAction with the action's name and parameters. The call never
    /// starts an instance, and waits at most `timeout` for the answer.
    bool forwardAction(const QString& action, const QVariantList& parameter = {}, const QVariantMap& platformData = {},
        std::chrono::milliseconds timeout = forwardTimeout);
    QString errorText() const { return m_error; }

Q_SIGNALS:
    /// Each with the activation token of the launch that asked (`activationToken()`), if any.
    void activateRequested(const QString& activationToken);
    void openRequested(const QStringList& uris, const QString& activationToken);
    void actionRequested(const QString& action, const QVariantList& parameter, const QString& activationToken);

private:
    friend class ApplicationInterface;

    bool call(const QString& method, const QVariantList& arguments, std::chrono::milliseconds timeout = forwardTimeout);
    // Whether the caller of `message` runs as this process's user; replies with an error if not.
    bool acceptCaller(const QDBusMessage& message);

    QString m_serviceName;
    QString m_path;
    QDBusConnection m_bus;
    QObject* m_interface = nullptr;
    Role m_role = Role::Undecided;
    QStringList m_actions;
    QString m_error;
};
