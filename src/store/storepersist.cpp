#include "model/environment.h"
#include "platform/reminderscheduling.h"
#include "platform/widgetreloader.h"
#include "store.h"
#include "store/duerule.h"
#include "store/listmembership.h"
#include "store/parkedsession.h"
#include "store/retire.h"
#include "store/snapshot.h"
#include "store/snapshotahead.h"
#include "store/startmarks.h"
#include "store/taskkeys.h"

#include <QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

using namespace Qt::StringLiterals;

// Snapshot file

struct Store::SnapshotRead
{
    std::optional<StoreSnapshot> snapshot;
    // The file did not decode: `snapshot` is what could be salvaged of it, and a copy of the file
    // was kept aside.
    bool damaged = false;
    // The file holds `snapshot`: a salvage that could not be written is not on disk yet.
    bool onDisk = true;
    // `snapshot` is the user's parked work, newer than the file: a session ended unfinished.
    bool fromParked = false;
    std::shared_ptr<const ListMembership> index;
    // The list keys of every task, for the first lists cut.
    std::shared_ptr<const PreparedKeys> keys;
    // The due tasks at the store's clock, for the bell.
    std::optional<DueTally> due;
};

QFuture<std::shared_ptr<Store::SnapshotRead>> Store::readSnapshot(const QDateTime& clock)
{
    const QString folder = AppGroup::containerURL();
    // The moment and the zone are read here, on the thread that owns them; keys made for a zone
    // that is no longer the one when the lists are cut are not taken.
    const QDateTime now = Environment::now();
    const QTimeZone zone = Environment::timeZone();
    // Waiting for a reading that has not begun runs it here.
    return QtConcurrent::run([folder, now, zone, clock, ahead = SnapshotAhead::take(folder)]() mutable {
        auto read = std::make_shared<SnapshotRead>();
        SnapshotFile::Reading reading = ahead ? ahead->takeResult() : SnapshotFile::read(folder);
        read->snapshot = std::move(reading.snapshot);
        read->damaged = reading.damaged;
        read->onDisk = !reading.damaged || reading.salvageWritten;
        if (!read->snapshot || !read->snapshot->me)
            return read;
        // A sign-out ended before its snapshot file went: the user's parked copy is the newer
        // (it wins a tie, being written after the file), and an older one is outdated.
        const QString userId = read->snapshot->me->id;
        if (std::optional<StoreSnapshot> parked = ParkedSession::find(folder, userId)) {
            if (parked->generation >= read->snapshot->generation) {
                read->snapshot = std::move(parked);
                read->fromParked = true;
            } else {
                ParkedSession::discard(folder, userId);
            }
        }
        // What the first lists and the bell read of every task, made side by side on the pool
        // while the main thread builds the window.
        const StoreSnapshot& snapshot = *read->snapshot;
        QFuture<std::shared_ptr<const ListMembership>> index = QtConcurrent::run([&snapshot, now, zone] {
            auto made = std::make_shared<const ListMembership>(snapshot.tasks, snapshot.me, now, zone);
            StartMarks::mark("start-index");
            return made;
        });
        QFuture<DueTally> due = QtConcurrent::run([&snapshot, clock, zone] {
            DueTally tally = DueTally::of(snapshot.tasks, clock, snapshot.me, zone);
            StartMarks::mark("start-due");
            return tally;
        });
        read->keys = PreparedKeys::of(snapshot.tasks, zone);
        StartMarks::mark("start-keys");
        read->due = due.takeResult();
        read->index = index.takeResult();
        StartMarks::mark("start-read");
        return read;
    });
}

