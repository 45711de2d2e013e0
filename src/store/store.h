#pragma once

#include "api/apiclient.h"
#include "api/appgroup.h"
#include "model/appnotification.h"
#include "model/area.h"
#include "model/comment.h"
#include "model/connection.h"
#include "model/jsonvalue.h"
#include "model/me.h"
#include "model/member.h"
#include "model/mutation.h"
#include "model/repeatrule.h"
#include "model/syncpage.h"
#include "model/taskitem.h"
#include "store/backoff.h"
#include "store/captureoutcome.h"
#include "store/completion.h"
#include "store/duerule.h"
#include "store/listcache.h"
#include "store/preparedpage.h"
#include "store/snapshot.h"
#include "store/taskmap.h"
#include "store/taskpreview.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class ReminderScheduling;
class WidgetReloader;
class PushRegistrar;
struct StoreSnapshot;

/// What a `Store` is built with. The app takes the defaults; tests shorten the waits and count the
/// side effects. The container folder, the keyring and the server address come from `AppGroup`.
struct StoreOptions
{
    /// The sync that follows the last queued mutation.
    std::chrono::milliseconds pushDelay{400};
    /// The longest a queued mutation waits for its sync while edits keep restarting the delay.
    std::chrono::milliseconds pushMaxWait{2000};
    /// The snapshot write that follows the last request to persist.
    std::chrono::milliseconds persistDelay{250};
    /// The longest a change waits for its snapshot write while changes keep restarting the delay.
    std::chrono::milliseconds persistMaxWait{1000};
    /// The reminder rescheduling and widget reload that follow a change of the tasks or the user.
    std::chrono::milliseconds sideEffectsDelay{600};
    /// Null means the do-nothing base of each interface.
    std::shared_ptr<ReminderScheduling> reminders;
    std::shared_ptr<WidgetReloader> widgets;
    std::shared_ptr<PushRegistrar> push;
};

/// The application state: the signed-in user, every task, comment, member and notification, the
/// offline mutation queue and the sync with the server. One object on the main thread. Every edit
/// applies at once and queues one mutation; a debounced sync sends the queue and pulls the server's
/// changes; a debounced snapshot keeps the state across restarts.
///
/// Each observed field is a property whose setter notifies only when the value changed, while the
/// caches derived from the field are emptied on every write, equal or not.
class Store : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QVariant me READ qmlMe NOTIFY meChanged)
    Q_PROPERTY(QVariantMap tasks READ qmlTasks NOTIFY tasksChanged)
    Q_PROPERTY(QVariantMap comments READ qmlComments NOTIFY commentsChanged)
    Q_PROPERTY(QVariantMap members READ qmlMembers NOTIFY membersChanged)
    Q_PROPERTY(QVariantMap notifications READ qmlNotifications NOTIFY notificationsChanged)
    /// Whether the application is active; written by the shell, read by its polling loop. Not observed.
    Q_PROPERTY(bool inForeground READ inForeground WRITE setInForeground)
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
    Q_PROPERTY(QVariantList connections READ qmlConnections NOTIFY connectionsChanged)
    /// {gmail, slack}: the providers the server offers to connect.
    Q_PROPERTY(QVariantMap connectionsAvailable READ qmlConnectionsAvailable NOTIFY connectionsAvailableChanged)
    /// The time of the last successful sync, or undefined.
    Q_PROPERTY(QVariant lastSyncedAt READ qmlLastSyncedAt NOTIFY lastSyncedAtChanged)
    Q_PROPERTY(qint64 cursor READ cursor NOTIFY cursorChanged)
    Q_PROPERTY(QVariantList queue READ qmlQueue NOTIFY queueChanged)
    /// Whether a sync is running.
    Q_PROPERTY(bool syncing READ isSyncing NOTIFY syncTaskChanged)
    /// Numbers of the latest armed debounced jobs; a new number means a new job replaced the old one.
    Q_PROPERTY(qint64 pushDebounce READ pushDebounceJob NOTIFY pushDebounceChanged)
    Q_PROPERTY(qint64 sideEffects READ sideEffectsJob NOTIFY sideEffectsChanged)
    Q_PROPERTY(qint64 persistDebounce READ persistDebounceJob NOTIFY persistDebounceChanged)
    Q_PROPERTY(QVariant lastSideEffectsKey READ qmlLastSideEffectsKey NOTIFY lastSideEffectsKeyChanged)
    /// The minute clock: the time of the last minute change seen by `tick()`.
    Q_PROPERTY(QDateTime clock READ clock NOTIFY clockChanged)
    /// The start found the local data damaged and kept what it could: the window says so once,
    /// until `dismissLocalDataNotice()`.
    Q_PROPERTY(bool localDataDamaged READ localDataDamaged NOTIFY localDataDamagedChanged)
    /// Why the latest snapshot write, or the keeping aside of a signed-out user's unsent edits, did
    /// not land, until one does. The store keeps trying.
    Q_PROPERTY(SaveProblem saveProblem READ saveProblem NOTIFY saveProblemChanged)
    /// The start has a stored sign-in but no user to show and the server does not answer: it keeps
    /// asking, and the loading screen says so.
    Q_PROPERTY(bool waitingForServer READ waitingForServer NOTIFY waitingForServerChanged)

    // Feed, due items and assistants, computed afresh at each read
    /// The feed: `AppNotification`s whose task is present, newest first.
    Q_PROPERTY(QVariantList inbox READ qmlInbox NOTIFY inboxChanged)
    /// The unread entries of `inbox`.
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY inboxChanged)
    /// The `TaskItem`s due at the minute clock, earliest first.
    Q_PROPERTY(QVariantList dueItems READ qmlDueItems NOTIFY dueItemsChanged)
    /// The `Member`s whose role is exactly "assistant", by name.
    Q_PROPERTY(QVariantList assistants READ qmlAssistants NOTIFY membersChanged)

