#pragma once

#include <QCoroTask>
#include <QString>

/// Small secrets in the user's keyring (the Secret Service), one entry per key under one service
/// name. Never falls back to storing a secret in a plain file: when the keyring cannot be used the
/// operation reports it. The methods are virtual so that tests can put an in-memory keyring in place.
class Keychain
{
public:
    enum class Status
    {
        Ok,
        /// The keyring answered and holds no entry for the key.
        NotFound,
        /// The keyring is locked or refused access. A locked collection is never read as
        /// `NotFound`, nor a removal from it as done.
        Locked,
        /// No keyring could be reached, or it failed.
        Unavailable,
    };

    struct ReadResult
    {
        Status status = Status::NotFound;
        /// The secret when `status` is `Ok`.
        QString secret;
        /// The keyring's own description of a failure, for display.
        QString message;
    };

    struct WriteResult
    {
        Status status = Status::Ok;
        QString message;
    };

    explicit Keychain(QString service);
    virtual ~Keychain();
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    QString service() const { return m_service; }

    virtual QCoro::Task<ReadResult> read(QString key);
    /// Adds the entry, or replaces the secret of the existing one.
    virtual QCoro::Task<WriteResult> write(QString key, QString secret);
    /// Deletes the entry. A key without an entry is removed already: that is `Ok`.
    virtual QCoro::Task<WriteResult> remove(QString key);

private:
    QString m_service;
};
