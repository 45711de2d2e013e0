#include "keychain.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <coroutine>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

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

} // namespace

Keychain::Keychain(QString service)
    : m_service(std::move(service))
{ }

Keychain::~Keychain() = default;

QCoro::Task<Keychain::ReadResult> Keychain::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    JobFinished finished{job.get()};
    co_await finished;
    ReadResult result;
    result.status = statusOf(job->error());
    if (result.status == Status::Ok)
        result.secret = job->textData();
    else
        result.message = job->errorString();
    if (result.status == Status::NotFound) {
        auto asking = defaultCollectionLocked();
        if (co_await std::move(asking)) {
            result.status = Status::Locked;
            result.message = lockedMessage();
        }
    }
    co_return result;
}

QCoro::Task<Keychain::WriteResult> Keychain::write(QString key, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(secret);
    JobFinished finished{job.get()};
    co_await finished;
    const Status status = statusOf(job->error());
    co_return WriteResult{status, status == Status::Ok ? QString() : job->errorString()};
}

QCoro::Task<Keychain::WriteResult> Keychain::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    JobFinished finished{job.get()};
    co_await finished;
    Status status = statusOf(job->error());
    if (status == Status::NotFound)
        status = Status::Ok;
    if (status == Status::Ok) {
        auto asking = defaultCollectionLocked();
        if (co_await std::move(asking))
            co_return WriteResult{Status::Locked, lockedMessage()};
    }
    co_return WriteResult{status, status == Status::Ok ? QString() : job->errorString()};
}
