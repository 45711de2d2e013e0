#include "api/appgroup.h"
#include "store.h"
#include "store/parkedsession.h"
#include "store/testpoints.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

// Unsent work of sessions that ended. Whatever ends a session (the user signs out, the server
// refuses the token, another account takes over), its queue goes aside for the same user's next
// sign-in, and nothing of it may be lost on the way: the disk work runs off the main thread, the
// snapshot file stays until the parked copy has landed, and a copy the disk does not take is held
// here and written again, less and less often, until it does.

void Store::parkSession()
{
    if (!m_me)
        return;
    const QString container = AppGroup::containerURL();
    if (m_queue.isEmpty()) {
        // Nothing unsent: what was kept for the user before this session is on the server now.
        ParkedSession::discard(container, m_me->id);
        if (!parkingHoldsFile())
            removeSnapshotFile();
        return;
    }
    keepParked(m_me->id, takeSnapshot(), true);
}

void Store::keepParked(const QString& userId, StoreSnapshot snapshot, bool holdsFile)
{
    Parking& parking = m_parkings[userId];
    parking.snapshot = std::move(snapshot);
    parking.additions = false;
    parking.holdsFile = parking.holdsFile || holdsFile;
    ++parking.version;
    parkingsChanged();
    writeParked(userId);
}

void Store::addToParked(const Me& me, const TaskItem& task, const Mutation& mutation)
{
    auto it = m_parkings.find(me.id);
    if (it == m_parkings.end()) {
        it = m_parkings.insert(me.id, Parking{});
        it->snapshot.me = me;
        it->additions = true;
    }
    if (!it->snapshot.tasks.contains(task.id))
        it->snapshot.tasks.insert(task.id, task);
    it->snapshot.queue.append(mutation);
    ++it->version;
    parkingsChanged();
    writeParked(me.id);
}

bool Store::parkingHoldsFile() const
{
    return std::any_of(
        m_parkings.cbegin(), m_parkings.cend(), [](const Parking& parking) { return parking.holdsFile; });
}

void Store::parkingsChanged()
{
    if (m_parkings.isEmpty()) {
        m_parkRetryTimer->stop();
        m_parkRetry.reset();
        m_parkProblem = SaveProblem::None;
        updateSaveProblem();
    }
    // The snapshot writes held back for a parking go out once none holds the file.
    if (m_persistAfterParking && !parkingHoldsFile()) {
        m_persistAfterParking = false;
        schedulePersist();
    }
}

QCoro::Task<> Store::writeParked(QString userId)
{
    QPointer<Store> self(this);
    auto it = m_parkings.find(userId);
    if (it == m_parkings.end() || it->writing)
        co_return;
    const auto writing = std::make_shared<Completion>();
    it->writing = writing;
    const quint64 version = it->version;
    it->writeVersion = version;
    const bool additions = it->additions;
    StoreSnapshot snapshot = it->snapshot;
    const qsizetype written = snapshot.queue.size();
    it->writeEdits = written;
    const QString container = AppGroup::containerURL();

    if (additions) {
        // Added to what is kept already: it is read again at each attempt, off the main thread.
        QFuture<std::optional<StoreSnapshot>> finding
            = QtConcurrent::run([container, userId] { return ParkedSession::find(container, userId); });
        std::optional<StoreSnapshot> kept = co_await finding;
        snapshot = ParkedSession::withAdditions(std::move(kept), snapshot);
    }
    QFuture<SnapshotFile::Outcome> saving = ParkedSession::save(container, std::move(snapshot));
    if (self && self->m_parkings.contains(userId))
        self->m_parkings[userId].write = saving;
    const SnapshotFile::Outcome outcome = co_await saving;
    if (outcome == SnapshotFile::Outcome::Written)
        TestPoints::reach("parked");
    if (!self) {
        writing->finish();
        co_return;
    }

    it = m_parkings.find(userId);
    // Taken in by the user's new session meanwhile: what was written is that session's to forget.
    if (it == m_parkings.end() || it->writing != writing) {
        writing->finish();
        co_return;
    }
    it->writing.reset();
    it->write = {};
    if (outcome == SnapshotFile::Outcome::Written) {
        if (it->holdsFile) {
            // The parked copy holds all the file held of the user, and more.
            it->holdsFile = false;
            SnapshotFile::remove(container);
        }
        if (additions)
            it->snapshot.queue.remove(0, written);
        const bool done = additions ? it->snapshot.queue.isEmpty() : it->version == version;
        if (done)
            m_parkings.erase(it);
        parkingsChanged();
        writing->finish();
        if (!done)
            writeParked(userId);
        co_return;
    }
    m_parkProblem = outcome == SnapshotFile::Outcome::NoSpace ? SaveProblem::DiskFull : SaveProblem::WriteFailed;
    updateSaveProblem();
    if (!m_parkRetryTimer->isActive())
        m_parkRetryTimer->start(m_parkRetry.next());
    writing->finish();
}

