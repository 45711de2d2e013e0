#include "model/environment.h"
#include "store.h"
#include "store/retire.h"
#include "store/taskkeys.h"

#include <QCoroFuture>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

void Store::enqueue(const Mutation& mutation)
{
    enqueue(QList<Mutation>{mutation});
}

void Store::enqueue(const QList<Mutation>& mutations)
{
    m_queue.append(mutations);
    Q_EMIT queueChanged();
    schedulePersist();
    scheduleSideEffects();
    m_pushTimer->start();
    if (!m_pushMaxTimer->isActive())
        m_pushMaxTimer->start();
    ++m_pushDebounceJob;
    Q_EMIT pushDebounceChanged();
}

QCoro::Task<> Store::sync()
{
    if (const auto running = m_syncRun) {
        co_await Completion::wait(running);
        co_return;
    }
    const auto run = std::make_shared<Completion>();
    m_syncRun = run;
    Q_EMIT syncTaskChanged();
    QPointer<Store> self(this);
    auto body = performSync();
    co_await std::move(body);
    // A session change may have let a newer run take the field.
    if (self && self->m_syncRun == run) {
        self->m_syncRun.reset();
        Q_EMIT self->syncTaskChanged();
    }
    run->finish();
}

QCoro::Task<> Store::performSync()
{
    QPointer<Store> self(this);
    const quint64 session = m_session;
    auto current = [&] { return self && self->m_session == session; };

    enum class Outcome
    {
        Success,
        Unauthorized,
        Failure,
        Overtaken,
    };
    Outcome outcome = Outcome::Failure;
    try {
        auto reading = readToken();
        const AppGroup::TokenRead stored = co_await std::move(reading);
        if (!current()) {
            outcome = Outcome::Overtaken;
        } else if (!stored.keyringReadable()) {
            // Without a readable keyring the server would only see a missing token and sign the
            // user out; this is a failure like an unreachable server.
            outcome = Outcome::Failure;
        } else {
            const APIClient runClient = client(stored.token);
            auto pushing = push(runClient, session);
            if (!co_await std::move(pushing)) {
                outcome = Outcome::Overtaken;
            } else {
                // Only the signed-in user's captures go out, with that user's token.
                if (m_me) {
                    auto draining = AppGroup::drainOutbox(runClient, m_me->id);
                    co_await std::move(draining);
                }
                if (!current()) {
                    outcome = Outcome::Overtaken;
                } else {
                    auto pulling = pull(runClient, session);
                    outcome = co_await std::move(pulling) ? Outcome::Success : Outcome::Overtaken;
                }
            }
        }
    } catch (const APIError& error) {
        outcome = error.kind() == APIError::Kind::Unauthorized ? Outcome::Unauthorized : Outcome::Failure;
    } catch (...) {
        outcome = Outcome::Failure;
    }
    if (!self)
        co_return;

    // A run overtaken by a sign-in or sign-out leaves the new session's state alone: a 401 of the
    // old token must not sign the new user out.
    if (current()) {
        switch (outcome) {
        case Outcome::Success:
            setOnline(true);
            setLastSyncedAt(Environment::now());
            break;
        case Outcome::Unauthorized:
            endSession(SignOutCause::Refused);
            break;
        case Outcome::Failure:
            setOnline(false);
            break;
        case Outcome::Overtaken:
            break;
        }
    }
    schedulePersist();
    scheduleSideEffects();
}

QCoro::Task<bool> Store::push(APIClient client, quint64 session)
{
    QPointer<Store> self(this);
    while (!m_queue.isEmpty()) {
        const QList<Mutation> batch = m_queue.first(std::min(m_queue.size(), pushBatchSize));
        // A reply that does not decode fails the run like a lost one: a 2xx page from a proxy or a
        // captive portal says nothing about the batch. The batch stays and goes again; the server
        // may then see it twice, which any lost reply already risks.
        auto sending = client.sendPushMutations(batch);
        co_await std::move(sending);
        if (!self || self->m_session != session)
            co_return false;
        // The queue is only appended to meanwhile, so its front is still this batch.
        m_queue.remove(0, std::min(batch.size(), m_queue.size()));
        Q_EMIT queueChanged();
    }
    co_return true;
}

