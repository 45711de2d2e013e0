#pragma once

#include "platform/desktopnotification.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>

class NotificationResponder;
class QDBusMessage;
class QDBusServiceWatcher;
class QTimer;

/// The application's notification centre on the Linux desktop: it keeps the pending local
/// notification requests (in a file of the container, so they survive a restart), fires their
/// calendar triggers itself and shows each one through org.freedesktop.Notifications with its
/// category's actions as buttons. The answers reach the responder. Main thread only.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    /// In the order and with the values of the authorization statuses the rest of the app reads.
    enum class AuthorizationStatus
    {
        NotDetermined = 0,
        Denied = 1,
        Authorized = 2,
        Provisional = 3,
        Ephemeral = 4,
    };
    Q_ENUM(AuthorizationStatus)

    /// Authorization options, as a mask.
    enum AuthorizationOption
    {
        Badge = 1,
        Sound = 2,
        Alert = 4,
    };

    struct Action
    {
        QString identifier;
        QString title;
        /// The symbol name of the action's icon.
        QString icon;
        friend bool operator==(const Action&, const Action&) = default;
    };

    struct Category
    {
        QString identifier;
        QList<Action> actions;
        QStringList intentIdentifiers;
        /// Report dismissals of the category's notifications to the responder.
        bool customDismissAction = false;
        friend bool operator==(const Category&, const Category&) = default;
    };

    /// A wall-clock trigger in the user's time zone: year, month, day, hour, minute and second.
    struct CalendarTrigger
    {
        QDate date;
        int hour = 0;
        int minute = 0;
        /// Kept so that a reminder never shows before its time.
        int second = 0;
        bool repeats = false;
        /// The instant at which the user's clocks show the trigger's time; absent when they never do.
        std::optional<QDateTime> fireDate() const;
        friend bool operator==(const CalendarTrigger&, const CalendarTrigger&) = default;
    };

    struct Content
    {
        QString title;
        QString body;
        /// A sound name from the freedesktop sound theme; empty for silence.
        QString sound;
        QString categoryIdentifier;
        QVariantMap userInfo;
        QString threadIdentifier;
        friend bool operator==(const Content&, const Content&) = default;
    };

    struct Request
    {
        QString identifier;
        Content content;
        CalendarTrigger trigger;
        friend bool operator==(const Request&, const Request&) = default;
    };

    /// The most requests that may wait at once; an add beyond it fails. Above the 60 reminders, so
    /// that a few other notifications still fit beside a full schedule.
    static constexpr qsizetype maxPendingRequests = 64;
    static constexpr QStringView serviceName = DesktopNotification::serviceName;
    static constexpr QStringView defaultSound = u"message-new-instant";
    /// The waits between attempts while the notification service fails: doubling from the first
    /// to the longest.
    static constexpr std::chrono::milliseconds firstRetryDelay = std::chrono::seconds(1);
    static constexpr std::chrono::milliseconds longestRetryDelay = std::chrono::minutes(5);

    /// `storePath` is the file that keeps the pending requests (default: "Notifications.json" in the
    /// container). Nothing is read or shown before `start()`.
    explicit NotificationCenter(
        QString storePath = {}, QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~NotificationCenter() override;

    /// Reads the kept requests, shows once those whose time passed while the app was not running,
    /// and arms the timer for the next one.
    void start();

    void setResponder(std::shared_ptr<NotificationResponder> responder);

    /// Not determined until permission was first asked; afterwards authorized while a notification
    /// service runs (or can be started) on the session bus, denied otherwise.
    virtual QCoro::Task<AuthorizationStatus> authorizationStatus();
    /// Records that the question was asked; answers whether notifications can be shown.
    virtual QCoro::Task<bool> requestAuthorization(int options);

    /// Replaces every category set before.
    void setNotificationCategories(const QList<Category>& categories);
    QList<Category> notificationCategories() const { return m_categories; }

    /// The requests whose time has not come. Those whose time has come are the notification
    /// service's, even while it is away: they are shown as soon as it is back.
    QCoro::Task<QList<Request>> pendingNotificationRequests();
    virtual void removePendingNotificationRequests(const QStringList& identifiers);
    /// Adds the request, replacing a pending one with the same identifier. Fails for a repeating
    /// trigger, a trigger that never fires, or when `maxPendingRequests` are already waiting. A
    /// request that was already shown for the same identifier and time is accepted and dropped: a
    /// reminder is never shown twice.
    virtual QCoro::Task<bool> add(Request request);

    /// Shows a notification at once, outside the schedule and without actions (the settings' test
    /// notification). True when the notification service took it.
    virtual QCoro::Task<bool> showNow(QString title, QString body);

    /// Shows every pending request whose time has come (by `Environment::now()`), unless a failed
    /// attempt asked to wait, then re-arms the timer. The timer calls it; tests call it after
    /// moving the clock.
    void deliverDueRequests();

    /// How long the next attempt waits after the last one failed; zero while showing works.
    std::chrono::milliseconds retryDelay() const { return m_retryDelay; }

    /// The notifications shown and not yet answered or closed, by the service's id.
    QList<uint> shownNotificationIds() const { return m_shown.keys(); }

Q_SIGNALS:
    /// A request was handed to the notification service.
    void delivered(const QString& identifier);
    /// The user clicked one of the app's notifications: its window should come forward, with the
    /// activation token the notification service passed for the click (empty when it passed none).
    void activationRequested(const QString& activationToken);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey, const QDBusMessage& message);
    void onActivationToken(uint id, const QString& token, const QDBusMessage& message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage& message);

protected:
    /// Hands one due request to the notification service; after a failure it waits for the next
    /// attempt (`retryDelay()`).
    virtual QCoro::Task<> show(Request request);
    /// Ends a delivery: the request is shown and remembered as shown.
    void markDelivered(const Request& request);

private:
    // A request whose time has come; `showing` while the service is being asked.
    struct Due
    {
        Request request;
        bool showing = false;
    };

    struct Shown
    {
        QString identifier;
        QString categoryIdentifier;
        QVariantMap userInfo;
        QString owner;
    };

    bool fromCurrentService(const QDBusMessage& message, const Shown& shown) const;
    void respond(uint id, const QString& actionIdentifier);
    void serviceOwnerChanged(const QString& owner);
    QCoro::Task<QStringList> serverCapabilities();
    void backOff();
    bool wasDelivered(const Request& request) const;
    Due* findDue(const Request& request);
    void arm();
    void load();
    void save();

    QString m_path;
    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_timer = nullptr;
    std::shared_ptr<NotificationResponder> m_responder;
    QList<Category> m_categories;
    // Requests whose time has not come.
    QList<Request> m_pending;
    // Requests whose time has come, until the notification service has taken them.
    QList<Due> m_due;
    // The fire time (seconds since 1970) of the last request shown per identifier.
    QHash<QString, qint64> m_delivered;
    QHash<uint, Shown> m_shown;
    // The token the service sent just before an action of the notification, by its id.
    QHash<uint, QString> m_activationTokens;
    QString m_owner;
    std::optional<QStringList> m_capabilities;
    std::chrono::milliseconds m_retryDelay{0};
    std::optional<QDateTime> m_retryAt;
    QByteArray m_saved;
    bool m_asked = false;
    bool m_started = false;
};
