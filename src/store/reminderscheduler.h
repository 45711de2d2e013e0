#pragma once

#include "model/taskitem.h"
#include "platform/notificationcenter.h"
#include "platform/reminderscheduling.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <optional>

class QTimer;

/// Keeps the notification centre's pending reminders in step with the signed-in user's open tasks:
/// the 60 soonest future reminders, each as a calendar-triggered request "task-<id>". Requests whose
/// fingerprint is unchanged are left alone. Also registers the reminder category and asks for
/// permission. Main thread.
class ReminderScheduler : public QObject, public ReminderScheduling
{
    Q_OBJECT

public:
    /// What one run wants scheduled for one request identifier.
    struct Wanted
    {
        TaskItem task;
        QDateTime fireDate;
        QString fingerprint;
    };
    using WantedMap = QHash<QString, Wanted>;
    /// A request identifier with the fingerprint its pending request carries.
    using PendingEntry = QPair<QString, QString>;
    using FirePair = QPair<TaskItem, QDateTime>;

    static constexpr qsizetype maxReminders = 60;
    static constexpr QStringView categoryIdentifier = u"TASK_REMINDER";
    static constexpr QStringView identifierPrefix = u"task-";

    explicit ReminderScheduler(NotificationCenter* center, QObject* parent = nullptr);
    ~ReminderScheduler() override;

    QCoro::Task<> rescheduleTaskReminders(TaskList tasks, std::optional<QString> userId) override;
    QCoro::Task<> requestNotificationPermissionIfNeeded() override;
    /// Declares "TASK_REMINDER" with its actions Done and the three snoozes, replacing any category
    /// set before. Called once at launch.
    void registerReminderCategories();

    static PendingEntry pendingFingerprint(const NotificationCenter::Request& request);
    static bool isStalePendingReminder(const PendingEntry& pending, const WantedMap& wanted);
    /// Stable: pairs with the same fire date keep their order.
    static void sortByFireDate(QList<FirePair>& pairs);
    /// "Due <day>" for a readable deadline, else the notes, else "Reminder".
    static QString reminderBody(const TaskItem& task);
    /// Whole seconds of the fire date, the title and the body, joined by "|".
    static QString fingerprint(const QDateTime& fireDate, const QString& title, const QString& body);
    static NotificationCenter::Request makeRequest(const QString& identifier, const Wanted& wanted);

    /// Runs the schedule again when the user's day has changed since the last run, so deadline
    /// labels stay right. A timer calls it; tests call it after moving the clock.
    void checkDayChange();

Q_SIGNALS:
    /// A run has ended.
    void rescheduled();

private:
    void rerun();
    void onDelivered(const QString& identifier);
    void armDayTimer();

    QPointer<NotificationCenter> m_center;
    QTimer* m_dayTimer = nullptr;
    // The user's tasks that may still need a reminder after the last run, and who they belong to:
    // enough to run again when the scheduled batch is used up or the day changes.
    QList<TaskItem> m_candidates;
    std::optional<QString> m_userId;
    bool m_truncated = false;
    bool m_hasRun = false;
    QString m_runDay;
};
