#include "store.h"

#include "model/environment.h"
#include "platform/networkreachability.h"
#include "platform/pushregistrar.h"
#include "platform/reminderscheduling.h"
#include "platform/widgetreloader.h"
#include "store/parkedsession.h"
#include "store/retire.h"
#include "store/startmarks.h"
#include "store/taskkeys.h"
#include "store/testpoints.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QHashSeed>
#include <QNetworkInformation>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

template <typename Map> QVariantMap toVariantMap(const Map& map)
{
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), QVariant::fromValue(it.value()));
    return result;
}

template <typename List> QVariantList toVariantList(const List& list)
{
    QVariantList result;
    result.reserve(list.size());
    for (const auto& element : list)
        result.append(QVariant::fromValue(element));
    return result;
}

} // namespace

Store::Store(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(Environment::now())
{
    if (!m_options.reminders)
        m_options.reminders = std::make_shared<ReminderScheduling>();
    if (!m_options.widgets)
        m_options.widgets = std::make_shared<WidgetReloader>();
    if (!m_options.push)
        m_options.push = std::make_shared<PushRegistrar>();

    auto makeTimer = [this](std::chrono::milliseconds delay) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(delay);
        return timer;
    };
    m_pushTimer = makeTimer(m_options.pushDelay);
    m_pushMaxTimer = makeTimer(std::max(m_options.pushMaxWait, m_options.pushDelay));
    m_persistTimer = makeTimer(m_options.persistDelay);
    m_persistMaxTimer = makeTimer(std::max(m_options.persistMaxWait, m_options.persistDelay));
    m_sideEffectsTimer = makeTimer(m_options.sideEffectsDelay);
    // A debounce alone would wait for as long as edits keep coming; the longest wait caps it.
    auto pushNow = [this] {
        m_pushTimer->stop();
        m_pushMaxTimer->stop();
        sync();
    };
    connect(m_pushTimer, &QTimer::timeout, this, pushNow);
    connect(m_pushMaxTimer, &QTimer::timeout, this, pushNow);
    connect(m_persistTimer, &QTimer::timeout, this, &Store::persist);
    connect(m_persistMaxTimer, &QTimer::timeout, this, &Store::persist);
    connect(m_sideEffectsTimer, &QTimer::timeout, this, [this] { runSideEffects(); });
    m_saveRetryTimer = makeTimer(Backoff::firstWait);
    connect(m_saveRetryTimer, &QTimer::timeout, this, &Store::persist);
    m_parkRetryTimer = makeTimer(Backoff::firstWait);
    connect(m_parkRetryTimer, &QTimer::timeout, this, &Store::retryParkings);
    // The queue sent: parked work this session took in is on the server now.
    connect(this, &Store::lastSyncedAtChanged, this, [this] {
        if (m_parkedToDiscard)
            ParkedSession::discard(AppGroup::containerURL(), *std::exchange(m_parkedToDiscard, std::nullopt));
    });
    if (QNetworkInformation* information = NetworkReachability::information()) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability != QNetworkInformation::Reachability::Disconnected)
                    networkChanged();
            });
    }
}

Store::~Store()
{
    flushSnapshot();
    // No session outlives the store: whoever waits for its file gives up.
    ++m_session;
    endPersistedWaits();
}

namespace {
StoreOptions& sharedOptions()
{
    static StoreOptions options;
    return options;
}
} // namespace

void Store::setSharedOptions(Options options)
{
    sharedOptions() = std::move(options);
}

Store* Store::shared()
{
    // Never destroyed: the last snapshot is written when the application quits.
    static Store* const instance = [] {
        auto* store = new Store(sharedOptions());
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, store, &Store::flushSnapshot);
        return store;
    }();
    return instance;
}

// Observed fields

