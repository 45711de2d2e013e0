#pragma once

#include "platform/remindersstore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// The Evolution Data Server calls behind `EdsRemindersStore`, made by the module "eds" (libecal
/// and the libraries it pulls in load with it). Every call blocks and comes from the store's one
/// worker thread, which also deletes the session.
class EdsSession
{
public:
    using List = RemindersStore::List;
    using Reminder = RemindersStore::Reminder;

    /// The module's factory, of type `Factory`.
    static constexpr const char* factoryName = "velnorCreateEdsSession";
    using Factory = EdsSession* (*)();

    virtual ~EdsSession() = default;

    /// Whether the store answers and holds at least one enabled task list.
    virtual bool access() = 0;
    /// The enabled task lists, ordered by title.
    virtual QList<List> lists() = 0;
    /// The open tasks of the given lists, without the changed occurrences of repeating ones.
    virtual QList<Reminder> incompleteItems(const QStringList& listIds) = 0;
    /// The task with this id ("LIST/UID"), or none.
    virtual std::optional<Reminder> item(const QString& id) = 0;
    /// Keeps the changed task `ical` of the list for `commit`; `repeating` changes the whole series.
    virtual void stage(const QString& listId, const QByteArray& ical, bool repeating) = 0;
    /// Writes every staged change; false when any of them failed.
    virtual bool commit() = 0;
};