QCoro::Task<bool> Store::pull(APIClient client, quint64 session)
{
    QPointer<Store> self(this);
    // Pages read and made ready but not merged yet, standing as one. A sync that brings thousands
    // of changes comes in pages of a few hundred: merged one by one, each would cost the window
    // the lists and rows of the whole account again, and a frame.
    std::shared_ptr<PreparedPage> waiting;
    const auto mergeWaiting = [&waiting, this] {
        if (!waiting)
            return;
        applyPage(*waiting);
        // The state before the pages may be held by nothing else now: freeing a large collection
        // is left to a worker.
        retireOnWorker(std::exchange(waiting, nullptr));
    };
    qint64 since = m_cursor;
    for (;;) {
        SyncPage page;
        try {
            auto fetching = client.sendPullSync(since);
            page = co_await std::move(fetching);
        } catch (...) {
            // What was read before the failure is kept, its cursor with it.
            if (self && self->m_session == session)
                mergeWaiting();
            throw;
        }
        if (!self || self->m_session != session) {
            retireOnWorker(std::move(waiting));
            co_return false;
        }
        // The records are made and compared off the main thread, against the tasks as they are
        // now (or as the pages before leave them); the merge compares again only what the store
        // writes meanwhile. The page is also merged ahead there, lists included, so that the main
        // thread only takes the result while nothing has written the store meanwhile.
        auto preparing = QtConcurrent::run([page = std::move(page), before = std::move(waiting),
                                               basis = pageBasis()]() mutable {
            return std::make_shared<PreparedPage>(before ? PreparedPage::prepare(std::move(page), std::move(*before))
                                                         : PreparedPage::prepare(std::move(page), std::move(basis)));
        });
        co_await preparing;
        // Taken out of the future, whose last holder (the awaiting watcher) dies later on this
        // thread: the pages are freed where the worker below lets go of them.
        waiting = preparing.takeResult();
        if (!self || self->m_session != session) {
            retireOnWorker(std::move(waiting));
            co_return false;
        }
        const SyncPage& rest = waiting->rest;
        // A server whose cursor does not move forward (stuck, going back, or swinging between two
        // values) would be asked for pages forever, and every later sync would wait on this one.
        const bool more = rest.hasMore && rest.cursor > since;
        since = rest.cursor;
        if (!more || waiting->tasks.size() >= pageBatchTasks)
            mergeWaiting();
        if (!more)
            co_return true;
    }
}

void Store::applyPage(const SyncPage& page)
{
    applyPage(PreparedPage::prepare(page, pageBasis()));
}

QSet<QString> Store::pendingIds() const
{
    QSet<QString> pending;
    pending.reserve(m_queue.size());
    for (const Mutation& mutation : std::as_const(m_queue))
        pending.insert(mutation.id);
    return pending;
}

PageBasis Store::pageBasis() const
{
    return PageBasis{m_tasks, m_listCache, m_me, pendingIds(), Environment::now(), Environment::timeZone()};
}

bool Store::takeMerged(const PreparedPage& page, const QSet<QString>& pending)
{
    if (!page.merged)
        return false;
    const PreparedPage::Merged& merged = *page.merged;
    // Any write since, another user or other queued edits: the page is merged again here.
    if (!m_tasks.isSharedWith(merged.basis.tasks) || m_me != merged.basis.me || pending != merged.basis.pending)
        return false;
    if (!merged.touched)
        return true;
    m_tasks = merged.tasks;
    m_tasksHash ^= merged.hashChange;
    Q_EMIT taskRecordsWritten(merged.changes, false);
    // An index built on this thread meanwhile was built from the basis: it goes too.
    if (merged.index)
        m_listCache.setIndex(merged.index);
    else
        m_listCache.clear();
    return true;
}

bool Store::mergeTasks(const PreparedPage& prepared, const QSet<QString>& pending)
{
    bool tasksTouched = false;
    for (const PreparedPage::Task& entry : prepared.tasks) {
        const TaskItem& task = entry.record->task;
        if (pending.contains(task.id))
            continue;
        const auto stored = m_tasks.constFind(task.id);
        const bool present = stored != m_tasks.cend();
        if (entry.qualifies) {
            // Compared when the page was made ready, unless the store wrote the task since.
            const bool same = present && (stored.record() == entry.comparedWith ? entry.equal : *stored == task);
            if (!same) {
                putTask(entry.record);
                tasksTouched = true;
            }
        } else if (present) {
            removeTask(task.id);
            tasksTouched = true;
        }
    }
    return tasksTouched;
}

void Store::applyPage(const PreparedPage& prepared)
{
    const SyncPage& page = prepared.rest;
    const QSet<QString> pending = pendingIds();

    const bool tasksTouched = takeMerged(prepared, pending) ? prepared.merged->touched : mergeTasks(prepared, pending);
    if (tasksTouched) {
        tasksWritten();
        const QScopedValueRollback merging(m_mergingPage, true);
        // The lists recut now take the keys made with the page.
        const TaskKeys::Handover handover(prepared.keys);
        Q_EMIT tasksChanged();
    }

    bool commentsTouched = false;
    for (const Comment& comment : page.comments) {
        const auto stored = m_comments.constFind(comment.id);
        if (comment.deletedAt) {
            if (stored != m_comments.cend()) {
                m_comments.erase(stored);
                commentsTouched = true;
            }
        } else if (stored == m_comments.cend() || *stored != comment) {
            m_comments.insert(comment.id, comment);
            commentsTouched = true;
        }
    }
    if (commentsTouched) {
        commentsWritten();
        Q_EMIT commentsChanged();
    }

    bool notificationsTouched = false;
    if (page.notifications) {
        for (const AppNotification& notification : *page.notifications) {
            if (pending.contains(notification.id))
                continue;
            const auto stored = m_notifications.constFind(notification.id);
            if (stored == m_notifications.cend() || *stored != notification) {
                m_notifications.insert(notification.id, notification);
                notificationsTouched = true;
            }
        }
    }
    if (notificationsTouched) {
        notificationsWritten();
        Q_EMIT notificationsChanged();
    }

    bool membersTouched = false;
    for (const Member& member : page.users) {
        const auto stored = m_members.constFind(member.id);
        if (stored == m_members.cend() || *stored != member) {
            m_members.insert(member.id, member);
            membersTouched = true;
        }
    }
    if (membersTouched)
        Q_EMIT membersChanged();

    setCursor(page.cursor);
}