QCoro::Task<bool> Store::loadSnapshot(QFuture<std::shared_ptr<SnapshotRead>> reading)
{
    QPointer<Store> self(this);
    const quint64 session = m_session;
    const std::shared_ptr<SnapshotRead> read = co_await std::move(reading);
    StartMarks::mark("store-loading");
    if (!self || self->m_session != session)
        co_return false;
    if (read->damaged)
        setLocalDataDamaged(true);
    if (!read->snapshot)
        co_return true;
    const StoreSnapshot* snapshot = &*read->snapshot;
    // The queue is replaced: a run still sending the old one must not acknowledge into this one.
    beginSession();
    setMe(snapshot->me);
    {
        const TaskKeys::Handover handover(read->keys);
        setTasks(snapshot->tasks);
    }
    setComments(snapshot->comments);
    setMembers(snapshot->members);
    setNotifications(snapshot->notifications.value_or(QHash<QString, AppNotification>()));
    setCursor(snapshot->cursor);
    setQueue(snapshot->queue);
    if (read->fromParked)
        m_parkedToDiscard = snapshot->me->id;
    if (read->fromParked || !read->onDisk) {
        // The file does not hold this state: it is written as soon as it can be, and again until
        // it lands.
        m_lastWritten.reset();
        schedulePersist();
    } else {
        // The file holds this state: until something changes, there is nothing to write.
        m_lastWritten = std::make_shared<const StoreSnapshot>(takeSnapshot());
    }
    if (read->index && read->index->builtFrom(m_tasks) && m_me == snapshot->me)
        m_listCache.setIndex(read->index);
    // The views made for the phase that follows take what was made ahead.
    retireOnWorker(std::exchange(m_startRead, m_tasks.isSharedWith(snapshot->tasks) ? read : nullptr));
    StartMarks::mark("store-loaded");
    co_return true;
}

std::shared_ptr<const PreparedKeys> Store::startKeys() const
{
    return m_startRead ? m_startRead->keys : nullptr;
}

