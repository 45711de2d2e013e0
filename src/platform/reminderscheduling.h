#pragma once

#include "model/taskitem.h"
#include "store/tasklist.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

/// The local reminder notifications that follow the store's tasks. This base does nothing; the
/// desktop notification scheduler overrides it, and tests count the calls.
class ReminderScheduling
{
public:
    virtual ~ReminderScheduling();

    /// Brings the pending reminders in line with `tasks` for the user `userId`; with no user it
    /// removes every pending task reminder. Never fails. The list shares the store's tasks.
    virtual QCoro::Task<> rescheduleTaskReminders(TaskList tasks, std::optional<QString> userId);
    /// Asks the user once for permission to show notifications. Never fails.
    virtual QCoro::Task<> requestNotificationPermissionIfNeeded();
};