public:
    enum class Phase
    {
        /// The start-up has not decided yet.
        Loading,
        /// Nobody is signed in.
        SignedOut,
        /// A user is known.
        Ready,
    };
    Q_ENUM(Phase)

    enum class SaveProblem
    {
        None,
        /// The disk (or the user's quota) has no room for the snapshot.
        DiskFull,
        /// Any other failure of the write.
        WriteFailed,
    };
    Q_ENUM(SaveProblem)

    using Options = StoreOptions;
    using Available = APIClient::ConnectionsReply::Available;
    /// Each list's ordered content, by the list's key, sharing one copy of the tasks.
    using ListCache = ::ListCache;

    /// At most this many mutations travel in one push request.
    static constexpr qsizetype pushBatchSize = 200;
    /// Pages of the server's changes read in one sync are merged together, as one change of the
    /// store, up to this many tasks.
    static constexpr qsizetype pageBatchTasks = 16384;

    explicit Store(Options options = {}, QObject* parent = nullptr);
    /// Writes a snapshot that is still waiting for its debounce, so a quit keeps the last edits.
    ~Store() override;

    /// The application's store, made on first use and kept for the life of the process.
    static Store* shared();
    /// What `shared()` builds its store with; set by the composition root before the first use.
    static void setSharedOptions(Options options);

    // Observed fields

    Phase phase() const { return m_phase; }
    const std::optional<Me>& me() const { return m_me; }
    const TaskMap& tasks() const { return m_tasks; }
    const QHash<QString, Comment>& comments() const { return m_comments; }
    const QHash<QString, Member>& members() const { return m_members; }
    const QHash<QString, AppNotification>& notifications() const { return m_notifications; }
    bool online() const { return m_online; }
    const QList<Connection>& connections() const { return m_connections; }
    Available connectionsAvailable() const { return m_connectionsAvailable; }
    const std::optional<QDateTime>& lastSyncedAt() const { return m_lastSyncedAt; }
    qint64 cursor() const { return m_cursor; }
    const QList<Mutation>& queue() const { return m_queue; }
    bool isSyncing() const { return m_syncRun != nullptr; }
    qint64 pushDebounceJob() const { return m_pushDebounceJob; }
    qint64 sideEffectsJob() const { return m_sideEffectsJob; }
    qint64 persistDebounceJob() const { return m_persistDebounceJob; }
    std::optional<qint64> lastSideEffectsKey() const { return m_lastSideEffectsKey; }
    QDateTime clock() const { return m_clock; }
    bool localDataDamaged() const { return m_localDataDamaged; }
    SaveProblem saveProblem() const { return m_saveProblem; }
    bool waitingForServer() const { return m_waitingForServer; }

    // Writes of the observed fields, used by the operations below (and by tests). Each notifies
    // only on a real change and empties the field's caches on every call.

    void setPhase(Phase phase);
    void setMe(const std::optional<Me>& me);
    void setTasks(const TaskMap& tasks);
    void setComments(const QHash<QString, Comment>& comments);
    void setMembers(const QHash<QString, Member>& members);
    void setNotifications(const QHash<QString, AppNotification>& notifications);
    void setOnline(bool online);
    void setConnections(const QList<Connection>& connections);
    /// Notifies on every write, equal or not.
    void setConnectionsAvailable(Available available);
    void setLastSyncedAt(const std::optional<QDateTime>& at);
    void setCursor(qint64 cursor);
    void setQueue(const QList<Mutation>& queue);
    void setClock(const QDateTime& clock);
    void setLocalDataDamaged(bool damaged);
    void setSaveProblem(SaveProblem problem);
    void setWaitingForServer(bool waiting);
    /// The user has seen that some local data could not be read.
    Q_INVOKABLE void dismissLocalDataNotice() { setLocalDataDamaged(false); }
    /// In-place change of one notification: notifies on every use.
    void modifyNotification(const QString& id, const std::function<void(AppNotification&)>& change);

    bool inForeground() const { return m_inForeground; }
    void setInForeground(bool inForeground) { m_inForeground = inForeground; }

    // Derived caches, filled by the list and comment queries. Emptying one never changes what a
    // view shows; it only makes the next reader rebuild it.

    ListCache& listCache() { return m_listCache; }
    std::optional<QHash<QString, qint64>>& commentCountsCache() { return m_commentCountsCache; }
    std::optional<QHash<QString, Comment>>& firstCommentCache() { return m_firstCommentCache; }
    std::optional<QSet<QString>>& unreadTasksCache() { return m_unreadTasksCache; }

    // Start-up, sign-in and connections

    /// Decides the phase from the stored token, the snapshot and the server's user, then syncs.
    /// Runs once per store: a later call waits for the first one and changes nothing.
    QCoro::Task<> start();
    /// Takes over after a successful sign-in: stores the token, starts from empty data (or from
    /// what this user's expired session left queued) and syncs. False when the keyring did not
    /// take the token: the sign-in has not happened and the store is as it was.
    QCoro::Task<bool> didSignIn(QString token, Me me);
    /// Advances the minute clock; a new minute empties the list cache.
    Q_INVOKABLE void tick();
    /// The network changed: a start waiting for the server asks it again now.
    void networkChanged();
    /// Reloads the connected accounts; a failure keeps the previous ones.
    QCoro::Task<> loadConnections();
    /// `loadConnections` on behalf of a view: an answer that arrives after `view` has gone
    /// changes nothing, as if the request had been cancelled with it.
    QCoro::Task<> loadConnectionsFor(const QObject* view);
    /// Asks the server to fetch starred items now, then syncs.
    QCoro::Task<> syncConnections();

    // Task edits: applied at once, each queueing one mutation.

    /// Gathers the task edits made while it lives into one change: `tasksChanged` and the queue's
    /// change come once, when the outermost scope ends, with every mutation in the order made.
    /// Without it, a bulk action over N tasks would refresh every list view N times.
    class Batch
    {
    public:
        explicit Batch(Store& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        QPointer<Store> m_store;
    };
    /// Whether a `Batch` is open.
    bool inBatch() const { return m_batchDepth > 0; }
    /// Whether the change being announced comes from a page of the server's changes, not from
    /// an action taken here.
    bool mergingPage() const { return m_mergingPage; }

    /// Applies `patch` to the task and queues it unchanged. Nothing happens for an unknown id.
    void update(const QString& id, const JSONObject& patch);
    void setReminder(const QString& id, const std::optional<QDateTime>& at);
    void setDueDate(const QString& id, const std::optional<QDateTime>& date);
    void setArea(const QString& id, std::optional<Area> area);
    void setRepeat(const QString& id, const std::optional<RepeatRule>& rule);
    Q_INVOKABLE void toggleDone(const QString& id);
    /// Removes the task and queues its deletion, also for an id the store does not hold.
    Q_INVOKABLE void deleteTask(const QString& id);
    /// Makes a task of the signed-in user; the result is its id, or empty when nobody is signed in.
    QString addTask(const QString& title, const JSONObject& patch = {});
    /// What `addTasks` makes one task of.
    struct NewTask
    {
        QString title;
        JSONObject patch;
    };
    /// `addTask` for several tasks with one change of the tasks and one of the queue. The result
    /// holds each task's id in order; every id is empty when nobody is signed in.
    QStringList addTasks(const QList<NewTask>& tasks);
    /// Marks the notifications read now, queueing one mutation per notification still unread.
    void markNotificationsRead(const QStringList& ids);

    /// Forgets the token and all of the user's data at once. The unsent edits are kept aside for the
    /// same user's next sign-in, written off the main thread; until they are on disk the snapshot
    /// file stays, and while the disk does not take them they are held in memory and written again
    /// and again. The waiting captures stay: each is sent once the user it was made for is signed
    /// in again.
    Q_INVOKABLE void signOut();

    // Queue, sync and persistence

    /// Appends a mutation, then schedules the snapshot, the side effects and the sync.
    void enqueue(const Mutation& mutation);
    /// Appends the mutations in order, as one change of the queue.
    void enqueue(const QList<Mutation>& mutations);
    /// Runs one whole sync (push, outbox, pull), or joins the one that is running, and returns
    /// when it has ended. Its outcome shows in `online`, `lastSyncedAt` and a sign-out on 401.
    QCoro::Task<> sync();
    /// Merges one page of the server's changes.
    void applyPage(const SyncPage& page);
    /// Merges a page made ready with `PreparedPage::prepare` (against these tasks or earlier ones).
    /// A page merged ahead into the state the store still holds is taken in one step.
    void applyPage(const PreparedPage& page);
    /// The state a page arriving now is made ready against.
    PageBasis pageBasis() const;
    /// Writes the snapshot after the persist delay, with the state at the end of the wait.
    void schedulePersist();
    /// Writes a snapshot still waiting for its delay now, and the unsent edits of signed-out sessions
    /// not yet on disk, and waits for both; used when quitting.
    void flushSnapshot();
    /// Returns once a snapshot holding every change made before the call is on disk, writing at
    /// once what waits for its delay: true then. A failed write does not end the wait, the next
    /// one that lands does; false when the session ends first (a sign-out) or the store goes.
    /// For work outside the store that may only follow once its changes are safe.
    QCoro::Task<bool> persisted();
    /// Reschedules reminders and reloads widgets after the side-effect delay, when the tasks or the
    /// user's id changed since the last call.
    void scheduleSideEffects();

    // Capture

    /// Makes a task of one captured sentence at once, then lets the server make it and puts the
    /// server's copy in its place. When the server cannot be reached or refuses, the task is queued
    /// for the next sync and the store goes offline. The result is the sentence to show: the
    /// server's message, the offline notice, or empty when nobody is signed in. Never fails.
    /// `title` absent or empty takes `text` as the title; only the day of `dueDate` counts.
    QCoro::Task<QString> capture(QString text, QString source, std::optional<Area> area,
        std::optional<QDateTime> remindAt, std::optional<QDateTime> dueDate, std::optional<RepeatRule> repeatRule,
        std::optional<QString> title);
    /// `capture`, also telling where the task lives afterwards.
    QCoro::Task<CaptureOutcome> captureTask(QString text, QString source, std::optional<Area> area,
        std::optional<QDateTime> remindAt, std::optional<QDateTime> dueDate, std::optional<RepeatRule> repeatRule,
        std::optional<QString> title);
    /// `capture` for views: returns the new task's id at once (empty when nobody is signed in) and
    /// reports the end with `captureFinished`. `area` is "work" or "perso", `repeatRule` a
    /// `RepeatRule` or its JSON object, `title` a string; anything else counts as absent.
    Q_INVOKABLE QString startCapture(const QString& text, const QString& source, const QVariant& area,
        const QVariant& remindAt, const QVariant& dueDate, const QVariant& repeatRule, const QVariant& title);

    // Comments, unread state and previews. The counts, first comments and unread tasks are
    // kept in caches that each write of their collection empties; views re-read on
    // `commentsChanged`, `notificationsChanged`, `membersChanged` and `meChanged`.

    /// Adds the signed-in user's comment to a task and queues it. Nothing happens while signed out.
    Q_INVOKABLE void addComment(const QString& taskId, const QString& body);
    /// The task's comments, oldest first.
    QList<Comment> comments(const QString& taskId) const;
    /// `comments(taskId)` as `Comment` values.
    Q_INVOKABLE QVariantList commentsFor(const QString& taskId) const;
    Q_INVOKABLE qint64 commentCount(const QString& taskId);
    /// Marks every unread notification about the task read.
    Q_INVOKABLE void markRead(const QString& taskId);
    /// Whether a notification about the task is unread, whether or not the task is present.
    Q_INVOKABLE bool hasUnread(const QString& taskId);
    /// The line under the task's title, or none.
    std::optional<TaskPreview> preview(const TaskItem& task);
    /// The preview of the task with this id as {author: string or null, text}, or undefined.
    Q_INVOKABLE QVariant previewOf(const QString& taskId);

    // Feed, due items and assistants

    /// The notifications whose task is present, newest `createdAt` first.
    QList<AppNotification> inbox() const;
    int unreadCount() const;
    /// Open and canceled tasks of the user (or of nobody) whose reminder is at or before the
    /// minute clock, or whose deadline is the clock's day or earlier; by reminder, else deadline.
    QList<TaskItem> dueItems() const;
    /// The due tasks counted ahead, beside the start's reading of the snapshot, while the first
    /// views are made and the tasks are still the ones read; else an empty tally, which counts at
    /// its first use.
    DueTally dueTally() const;
    QList<Member> assistants() const;

Q_SIGNALS:
    void phaseChanged();
    void meChanged();
    void tasksChanged();
    void commentsChanged();
    void membersChanged();
    void notificationsChanged();
    void onlineChanged();
    void connectionsChanged();
    void connectionsAvailableChanged();
    void lastSyncedAtChanged();
    void cursorChanged();
    void queueChanged();
    void syncTaskChanged();
    void pushDebounceChanged();
    void sideEffectsChanged();
    void persistDebounceChanged();
    void lastSideEffectsKeyChanged();
    void clockChanged();
    void localDataDamagedChanged();
    void saveProblemChanged();
    void waitingForServerChanged();
    /// The writes behind a change of the tasks, for readers that follow them instead of reading
    /// every task again: the records before and after of each task written, in order; when the
    /// whole collection was replaced, no changes and `replaced`. Comes no later than the
    /// `tasksChanged` that announces them.
    void taskRecordsWritten(const QList<TaskChange>& changes, bool replaced);
    /// The notifications or the tasks changed.
    void inboxChanged();
    /// The tasks, the user or the minute clock changed.
    void dueItemsChanged();
    /// A capture begun with `startCapture` has settled: `id` is where the task lives now.
    void captureFinished(const QString& localId, const QString& id, const QString& message);
    /// A user has just signed in here (the token is stored), not a start that found one.
    void signedIn();
    /// The session has just ended, whatever its cause.
    void signedOut();

private:
    // The ids of the queued mutations.
    QSet<QString> pendingIds() const;
    // Takes the tasks and list index of a page merged ahead, when the store still holds the state
    // it was merged into; false when the merge must be made again.
    bool takeMerged(const PreparedPage& page, const QSet<QString>& pending);
    // Merges the page's tasks one by one; true when any changed.
    bool mergeTasks(const PreparedPage& page, const QSet<QString>& pending);
    // The write rule of the fields without a cache: store, and notify only when the value changed.
    template <typename T, typename Signal> void writeObserved(T& field, const T& value, Signal changed)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    // One store or removal in `tasks`, with its caches and the side-effect key kept up to date.
    void storeTask(const TaskItem& task);
    void storeTask(TaskMap::Record record);
    // Stores a record known to differ from the stored one.
    void putTask(TaskMap::Record record);
    void removeTask(const QString& id);
    void tasksWritten();
    void commentsWritten();
    void notificationsWritten();
    void rehashTasks();
    qint64 sideEffectsKey() const;

    void emptyUserData();
    enum class SignOutCause
    {
        /// The user asked.
        User,
        /// The server no longer accepts the token.
        Refused,
    };
    void endSession(SignOutCause cause);
    // Keeps the signed-in user's unsent queue, with its snapshot, aside for that user's next
    // sign-in. The one rule for every session that ends or gives way to another account.
    void parkSession();

    // Unsent work of a session that ended, on its way to its user's parked file: written off the
    // main thread, and held here (and written again) while the disk does not take it.
    struct Parking
    {
        StoreSnapshot snapshot;
        // `snapshot` holds only edits to add to what is kept for the user already (captures that
        // failed after their session ended), not the whole session.
        bool additions = false;
        // The snapshot file still holds this user's work: it goes once the park has landed, and
        // no write of another session replaces it before.
        bool holdsFile = false;
        // Counts the changes of `snapshot`.
        quint64 version = 0;
        // The write under way, finished when it has ended.
        std::shared_ptr<Completion> writing;
        QFuture<SnapshotFile::Outcome> write;
        // The version `write` holds, and how many queued edits.
        quint64 writeVersion = 0;
        qsizetype writeEdits = 0;
    };
    QHash<QString, Parking> m_parkings;
    QTimer* m_parkRetryTimer = nullptr;
    Backoff m_parkRetry;
    SaveProblem m_parkProblem = SaveProblem::None;
    SaveProblem m_writeProblem = SaveProblem::None;
    // The user whose parked work this session took in: it is forgotten once the session's own state
    // is safe (a snapshot written, or the queue sent).
    std::optional<QString> m_parkedToDiscard;
    // A snapshot write waits for a parking that holds the file.
    bool m_persistAfterParking = false;
    bool parkingHoldsFile() const;
    void keepParked(const QString& userId, StoreSnapshot snapshot, bool holdsFile);
    void addToParked(const Me& me, const TaskItem& task, const Mutation& mutation);
    QCoro::Task<> writeParked(QString userId);
    void retryParkings();
    void parkingsChanged();
    // The newest of what is kept for the user (held here, parked on disk, or `left` in the
    // snapshot file by a session that ended unfinished), taken out of keeping; none when nothing is.
    QCoro::Task<std::optional<StoreSnapshot>> takeParked(QString userId, std::optional<StoreSnapshot> left);
    // What a session that ended without finishing its sign-out left in the snapshot file, when it
    // has unsent edits and is not held here already.
    QCoro::Task<std::optional<StoreSnapshot>> readLeftSession();
    // Sets the user's collections, cursor and queue from `snapshot`, or empties them.
    void setUserData(const StoreSnapshot* snapshot);
    // Starts the user's session from what was kept for the user (none: from nothing).
    void takeInParked(const QString& userId, std::optional<StoreSnapshot> parked);
    void updateSaveProblem();
    // Waits `wait`, or less when the network changes meanwhile.
    QCoro::Task<> waitToRetry(std::chrono::milliseconds wait);
    std::shared_ptr<Completion> m_retryWait;
    // The id under which a task the views may still know by its first id lives now.
    QString currentTaskId(const QString& id) const;
    // The task now lives under another id: its queued mutations and comments follow it.
    void moveTask(const QString& from, const QString& to);
    // A sign-in, sign-out or a replaced queue: a sync still running belongs to the old session and
    // may no longer change the state.
    void beginSession();

    QCoro::Task<> runStart();
    // Asks the server who holds the token: once when there is a user to show meanwhile, else
    // again and again, less and less often, until it answers.
    struct FetchedUser
    {
        std::optional<Me> me;
        bool unauthorized = false;
    };
    QCoro::Task<std::optional<FetchedUser>> fetchStartUser(QString token);
    QCoro::Task<AppGroup::TokenRead> readToken();
    QCoro::Task<Keychain::WriteResult> writeToken(std::optional<QString> token);
    APIClient client(const std::optional<QString>& token) const;
    void startDetached(QCoro::Task<> (Store::*operation)());

    // Start-up reads and decodes the snapshot file off the main thread, together with the list
    // index of its tasks, while it waits for the keyring.
    struct SnapshotRead;
    static QFuture<std::shared_ptr<SnapshotRead>> readSnapshot(const QDateTime& clock);
    // Takes over what was read; false when the store went away or a new session began meanwhile.
    QCoro::Task<bool> loadSnapshot(QFuture<std::shared_ptr<SnapshotRead>> reading);
    StoreSnapshot takeSnapshot() const;
    void persist();
    // Whether the persisted fields are still the ones of the last snapshot written.
    bool persistedStateUnchanged() const;
    void removeSnapshotFile();

    QCoro::Task<> runSideEffects();
    // Without a requester the answer is always taken; with one, only while it exists.
    QCoro::Task<> fetchConnections(std::optional<QPointer<const QObject>> requester);

    QCoro::Task<> performSync();
    // False when the run was overtaken by a session change or the store went away.
    QCoro::Task<bool> push(APIClient client, quint64 session);
    QCoro::Task<bool> pull(APIClient client, quint64 session);

    QVariant qmlMe() const;
    QVariantMap qmlTasks() const;
    QVariantMap qmlComments() const;
    QVariantMap qmlMembers() const;
    QVariantMap qmlNotifications() const;
    QVariantList qmlConnections() const;
    QVariantMap qmlConnectionsAvailable() const;
    QVariant qmlLastSyncedAt() const;
    QVariantList qmlQueue() const;
    QVariant qmlLastSideEffectsKey() const;

    Options m_options;

    Phase m_phase = Phase::Loading;
    std::optional<Me> m_me;
    TaskMap m_tasks;
    QHash<QString, Comment> m_comments;
    QHash<QString, Member> m_members;
    QHash<QString, AppNotification> m_notifications;
    ListCache m_listCache;
    bool m_inForeground = true;
    std::optional<QHash<QString, qint64>> m_commentCountsCache;
    std::optional<QHash<QString, Comment>> m_firstCommentCache;
    std::optional<QSet<QString>> m_unreadTasksCache;
    bool m_online = true;
    QList<Connection> m_connections;
    Available m_connectionsAvailable;
    std::optional<QDateTime> m_lastSyncedAt;
    qint64 m_cursor = 0;
    QList<Mutation> m_queue;
    std::shared_ptr<Completion> m_syncRun;
    qint64 m_pushDebounceJob = 0;
    qint64 m_sideEffectsJob = 0;
    std::optional<qint64> m_lastSideEffectsKey;
    qint64 m_persistDebounceJob = 0;
    QDateTime m_clock;
    bool m_localDataDamaged = false;
    SaveProblem m_saveProblem = SaveProblem::None;
    bool m_waitingForServer = false;

    // The exclusive or of the hashes of every task entry, kept with each write of `tasks`.
    size_t m_tasksHash = 0;
    quint64 m_session = 0;
    std::shared_ptr<Completion> m_startup;
    std::shared_ptr<Completion> m_lastTokenWrite;

    QTimer* m_pushTimer = nullptr;
    QTimer* m_pushMaxTimer = nullptr;
    QTimer* m_persistTimer = nullptr;
    QTimer* m_persistMaxTimer = nullptr;
    // Captured tasks the server made under another id: first id -> the server's.
    QHash<QString, QString> m_movedTasks;
    QTimer* m_sideEffectsTimer = nullptr;

    // The open `Batch` scopes and what they hold back.
    int m_batchDepth = 0;
    bool m_mergingPage = false;
    bool m_batchTasksChanged = false;
    QList<Mutation> m_batchMutations;
    void tasksEdited();
    void queueEdit(const Mutation& mutation);
    void endBatch();

    // The latest snapshot write; the file writes them one at a time in the order asked.
    QFuture<SnapshotFile::Outcome> m_write;
    // Writes again after a write that did not land, waiting longer after each failure.
    QTimer* m_saveRetryTimer = nullptr;
    Backoff m_saveRetry;
    // What the latest write holds, sharing the store's collections until the store writes one of
    // them: while all are still shared, the file holds the state and a write would change nothing.
    // None when the file's content is not known (nothing written yet, a failed write, sign-out).
    std::shared_ptr<const StoreSnapshot> m_lastWritten;
    quint64 m_writes = 0;
    // The latest write that landed with no later one asked for, and who waits for the next such.
    quint64 m_landedWrite = 0;
    std::shared_ptr<Completion> m_nextLanding;
    void endPersistedWaits();
    // What the start read and made ahead, until the phase first changes after it.
    std::shared_ptr<SnapshotRead> m_startRead;
    std::shared_ptr<const PreparedKeys> startKeys() const;

private:
    // Capture, comments, feed

    // What a capture carries from the local step to the server's answer.
    struct CaptureRequest
    {
        QString id;
        QString source;
        // Who captured it: a capture that fails after the session ended is kept for this user.
        Me me;
        // The optimistic task as made, to tell later edits apart.
        TaskItem made;
        // The fields set on the optimistic task, also the core of the offline mutation.
        JSONObject localPatch;
        JSONObject body;
        quint64 session = 0;
    };

    std::optional<CaptureRequest> beginCapture(const QString& text, const QString& source, std::optional<Area> area,
        const std::optional<QDateTime>& remindAt, const std::optional<QDateTime>& dueDate,
        const std::optional<RepeatRule>& repeatRule, const std::optional<QString>& title);
    QCoro::Task<CaptureOutcome> finishCapture(CaptureRequest request);
    QCoro::Task<> reportCapture(CaptureRequest request);
    void settleCapture(const CaptureRequest& request, const TaskItem& made);
    void queueOfflineCapture(const CaptureRequest& request);
    // The upsert that sends the capture as it was made.
    static Mutation captureMutation(const CaptureRequest& request, const JSONObject& patch);
    void keepLateCapture(const CaptureRequest& request);

    QVariantList qmlInbox() const;
    QVariantList qmlDueItems() const;
    QVariantList qmlAssistants() const;
    bool relayDerivedSignals();

    // Set by its initialiser, so every constructor relays the derived lists' notify signals.
    bool m_derivedSignalsRelayed = relayDerivedSignals();
};
