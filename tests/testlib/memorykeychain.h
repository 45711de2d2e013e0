#pragma once

#include "platform/keychain.h"

#include <QMap>
#include <QString>
#include <chrono>
#include <optional>

/// A keyring in memory for tests: holds entries by key, counts the calls, and can be made to fail
/// like a locked or unreachable keyring.
class MemoryKeychain : public Keychain
{
public:
    MemoryKeychain();

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<WriteResult> write(QString key, QString secret) override;
    QCoro::Task<WriteResult> remove(QString key) override;

    /// The entries, readable and settable by the test directly.
    QMap<QString, QString> entries;
    /// When set, reads fail with it.
    std::optional<Status> readFailure;
    /// When set, writes and removals fail with it.
    std::optional<Status> writeFailure;
    /// When set, a removal answers (and removes) only after this long, as a stalled keyring does.
    std::optional<std::chrono::milliseconds> removalDelay;
    int reads = 0;
    int writes = 0;
    int removals = 0;
};
