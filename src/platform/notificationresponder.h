#pragma once

#include <QString>
#include <QVariantMap>

/// The user's answer to a delivered notification: a button, a click on the notification, or its
/// dismissal.
struct NotificationResponse
{
    /// An action's identifier ("DONE", "SNOOZE_15", …), `defaultActionIdentifier` for a click on the
    /// notification itself, or `dismissActionIdentifier` when the user closed it.
    QString actionIdentifier;
    /// The request that was delivered ("task-" followed by the task's id for reminders).
    QString requestIdentifier;
    QString categoryIdentifier;
    /// The request's user info (for reminders: "taskId" and "fp").
    QVariantMap userInfo;
    /// The notification came from the server's push service rather than a local reminder.
    bool isPush = false;

    static constexpr QStringView defaultActionIdentifier = u"default";
    static constexpr QStringView dismissActionIdentifier = u"dismiss";
};

/// Receives the answers to delivered notifications on the main thread. The base ignores them.
class NotificationResponder
{
public:
    virtual ~NotificationResponder() = default;

    virtual void didReceive(const NotificationResponse& response) { Q_UNUSED(response); }
};