void Store::retryParkings()
{
    for (const QString& userId : m_parkings.keys())
        writeParked(userId);
}

QCoro::Task<std::optional<StoreSnapshot>> Store::takeParked(QString userId, std::optional<StoreSnapshot> left)
{
    QPointer<Store> self(this);
    // A write of the user's park under way ends first, so what it wrote is not taken twice.
    for (;;) {
        const auto it = m_parkings.constFind(userId);
        if (it == m_parkings.cend() || !it->writing)
            break;
        const std::shared_ptr<Completion> writing = it->writing;
        co_await Completion::wait(writing);
        if (!self)
            co_return std::nullopt;
    }
    std::optional<Parking> held;
    if (const auto it = m_parkings.constFind(userId); it != m_parkings.cend()) {
        held = *it;
        m_parkings.remove(userId);
        parkingsChanged();
    }
    // The whole session held here is newer than anything on disk.
    if (held && !held->additions)
        co_return held->snapshot;

    const QString container = AppGroup::containerURL();
    std::optional<StoreSnapshot> kept;
    if (QFileInfo::exists(SnapshotFile::path(ParkedSession::folder(container, userId)))) {
        QFuture<std::optional<StoreSnapshot>> finding
            = QtConcurrent::run([container, userId] { return ParkedSession::find(container, userId); });
        kept = co_await finding;
        if (!self)
            co_return std::nullopt;
    }
    // The copy kept aside wins a tie: a sign-out writes it after the file.
    if (left && (!kept || left->generation > kept->generation))
        kept = std::move(left);
    if (held)
        kept = ParkedSession::withAdditions(std::move(kept), held->snapshot);
    co_return kept;
}

QCoro::Task<std::optional<StoreSnapshot>> Store::readLeftSession()
{
    const QString container = AppGroup::containerURL();
    if (!QFileInfo::exists(SnapshotFile::path(container)))
        co_return std::nullopt;
    QPointer<Store> self(this);
    QFuture<std::optional<StoreSnapshot>> loading
        = QtConcurrent::run([container] { return SnapshotFile::load(container); });
    std::optional<StoreSnapshot> left = co_await loading;
    if (!self || !left || !left->me || left->queue.isEmpty() || self->m_parkings.contains(left->me->id))
        co_return std::nullopt;
    co_return left;
}

void Store::takeInParked(const QString& userId, std::optional<StoreSnapshot> parked)
{
    // Captures of the user that failed while the kept work was read were kept meanwhile: they join
    // it, and what they were written into goes with the rest.
    if (const auto it = m_parkings.constFind(userId); it != m_parkings.cend() && it->additions) {
        parked = ParkedSession::withAdditions(std::move(parked), it->snapshot);
        m_parkings.remove(userId);
        parkingsChanged();
    }
    setUserData(parked ? &*parked : nullptr);
    if (parked) {
        m_parkedToDiscard = userId;
        m_lastWritten.reset();
        schedulePersist();
    }
}
