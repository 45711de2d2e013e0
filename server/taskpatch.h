#pragma once

#include "model/jsonvalue.h"
#include "model/taskitem.h"

#include <QString>
#include <QTimeZone>

/// How the server changes a task from the patch of a task upsert. The keys and their effect are
/// the client's, so the copy the client keeps and the one it pulls back agree.
class TaskPatch
{
public:
    /// Sets the fields named by the patch. A key the server does not know, or a value of a kind
    /// the key does not take, changes nothing; null clears an optional field.
    static void apply(TaskItem& task, const JSONObject& patch);

    /// What follows a patch: a repeating task that was just completed rolls forward to its next
    /// occurrence (in `zone`, the user's calendar) and stays open; otherwise `updatedAt` becomes
    /// `now` and `completedAt` follows the status. `patch` decides whether the delegation status
    /// follows the assignee. Returns true when the task rolled forward.
    static bool settle(
        const TaskItem& before, TaskItem& after, const JSONObject& patch, const QTimeZone& zone, const QString& now);
};
