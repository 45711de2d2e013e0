#include "platform/reminderscheduling.h"
#include "platform/widgetreloader.h"
#include "store.h"
#include "store/snapshot.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

// Snapshot file

void Store::loadSnapshot()
{
    const std::optional<StoreSnapshot> snapshot = SnapshotFile::load(AppGroup::containerURL());
    if (!snapshot)
        return;
    // The queue is replaced: a run still sending the old one must not acknowledge into this one.
    beginSession();
    setMe(snapshot->me);
    setTasks(snapshot->tasks);
    setComments(snapshot->comments);
    setMembers(snapshot->members);
    setNotifications(snapshot->notifications.value_or(QHash<QString, AppNotification>()));
    setCursor(snapshot->cursor);
    setQueue(snapshot->queue);
}

StoreSnapshot Store::takeSnapshot() const
{
    StoreSnapshot snapshot;
    snapshot.me = m_me;
    snapshot.tasks = m_tasks;
    snapshot.comments = m_comments;
    snapshot.members = m_members;
    snapshot.notifications = m_notifications;
    snapshot.cursor = m_cursor;
    snapshot.queue = m_queue;
    return snapshot;
}

void Store::schedulePersist()
{
    m_persistTimer->start();
    if (!m_persistMaxTimer->isActive())
        m_persistMaxTimer->start();
    ++m_persistDebounceJob;
    Q_EMIT persistDebounceChanged();
}

void Store::persist()
{
    m_persistTimer->stop();
    m_persistMaxTimer->stop();
    // The state as it is at the end of the wait, not when the write was asked for. The copy is
    // cheap (implicit sharing); encoding and writing run off the main thread, one write at a time.
    m_write = SnapshotFile::write(AppGroup::containerURL(), takeSnapshot());
}

void Store::flushSnapshot()
{
    if (m_persistTimer->isActive() || m_persistMaxTimer->isActive())
        persist();
    m_write.waitForFinished();
}

void Store::removeSnapshotFile()
{
    // Writes asked for before this never land, so the old account's data cannot come back.
    SnapshotFile::remove(AppGroup::containerURL());
}

// Side effects

void Store::scheduleSideEffects()
{
    const qint64 key = sideEffectsKey();
    if (m_lastSideEffectsKey == key)
        return;
    m_lastSideEffectsKey = key;
    Q_EMIT lastSideEffectsKeyChanged();
    m_sideEffectsTimer->start();
    ++m_sideEffectsJob;
    Q_EMIT sideEffectsChanged();
}

QCoro::Task<> Store::runSideEffects()
{
    const QList<TaskItem> tasks = m_tasks.values();
    const std::optional<QString> userId = m_me ? std::optional(m_me->id) : std::nullopt;
    const auto reminders = m_options.reminders;
    const auto widgets = m_options.widgets;
    auto rescheduling = reminders->rescheduleTaskReminders(tasks, userId);
    co_await std::move(rescheduling);
    widgets->reloadAllTimelines();
}