void Store::setPhase(Phase phase)
{
    // The views made for the first phase after the start find what was made beside the snapshot's
    // reading; then it is let go.
    {
        const TaskKeys::Handover handover(startKeys());
        writeObserved(m_phase, phase, &Store::phaseChanged);
    }
    retireOnWorker(std::exchange(m_startRead, {}));
}

void Store::setMe(const std::optional<Me>& me)
{
    const bool changed = m_me != me;
    m_me = me;
    // The lists go either way; the index they are cut from holds only for the same user.
    if (changed)
        m_listCache.clear();
    else
        m_listCache.dropLists();
    if (changed)
        Q_EMIT meChanged();
}

void Store::setTasks(const TaskMap& tasks)
{
    // An equal map is kept as it is, and so is the list index built from it.
    const bool changed = m_tasks != tasks;
    if (changed) {
        m_tasks = tasks;
        rehashTasks();
        m_listCache.clear();
        Q_EMIT taskRecordsWritten({}, true);
    }
    tasksWritten();
    if (changed)
        Q_EMIT tasksChanged();
}

void Store::setComments(const QHash<QString, Comment>& comments)
{
    const bool changed = m_comments != comments;
    m_comments = comments;
    commentsWritten();
    if (changed)
        Q_EMIT commentsChanged();
}

void Store::setMembers(const QHash<QString, Member>& members)
{
    writeObserved(m_members, members, &Store::membersChanged);
}

void Store::setNotifications(const QHash<QString, AppNotification>& notifications)
{
    const bool changed = m_notifications != notifications;
    m_notifications = notifications;
    notificationsWritten();
    if (changed)
        Q_EMIT notificationsChanged();
}

void Store::modifyNotification(const QString& id, const std::function<void(AppNotification&)>& change)
{
    const auto it = m_notifications.find(id);
    if (it != m_notifications.end())
        change(*it);
    notificationsWritten();
    Q_EMIT notificationsChanged();
}

void Store::setOnline(bool online)
{
    writeObserved(m_online, online, &Store::onlineChanged);
}

void Store::setConnections(const QList<Connection>& connections)
{
    writeObserved(m_connections, connections, &Store::connectionsChanged);
}

void Store::setConnectionsAvailable(Available available)
{
    m_connectionsAvailable = available;
    Q_EMIT connectionsAvailableChanged();
}

void Store::setLastSyncedAt(const std::optional<QDateTime>& at)
{
    writeObserved(m_lastSyncedAt, at, &Store::lastSyncedAtChanged);
}

void Store::setCursor(qint64 cursor)
{
    writeObserved(m_cursor, cursor, &Store::cursorChanged);
}

void Store::setQueue(const QList<Mutation>& queue)
{
    writeObserved(m_queue, queue, &Store::queueChanged);
}

void Store::setClock(const QDateTime& clock)
{
    writeObserved(m_clock, clock, &Store::clockChanged);
}

void Store::setSaveProblem(SaveProblem problem)
{
    writeObserved(m_saveProblem, problem, &Store::saveProblemChanged);
}

void Store::setLocalDataDamaged(bool damaged)
{
    writeObserved(m_localDataDamaged, damaged, &Store::localDataDamagedChanged);
}

void Store::setWaitingForServer(bool waiting)
{
    writeObserved(m_waitingForServer, waiting, &Store::waitingForServerChanged);
}

// Writes of single entries, and the caches and key that follow them

void Store::tasksWritten()
{
    m_listCache.dropLists();
    m_unreadTasksCache.reset();
}

void Store::commentsWritten()
{
    m_commentCountsCache.reset();
    m_firstCommentCache.reset();
}

void Store::notificationsWritten()
{
    m_unreadTasksCache.reset();
}

void Store::rehashTasks()
{
    size_t combined = 0;
    for (auto it = m_tasks.cbegin(); it != m_tasks.cend(); ++it)
        combined ^= it.record()->hash;
    m_tasksHash = combined;
}

