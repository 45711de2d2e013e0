#pragma once

#include "model/syncpage.h"
#include "store/taskmap.h"

#include <QList>
#include <QString>
#include <optional>

/// A page of the server's changes made ready, off the main thread, for the store to merge: its
/// tasks as the store's records, each compared already with the record the store held when the
/// page was made ready. The merge then reads the store's tasks only by id, and compares a task
/// again only when the store wrote it meanwhile.
struct PreparedPage
{
    struct Task
    {
        TaskMap::Record record;
        /// Not deleted, and owned by or assigned to the user.
        bool qualifies = false;
        /// The store's record it was compared with (none when the store held none), and whether
        /// the two are equal.
        TaskMap::Record comparedWith;
        bool equal = false;
    };

    QList<Task> tasks;
    /// The rest of the page (comments, notifications, users, cursor, more); its tasks are above.
    SyncPage rest;

    /// The page against `stored`, the store's tasks now, for the signed-in user `userId`.
    static PreparedPage prepare(SyncPage page, const TaskMap& stored, const std::optional<QString>& userId);
};
