#pragma once

/// How close a task's due date is, as its row shows it.
enum class DueStatus
{
    Overdue,
    Soon,
    Later,
    None
};