void Store::storeTask(const TaskItem& task)
{
    const auto it = m_tasks.constFind(task.id);
    if (it == m_tasks.cend() || *it != task)
        putTask(TaskMap::makeRecord(task));
}

void Store::storeTask(TaskMap::Record record)
{
    const auto it = m_tasks.constFind(record->task.id);
    if (it != m_tasks.cend() && (it.record() == record || *it == record->task))
        return;
    putTask(std::move(record));
}

void Store::putTask(TaskMap::Record record)
{
    const QString id = record->task.id;
    const auto it = m_tasks.constFind(id);
    TaskMap::Record before;
    if (it != m_tasks.cend()) {
        before = it.record();
        m_tasksHash ^= before->hash;
    }
    m_tasksHash ^= record->hash;
    m_listCache.noteChange(before, record);
    Q_EMIT taskRecordsWritten({TaskChange{before, record}}, false);
    m_tasks.insert(id, std::move(record));
}

void Store::removeTask(const QString& id)
{
    const auto it = m_tasks.constFind(id);
    if (it == m_tasks.cend())
        return;
    m_tasksHash ^= it.record()->hash;
    m_listCache.noteChange(it.record(), nullptr);
    Q_EMIT taskRecordsWritten({TaskChange{it.record(), nullptr}}, false);
    m_tasks.erase(it);
}

qint64 Store::sideEffectsKey() const
{
    size_t key = QtPrivate::QHashCombine{}(QHashSeed::globalSeed(), m_tasksHash);
    if (m_me) {
        key = QtPrivate::QHashCombine{}(key, 1);
        key = QtPrivate::QHashCombine{}(key, m_me->id);
    } else {
        key = QtPrivate::QHashCombine{}(key, 0);
    }
    return qint64(key);
}

void Store::emptyUserData()
{
    setMe(std::nullopt);
    setUserData(nullptr);
}

void Store::setUserData(const StoreSnapshot* snapshot)
{
    setTasks(snapshot ? snapshot->tasks : TaskMap());
    setComments(snapshot ? snapshot->comments : QHash<QString, Comment>());
    setMembers(snapshot ? snapshot->members : QHash<QString, Member>());
    setNotifications(snapshot ? snapshot->notifications.value_or(QHash<QString, AppNotification>())
                              : QHash<QString, AppNotification>());
    setCursor(snapshot ? snapshot->cursor : 0);
    setQueue(snapshot ? snapshot->queue : QList<Mutation>());
}

void Store::beginSession()
{
    ++m_session;
    m_parkedToDiscard.reset();
    endPersistedWaits();
    // The run keeps going to its end but changes nothing any more; the new session starts its own.
    if (m_syncRun) {
        m_syncRun.reset();
        Q_EMIT syncTaskChanged();
    }
}

// Start-up, sign-in and connections

APIClient Store::client(const std::optional<QString>& token) const
{
    return APIClient{AppGroup::serverURL(), token};
}

QCoro::Task<AppGroup::TokenRead> Store::readToken()
{
    // A token written a moment ago must be the one read.
    if (const auto writing = m_lastTokenWrite)
        co_await Completion::wait(writing);
    auto reading = AppGroup::token();
    co_return co_await std::move(reading);
}

QCoro::Task<Keychain::WriteResult> Store::writeToken(std::optional<QString> token)
{
    // Keyring writes go out in the order they were made, so a sign-out followed by a sign-in
    // never ends with the token removed.
    const auto previous = m_lastTokenWrite;
    const auto mine = std::make_shared<Completion>();
    m_lastTokenWrite = mine;
    if (previous)
        co_await Completion::wait(previous);
    auto writing = AppGroup::setToken(std::move(token));
    const Keychain::WriteResult result = co_await std::move(writing);
    mine->finish();
    co_return result;
}

