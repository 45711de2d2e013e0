#pragma once

#include "platform/remindersstore.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <memory>
#include <type_traits>

class EdsSession;
class QThread;

/// The task lists of Evolution Data Server, the desktop's shared calendar and task store (GNOME's
/// task apps and the CalDAV lists of online accounts live there), through libecal.
///
/// libecal's calls block, so they all run on one worker thread of this store, which owns every
/// EDS object and runs the GLib main context those objects report to; results come back to the
/// caller's thread through futures. Lists are ordered by title, as the store itself has no order.
/// An item's id is the list's source UID and the task's UID joined by "/". The libecal calls are
/// in a module of their own (`EdsSession`), loaded by the first operation: a store that cannot load
/// it is one that cannot be reached.
class EdsRemindersStore : public RemindersStore
{
public:
    EdsRemindersStore();
    ~EdsRemindersStore() override;

    QCoro::Task<bool> requestAccess() override;
    QCoro::Task<QList<List>> lists() override;
    QCoro::Task<QList<Reminder>> incompleteItems(QStringList listIds) override;
    QCoro::Task<std::optional<Reminder>> item(QString id) override;
    QCoro::Task<bool> setCompleted(Reminder reminder) override;
    QCoro::Task<bool> commit() override;

private:
    // Runs `job` with the session on the worker thread.
    template <typename Job> QFuture<std::invoke_result_t<Job&, EdsSession&>> onWorker(Job job);

    QThread* m_thread = nullptr;
    // Lives on the worker thread: the receiver of the jobs.
    QObject* m_context = nullptr;
    // Made by the first job; touched only on the worker thread.
    EdsSession& session();
    std::unique_ptr<EdsSession> m_session;
};