DueTally Store::dueTally() const
{
    if (m_startRead && m_startRead->due && m_startRead->snapshot->tasks.isSharedWith(m_tasks))
        return *m_startRead->due;
    return {};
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

bool Store::persistedStateUnchanged() const
{
    if (!m_lastWritten)
        return false;
    const StoreSnapshot& written = *m_lastWritten;
    return written.me == m_me && written.cursor == m_cursor && written.tasks.isSharedWith(m_tasks)
        && written.comments.isSharedWith(m_comments) && written.members.isSharedWith(m_members) && written.notifications
        && written.notifications->isSharedWith(m_notifications) && written.queue.isSharedWith(m_queue);
}

void Store::persist()
{
    m_persistTimer->stop();
    m_persistMaxTimer->stop();
    // The file still holds a signed-out user's unsent work on its way aside: it stays until that
    // has landed.
    if (parkingHoldsFile()) {
        m_persistAfterParking = true;
        return;
    }
    // A sync or a start-up that changed nothing leaves the file as it is: rewriting the whole
    // state every poll would write it again and again while the user does nothing.
    if (persistedStateUnchanged())
        return;
    // The state as it is at the end of the wait, not when the write was asked for. The copy is
    // cheap (implicit sharing); encoding and writing run off the main thread, one write at a time.
    auto snapshot = std::make_shared<const StoreSnapshot>(takeSnapshot());
    // The previous state may now be the last holder of the tasks a sync replaced.
    retireOnWorker(std::exchange(m_lastWritten, snapshot));
    const quint64 write = ++m_writes;
    const quint64 session = m_session;
    m_saveRetryTimer->stop();
    m_write = SnapshotFile::save(AppGroup::containerURL(), *snapshot);
    m_write.then(this, [this, write, session](SnapshotFile::Outcome outcome) {
        // Only the latest write tells the state of the file: an earlier one may have been
        // overtaken and dropped.
        if (m_writes != write || outcome == SnapshotFile::Outcome::Dropped)
            return;
        if (outcome == SnapshotFile::Outcome::Written) {
            m_saveRetry.reset();
            m_writeProblem = SaveProblem::None;
            updateSaveProblem();
            // The file now holds every change asked for so far.
            m_landedWrite = write;
            if (session == m_session && m_parkedToDiscard)
                ParkedSession::discard(AppGroup::containerURL(), *std::exchange(m_parkedToDiscard, std::nullopt));
            if (const auto landing = std::exchange(m_nextLanding, nullptr))
                landing->finish();
            return;
        }
        // A write that did not land leaves the file's content unknown, and the edits since the
        // last one that did exist only here: say so, and write again until one lands, without
        // waiting for the next edit. The disk may stay full for long: the attempts space out.
        m_lastWritten.reset();
        m_writeProblem = outcome == SnapshotFile::Outcome::NoSpace ? SaveProblem::DiskFull : SaveProblem::WriteFailed;
        updateSaveProblem();
        if (!m_saveRetryTimer->isActive())
            m_saveRetryTimer->start(m_saveRetry.next());
    });
}

void Store::updateSaveProblem()
{
    setSaveProblem(m_writeProblem != SaveProblem::None ? m_writeProblem : m_parkProblem);
}

QCoro::Task<bool> Store::persisted()
{
    QPointer<Store> self(this);
    const quint64 session = m_session;
    persist();
    // The latest write holds the state now: the one just started, or the one whose state nothing
    // has changed since (none at all when the file was read and nothing changed). A write held
    // back for a parking is asked for once that has landed.
    bool held = m_persistAfterParking;
    quint64 needed = m_writes;
    while (self && self->m_session == session && (held || self->m_landedWrite < needed)) {
        if (!self->m_nextLanding)
            self->m_nextLanding = std::make_shared<Completion>();
        co_await Completion::wait(self->m_nextLanding);
        if (self && held && !self->m_persistAfterParking) {
            held = false;
            self->persist();
            needed = self->m_writes;
        }
    }
    co_return self && self->m_session == session;
}

void Store::endPersistedWaits()
{
    // The waiters see that their session is over.
    if (const auto landing = std::exchange(m_nextLanding, nullptr))
        landing->finish();
}

void Store::flushSnapshot()
{
    // The last chance for the unsent work of signed-out sessions: what is not on disk yet is
    // written now, and the snapshot file then follows.
    const QString container = AppGroup::containerURL();
    for (auto it = m_parkings.begin(); it != m_parkings.end();) {
        // A write under way ends first; its own ending, should it still come, finds it done.
        it->write.waitForFinished();
        const bool landed = it->write.isValid() && it->write.result() == SnapshotFile::Outcome::Written;
        it->write = {};
        it->writing.reset();
        if (landed && it->additions)
            it->snapshot.queue.remove(0, std::min(it->writeEdits, it->snapshot.queue.size()));
        const bool done = it->additions ? it->snapshot.queue.isEmpty() : landed && it->writeVersion == it->version;
        if (!done) {
            const StoreSnapshot snapshot = it->additions
                ? ParkedSession::withAdditions(ParkedSession::find(container, it.key()), it->snapshot)
                : it->snapshot;
            if (ParkedSession::save(container, snapshot).result() != SnapshotFile::Outcome::Written) {
                ++it;
                continue;
            }
        }
        if (it->holdsFile)
            SnapshotFile::remove(container);
        it = m_parkings.erase(it);
    }
    if (m_persistAfterParking && !parkingHoldsFile()) {
        m_persistAfterParking = false;
        persist();
    }
    if (m_persistTimer->isActive() || m_persistMaxTimer->isActive())
        persist();
    m_write.waitForFinished();
}

void Store::removeSnapshotFile()
{
    m_lastWritten.reset();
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
    // Every task, shared with the store: no task is copied.
    const TaskList tasks = TaskList::of(m_tasks);
    const std::optional<QString> userId = m_me ? std::optional(m_me->id) : std::nullopt;
    const auto reminders = m_options.reminders;
    const auto widgets = m_options.widgets;
    auto rescheduling = reminders->rescheduleTaskReminders(tasks, userId);
    co_await std::move(rescheduling);
    widgets->reloadAllTimelines();
}
