#pragma once

#include "model/me.h"
#include "model/taskitem.h"

#include <QDateTime>
#include <optional>

class Store;

/// Which tasks are due at one moment for the signed-in user: open and canceled tasks of the user
/// (or of nobody) whose reminder is at or before the moment, or whose deadline is the moment's day
/// or earlier. Reads the zone and the day once for a whole walk over the tasks.
class DueRule
{
public:
    DueRule(const QDateTime& clock, const std::optional<Me>& me);

    /// The task's place among the due ones (the reminder whenever there is one, even when the
    /// deadline lies earlier), or none when it is not due.
    std::optional<QDateTime> key(const TaskItem& task) const;

private:
    QDateTime m_clock;
    std::optional<QString> m_me;
    QDateTime m_tomorrow;
};

/// How many of the store's `dueItems()` there are, without copying or ordering them.
qsizetype dueCount(const Store& store);
