/*
 * Each public operation packs its EdsSession calls into a job, queues it to a context object
 * living on one worker thread, and awaits the future that the job fulfils. Jobs run one at a time
 * in the order they were queued, so a commit covers the changes staged by jobs queued before it.
 * The first job makes the session, and the destructor has it deleted on that same thread before
 * stopping it.
 */
#include "platform/edsremindersstore.h"

#include "import/core/vtodo.h"
#include "model/environment.h"
#include "platform/edssession.h"
#include "platform/platformmodule.h"

#include <QCoroFuture>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Without its module the store gives no access, no lists, no items and saves nothing.
class UnreachableSession : public EdsSession
{
public:
    bool access() override { return false; }
    QList<List> lists() override { return {}; }
    QList<Reminder> incompleteItems(const QStringList&) override { return {}; }
    std::optional<Reminder> item(const QString&) override { return std::nullopt; }
    void stage(const QString&, const QByteArray&, bool) override { m_staged = true; }
    // Fails once after any stage() and clears the flag, so a commit with nothing staged succeeds
    // and the next round starts afresh.
    bool commit() override { return !std::exchange(m_staged, false); }

private:
    bool m_staged = false;
};

} // namespace

EdsRemindersStore::EdsRemindersStore()
    : m_thread(new QThread)
    , m_context(new QObject)
{
    // The thread's Qt event loop runs on its own GLib main context, where the EDS objects made
    // there deliver their signals between jobs.
    m_thread->setObjectName(u"EDS reminders"_s);
    m_context->moveToThread(m_thread);
    m_thread->start();
}

EdsRemindersStore::~EdsRemindersStore()
{
    // Must come before quit(): once the event loop has stopped, nothing would run this call and
    // the destructor would block forever.
    QMetaObject::invokeMethod(
        m_context, [this] { m_session.reset(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // Deleted only after wait(), when the thread it lives on can no longer be delivering events to
    // it.
    delete m_context;
    delete m_thread;
}

EdsSession& EdsRemindersStore::session()
{
    if (!m_session) {
        const auto create = PlatformModule::factory<EdsSession::Factory>("eds", EdsSession::factoryName);
        m_session.reset(create ? create() : new UnreachableSession);
    }
    return *m_session;
}

template <typename Job> QFuture<std::invoke_result_t<Job&, EdsSession&>> EdsRemindersStore::onWorker(Job job)
{
    using Result = std::invoke_result_t<Job&, EdsSession&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    // The jobs queued before the destructor's run before it deletes the session.
    QMetaObject::invokeMethod(
        m_context,
        [this, promise, job = std::move(job)]() mutable {
            promise->addResult(job(session()));
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

QCoro::Task<bool> EdsRemindersStore::requestAccess()
{
    auto asking = onWorker([](EdsSession& session) { return session.access(); });
    co_return co_await std::move(asking);
}

QCoro::Task<QList<RemindersStore::List>> EdsRemindersStore::lists()
{
    auto listing = onWorker([](EdsSession& session) { return session.lists(); });
    co_return co_await std::move(listing);
}

QCoro::Task<QList<RemindersStore::Reminder>> EdsRemindersStore::incompleteItems(QStringList listIds)
{
    auto reading = onWorker([listIds](EdsSession& session) { return session.incompleteItems(listIds); });
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RemindersStore::Reminder>> EdsRemindersStore::item(QString id)
{
    auto finding = onWorker([id](EdsSession& session) -> std::optional<Reminder> {
        auto found = session.item(id);
        // A task whose text does not parse counts as absent, since setCompleted could not change
        // it either.
        if (found && !Vtodo::parse(found->ical))
            return std::nullopt;
        return found;
    });
    co_return co_await std::move(finding);
}

QCoro::Task<bool> EdsRemindersStore::setCompleted(Reminder reminder)
{
    auto staging = onWorker([reminder](EdsSession& session) {
        const auto todo = Vtodo::parse(reminder.ical);
        // False means nothing was staged; true means only that the change waits for commit(), not
        // that it was written.
        if (!todo || reminder.listId.isEmpty())
            return false;
        session.stage(reminder.listId, todo->completed(Environment::now()), !todo->recurrenceRules().isEmpty());
        return true;
    });
    co_return co_await std::move(staging);
}

QCoro::Task<bool> EdsRemindersStore::commit()
{
    auto committing = onWorker([](EdsSession& session) { return session.commit(); });
    co_return co_await std::move(committing);
}
