#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <chrono>

class QDBusMessage;

/// One running application per user session. The first launch owns a well-known name on the
/// session bus and serves org.freedesktop.Application (Activate, Open, ActivateAction) at the
/// object path derived from it; a later launch hands its URLs or action to that one and exits.
/// Calls are answered only for callers of this user, and only for the actions declared here.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr QStringView defaultServiceName = u"com.quorvantic.velnor";
    static constexpr QStringView interfaceName = u"org.freedesktop.Application";
    /// The action that asks the running instance to sync at once, without showing its window (sent
    /// by the "Add a Task" command once it has added or queued a task).
    static constexpr QStringView syncAction = u"sync";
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

    /// The action names `ActivateAction` accepts; any other is refused with an error.
    void setActions(const QStringList& actions) { m_actions = actions; }
    QStringList actions() const { return m_actions; }

    /// Serves the interface, then tries to own the name (never queued, never replaced).
    Role claim();
    Role role() const { return m_role; }

    /// From a later launch: Open with the URLs, or Activate when there are none. False, with
    /// `errorText()`, when the running instance did not answer.
    bool forward(const QStringList& uris);
    /// From a later launch: ActivateAction with the action's name and parameters.
    bool forwardAction(const QString& action, const QVariantList& parameter = {});
    QString errorText() const { return m_error; }

Q_SIGNALS:
    void activateRequested();
    void openRequested(const QStringList& uris);
    void actionRequested(const QString& action, const QVariantList& parameter);

private:
    friend class ApplicationInterface;

    bool call(const QString& method, const QVariantList& arguments);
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
