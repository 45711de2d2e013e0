/*
 * The base's coroutines finish at once and ignore their arguments, so awaiting them costs nothing.
 */
#include "reminderscheduling.h"

ReminderScheduling::~ReminderScheduling() = default;

QCoro::Task<> ReminderScheduling::rescheduleTaskReminders(TaskList, std::optional<QString>)
{
    co_return;
}

QCoro::Task<> ReminderScheduling::requestNotificationPermissionIfNeeded()
{
    co_return;
}