void Store::startDetached(QCoro::Task<> (Store::*operation)())
{
    QPointer<Store> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, operation] {
            if (self)
                (self.data()->*operation)();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> Store::start()
{
    if (const auto running = m_startup) {
        co_await Completion::wait(running);
        co_return;
    }
    const auto startup = std::make_shared<Completion>();
    m_startup = startup;
    // Everything after the first suspension may outlive the store.
    auto body = runStart();
    co_await std::move(body);
    startup->finish();
}

QCoro::Task<> Store::runStart()
{
    QPointer<Store> self(this);
    const quint64 session = m_session;
    auto stale = [&] { return !self || self->m_session != session; };

    // The file is read and decoded while the keyring answers.
    QFuture<std::shared_ptr<SnapshotRead>> snapshot = readSnapshot(m_clock);
    auto reading = readToken();
    const AppGroup::TokenRead stored = co_await std::move(reading);
    StartMarks::mark("token");
    if (stale())
        co_return;
    if (!stored.keyringReadable()) {
        // A locked or unreachable keyring is not a sign-out: keep the user and the queue, work
        // offline, and let a later sync try the keyring again.
        auto loading = loadSnapshot(std::move(snapshot));
        if (!co_await std::move(loading))
            co_return;
        setOnline(false);
        setPhase(m_me ? Phase::Ready : Phase::SignedOut);
        co_return;
    }
    if (!stored.token) {
        setPhase(Phase::SignedOut);
        co_return;
    }

    auto loading = loadSnapshot(std::move(snapshot));
    if (!co_await std::move(loading))
        co_return;
    const quint64 loaded = m_session;
    if (m_me)
        setPhase(Phase::Ready);
    // Any write of the token since it was read began another session, which ends this start.
    if (m_session != loaded)
        co_return;

    auto fetching = fetchStartUser(*stored.token);
    const std::optional<FetchedUser> answer = co_await std::move(fetching);
    if (!answer || !self || self->m_session != loaded)
        co_return;
    if (!answer->me) {
        if (answer->unauthorized) {
            endSession(SignOutCause::Refused);
        } else {
            setOnline(false);
            setPhase(m_me ? Phase::Ready : Phase::SignedOut);
        }
        co_return;
    }
    const Me& fetched = *answer->me;

    if (m_me && m_me->id != fetched.id) {
        // The snapshot belongs to another account: none of it may reach this one. Its unsent
        // edits wait for their owner's next sign-in, as after an expired token.
        parkSession();
        emptyUserData();
        beginSession();
    }
    if (!m_me) {
        // However this session began, what was kept for the user comes back: the unsent edits of
        // a sign-out that ended before the token went, or of another account's start.
        const quint64 taken = m_session;
        auto taking = takeParked(fetched.id, std::nullopt);
        const std::optional<StoreSnapshot> parked = co_await std::move(taking);
        if (!self || self->m_session != taken)
            co_return;
        takeInParked(fetched.id, parked);
    }
    const quint64 signedIn = m_session;
    setMe(fetched);
    setPhase(Phase::Ready);
    startDetached(&Store::loadConnections);

    const QString deviceZone = QString::fromUtf8(Environment::timeZone().id());
    if (m_me && m_me->timezone != deviceZone) {
        try {
            auto again = readToken();
            const AppGroup::TokenRead current = co_await std::move(again);
            if (current.keyringReadable() && self && self->m_session == signedIn) {
                auto updating = client(current.token).updateTimezone(QString::fromUtf8(Environment::timeZone().id()));
                const Me updated = co_await std::move(updating);
                if (self && self->m_session == signedIn && self->m_me && self->m_me->id == updated.id)
                    setMe(updated);
            }
        } catch (...) {
            // The user keeps the stored time zone.
        }
        if (!self || self->m_session != signedIn)
            co_return;
    }

    schedulePersist();
    auto syncing = sync();
    co_await std::move(syncing);
}

QCoro::Task<std::optional<Store::FetchedUser>> Store::fetchStartUser(QString token)
{
    QPointer<Store> self(this);
    const quint64 session = m_session;
    // With no user to show, only the server can say who holds the stored token: the start waits
    // for it rather than show the sign-in screen while a sign-in is stored, and asks again sooner
    // when the network changes.
    const bool onlyTheServerKnowsTheUser = !m_me;
    Backoff retry;
    FetchedUser answer;
    for (;;) {
        try {
            auto fetching = client(token).sendFetchMe();
            answer.me = co_await std::move(fetching);
        } catch (const APIError& error) {
            answer.unauthorized = error.kind() == APIError::Kind::Unauthorized;
        } catch (...) { }
        if (!self || self->m_session != session)
            co_return std::nullopt;
        if (answer.me || answer.unauthorized || !onlyTheServerKnowsTheUser)
            break;
        setOnline(false);
        setWaitingForServer(true);
        auto waiting = waitToRetry(retry.next());
        co_await std::move(waiting);
        if (!self || self->m_session != session)
            co_return std::nullopt;
    }
    setWaitingForServer(false);
    co_return answer;
}

QCoro::Task<> Store::waitToRetry(std::chrono::milliseconds wait)
{
    QPointer<Store> self(this);
    const auto woken = std::make_shared<Completion>();
    m_retryWait = woken;
    QTimer::singleShot(wait, this, [woken] { woken->finish(); });
    co_await Completion::wait(woken);
    if (self && self->m_retryWait == woken)
        self->m_retryWait.reset();
}

void Store::networkChanged()
{
    if (const auto waiting = std::exchange(m_retryWait, nullptr))
        waiting->finish();
}

QCoro::Task<bool> Store::didSignIn(QString token, Me me)
{
    QPointer<Store> self(this);
    beginSession();
    const quint64 session = m_session;
    // A start-up that has not run yet must never load a snapshot over this session.
    if (!m_startup) {
        m_startup = std::make_shared<Completion>();
        m_startup->finish();
    }
    auto storing = writeToken(std::move(token));
    const Keychain::WriteResult stored = co_await std::move(storing);
    // Without the token in the keyring nothing could be sent and the next start would find no
    // session: the sign-in does not happen, and the store stays as it was.
    if (!self || stored.status != Keychain::Status::Ok)
        co_return false;
    // Overtaken by a later sign-in or a sign-out, which decides the state now.
    if (self->m_session != session)
        co_return true;

    // A session that ended without finishing its sign-out (a kill) left its unsent edits in the
    // snapshot file: they are this user's to take, or go aside for their own user.
    auto reading = readLeftSession();
    std::optional<StoreSnapshot> left = co_await std::move(reading);
    if (!self || self->m_session != session)
        co_return true;
    if (left && left->me->id != me.id) {
        const QString owner = left->me->id;
        keepParked(owner, *std::exchange(left, std::nullopt), true);
    }
    // What was kept for this user comes back; the file and the parked copy go once the queue is
    // written again or sent.
    auto taking = takeParked(me.id, std::move(left));
    const std::optional<StoreSnapshot> parked = co_await std::move(taking);
    if (!self || self->m_session != session)
        co_return true;
    setMe(me);
    takeInParked(me.id, parked);
    setPhase(Phase::Ready);
    Q_EMIT signedIn();
    const auto push = m_options.push;
    QMetaObject::invokeMethod(
        this, [push] { push->registerForPushIfAuthorized(); }, Qt::QueuedConnection);
    if (m_parkedToDiscard)
        persist();
    auto claiming = AppGroup::claimCaptures(me.id);
    co_await std::move(claiming);
    if (!self || self->m_session != session)
        co_return true;
    auto syncing = sync();
    co_await std::move(syncing);
    co_return true;
}

void Store::tick()
{
    const QDateTime now = Environment::now();
    // The whole minute, not its field: a clock that jumps by whole hours (a resume from suspend)
    // is a new minute too. Zone offsets are whole minutes, so local minutes start with UTC's.
    const auto minute = [](const QDateTime& at) { return at.isValid() ? at.toSecsSinceEpoch() / 60 : -1; };
    if (minute(now) == minute(m_clock))
        return;
    // The index stays: its next reader moves only the tasks that the new minute made late, and
    // builds afresh on a new day.
    m_listCache.dropLists();
    setClock(now);
}

QCoro::Task<> Store::loadConnections()
{
    return fetchConnections(std::nullopt);
}

QCoro::Task<> Store::loadConnectionsFor(const QObject* view)
{
    return fetchConnections(QPointer<const QObject>(view));
}

QCoro::Task<> Store::fetchConnections(std::optional<QPointer<const QObject>> requester)
{
    QPointer<Store> self(this);
    auto wanted = [&] { return self && (!requester || !requester->isNull()); };
    try {
        auto reading = readToken();
        const AppGroup::TokenRead stored = co_await std::move(reading);
        if (!wanted() || !stored.keyringReadable())
            co_return;
        auto loading = client(stored.token).sendListConnections();
        const APIClient::ConnectionsReply reply = co_await std::move(loading);
        if (!wanted())
            co_return;
        setConnections(reply.connections);
        setConnectionsAvailable(reply.available);
    } catch (...) {
        // The previous connections stay.
    }
}

QCoro::Task<> Store::syncConnections()
{
    QPointer<Store> self(this);
    try {
        auto reading = readToken();
        const AppGroup::TokenRead stored = co_await std::move(reading);
        if (self && stored.keyringReadable()) {
            auto asking = client(stored.token).sendSyncConnections();
            co_await std::move(asking);
        }
    } catch (...) { }
    if (!self)
        co_return;
    auto syncing = sync();
    co_await std::move(syncing);
}

// Sign-out

void Store::signOut()
{
    endSession(SignOutCause::User);
}

void Store::endSession([[maybe_unused]] SignOutCause cause)
{
    // What a sign-out keeps of the user's work, whatever its cause (the user asked, offline or
    // not, or the server no longer takes the token): the waiting captures stay in the outbox,
    // each naming the user it waits for, and the unsent queue is kept aside with its snapshot, for
    // the same user's next sign-in; nobody else's sign-in sees it. A kill at any point leaves
    // it where the user's next session finds it: in the snapshot file until the parked copy has
    // landed, then in the parked copy.
    parkSession();
    beginSession();
    writeToken(std::nullopt);
    emptyUserData();
    m_movedTasks.clear();
    setPhase(Phase::SignedOut);
    Q_EMIT signedOut();
    scheduleSideEffects();
    TestPoints::reach("signed-out");
}

// Views

QVariant Store::qmlMe() const
{
    return m_me ? QVariant::fromValue(*m_me) : QVariant();
}

QVariantMap Store::qmlTasks() const
{
    return toVariantMap(m_tasks);
}

QVariantMap Store::qmlComments() const
{
    return toVariantMap(m_comments);
}

QVariantMap Store::qmlMembers() const
{
    return toVariantMap(m_members);
}

QVariantMap Store::qmlNotifications() const
{
    return toVariantMap(m_notifications);
}

QVariantList Store::qmlConnections() const
{
    return toVariantList(m_connections);
}

QVariantMap Store::qmlConnectionsAvailable() const
{
    return {{u"gmail"_s, m_connectionsAvailable.gmail}, {u"slack"_s, m_connectionsAvailable.slack}};
}

QVariant Store::qmlLastSyncedAt() const
{
    return m_lastSyncedAt ? QVariant(*m_lastSyncedAt) : QVariant();
}

QVariantList Store::qmlQueue() const
{
    return toVariantList(m_queue);
}

QVariant Store::qmlLastSideEffectsKey() const
{
    return m_lastSideEffectsKey ? QVariant(*m_lastSideEffectsKey) : QVariant();
}
