#include "keychain.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QCoroFuture>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMutex>
#include <QPromise>
#include <QThread>
#include <coroutine>
#include <memory>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {

// Every keyring operation of the process runs on this one thread. Its replies then never wait
// behind the GUI thread (the first frame of a window holds it for a while), and qtkeychain, whose
// job queue is not thread-safe, is only ever used from one thread.
class KeyringThread
{
public:
    static KeyringThread& instance()
    {
        static KeyringThread thread;
        return thread;
    }

    // The receiver of the operations, on the running thread; null without an application.
    QObject* context()
    {
        QMutexLocker locker(&m_mutex);
        if (!m_thread && QCoreApplication::instance()) {
            m_thread = new QThread;
            m_thread->setObjectName(u"keyring"_s);
            m_context = new QObject;
            m_context->moveToThread(m_thread);
            m_thread->start();
            qAddPostRoutine(&KeyringThread::stopInstance);
        }
        return m_context;
    }

private:
    static void stopInstance() { instance().stop(); }

    void stop()
    {
        QMutexLocker locker(&m_mutex);
        if (!m_thread)
            return;
        m_thread->quit();
        // A keyring that never answers must not hold the process at its exit: the thread is left
        // to the process's end then.
        if (m_thread->wait(QDeadlineTimer(3000))) {
            delete m_context;
            delete m_thread;
        }
        m_context = nullptr;
        m_thread = nullptr;
    }

    QMutex m_mutex;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
};

template <typename T> QCoro::Task<> fulfil(std::shared_ptr<QPromise<T>> promise, QCoro::Task<T> operation)
{
    promise->addResult(co_await std::move(operation));
    promise->finish();
}

// Runs the operation `start` makes on the keyring thread; `unfinished` is the answer when the
// thread ends (with the application) before the operation does.
template <typename T, typename Start> QCoro::Task<T> onKeyringThread(Start start, T unfinished)
{
    auto promise = std::make_shared<QPromise<T>>();
    const QFuture<T> future = promise->future();
    promise->start();
    QObject* context = KeyringThread::instance().context();
    if (!context)
        co_return unfinished;
    QMetaObject::invokeMethod(
        context, [promise, start = std::move(start)]() mutable { fulfil(promise, start()); }, Qt::QueuedConnection);
    co_await QFuture<void>(future);
    co_return future.resultCount() > 0 ? future.result() : unfinished;
}

struct LaterDeleter
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename JobType> using JobPtr = std::unique_ptr<JobType, LaterDeleter>;

/// Starts the job and resumes the awaiting coroutine once it finished. The resumption is queued,
/// so the coroutine never runs inside the job's own signal emission.
struct JobFinished
{
    QKeychain::Job* job;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(
            job, &QKeychain::Job::finished, job, [handle]() { handle.resume(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        job->start();
    }
    void await_resume() const noexcept { }
};

template <typename JobType> JobPtr<JobType> makeJob(const QString& service, const QString& key)
{
    JobPtr<JobType> job(new JobType(service));
    // Ownership stays here: an auto-deleted job could be gone before the queued resumption arrives.
    job->setAutoDelete(false);
    // Never its plain-text file: a keyring that cannot be used is reported, not bypassed.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

Keychain::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return Keychain::Status::Ok;
    case QKeychain::EntryNotFound:
        return Keychain::Status::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Keychain::Status::Locked;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    return Keychain::Status::Unavailable;
}

// The keyring reads an entry of a locked collection as missing, and "deletes" it without effect.
// The Secret Service tells a locked default collection apart; when it cannot be asked, the
// keyring's answer stands.
QCoro::Task<bool> defaultCollectionLocked()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 10000);
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    co_return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

QString lockedMessage()
{
    return QCoreApplication::translate("Keychain", "The keyring is locked.");
}

QString unfinishedMessage()
{
    return QCoreApplication::translate("Keychain", "The keyring did not answer.");
}

// The operations themselves, on the keyring thread.

QCoro::Task<Keychain::ReadResult> readEntry(QString service, QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    JobFinished finished{job.get()};
    co_await finished;
    Keychain::ReadResult result;
    result.status = statusOf(job->error());
    if (result.status == Keychain::Status::Ok)
        result.secret = job->textData();
    else
        result.message = job->errorString();
    if (result.status == Keychain::Status::NotFound) {
        auto asking = defaultCollectionLocked();
        if (co_await std::move(asking)) {
            result.status = Keychain::Status::Locked;
            result.message = lockedMessage();
        }
    }
    co_return result;
}

QCoro::Task<Keychain::WriteResult> writeEntry(QString service, QString key, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
    job->setTextData(secret);
    JobFinished finished{job.get()};
    co_await finished;
    const Keychain::Status status = statusOf(job->error());
    co_return Keychain::WriteResult{status, status == Keychain::Status::Ok ? QString() : job->errorString()};
}

QCoro::Task<Keychain::WriteResult> removeEntry(QString service, QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
    JobFinished finished{job.get()};
    co_await finished;
    Keychain::Status status = statusOf(job->error());
    if (status == Keychain::Status::NotFound)
        status = Keychain::Status::Ok;
    if (status == Keychain::Status::Ok) {
        auto asking = defaultCollectionLocked();
        if (co_await std::move(asking))
            co_return Keychain::WriteResult{Keychain::Status::Locked, lockedMessage()};
    }
    co_return Keychain::WriteResult{status, status == Keychain::Status::Ok ? QString() : job->errorString()};
}

} // namespace

Keychain::Keychain(QString service)
    : m_service(std::move(service))
{ }

Keychain::~Keychain() = default;

QCoro::Task<Keychain::ReadResult> Keychain::read(QString key)
{
    auto reading = onKeyringThread([service = m_service, key] { return readEntry(service, key); },
        ReadResult{Status::Unavailable, {}, unfinishedMessage()});
    co_return co_await std::move(reading);
}

QCoro::Task<Keychain::WriteResult> Keychain::write(QString key, QString secret)
{
    auto writing = onKeyringThread([service = m_service, key, secret] { return writeEntry(service, key, secret); },
        WriteResult{Status::Unavailable, unfinishedMessage()});
    co_return co_await std::move(writing);
}

QCoro::Task<Keychain::WriteResult> Keychain::remove(QString key)
{
    auto removing = onKeyringThread([service = m_service, key] { return removeEntry(service, key); },
        WriteResult{Status::Unavailable, unfinishedMessage()});
    co_return co_await std::move(removing);
}
