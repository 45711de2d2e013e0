#pragma once

#include "model/me.h"
#include "model/syncpage.h"
#include "store/listcache.h"
#include "store/taskmap.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <optional>

class ListMembership;
class PreparedKeys;

/// The store's state a page is made ready against, taken on the main thread when the page arrives.
/// Copies share the collections, so taking one costs nothing.
struct PageBasis
{
    TaskMap tasks;
    ListCache lists;
    std::optional<Me> me;
    /// The ids of the queued mutations: the page leaves their tasks alone.
    QSet<QString> pending;
    QDateTime now;
    QTimeZone zone;
};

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

    /// The page's tasks already merged into a basis, with the list index brought up to date for
    /// the result: while the store still holds that basis, merging is taking these.
    struct Merged
    {
        PageBasis basis;
        TaskMap tasks;
        /// What the merge changes in the store's hash of its tasks (XOR).
        size_t hashChange = 0;
        bool touched = false;
        /// Each write the merge made, in order.
        QList<TaskChange> changes;
        /// None when the basis had no index.
        std::shared_ptr<const ListMembership> index;
    };

    QList<Task> tasks;
    /// The rest of the page (comments, notifications, users, cursor, more); its tasks are above.
    SyncPage rest;
    std::optional<Merged> merged;
    /// The list keys of the records the page may store, and the records its merge ahead replaced:
    /// the main thread takes them instead of making them. One set per page read.
    std::vector<std::shared_ptr<const PreparedKeys>> keys;

    /// The page against `stored`, the store's tasks now, for the signed-in user `userId`.
    static PreparedPage prepare(SyncPage page, const TaskMap& stored, const std::optional<QString>& userId);
    /// The page against the store's state `basis`, with its tasks merged ahead.
    static PreparedPage prepare(SyncPage page, PageBasis basis);
    /// The page after the pages `before` stands for, made ready against the state their merge
    /// ahead leaves: one page standing for all of them, in order, against the store's state the
    /// first was made ready against. Merging it is merging each in turn.
    static PreparedPage prepare(SyncPage page, PreparedPage before);
};
