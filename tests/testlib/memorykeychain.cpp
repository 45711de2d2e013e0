/*
 * Answers keyring calls from a map, counting each call before any chosen failure is looked at, so
 * failed calls count too.
 */
#include "memorykeychain.h"

#include <QCoroTimer>

using namespace Qt::StringLiterals;

MemoryKeychain::MemoryKeychain()
    : Keychain(u"memory"_s)
{ }

QCoro::Task<Keychain::ReadResult> MemoryKeychain::read(QString key)
{
    ++reads;
    if (readFailure)
        co_return ReadResult{*readFailure, {}, u"the keyring failed"_s};
    if (!entries.contains(key))
        co_return ReadResult{Status::NotFound, {}, {}};
    co_return ReadResult{Status::Ok, entries.value(key), {}};
}

QCoro::Task<Keychain::WriteResult> MemoryKeychain::write(QString key, QString secret)
{
    ++writes;
    if (writeFailure)
        co_return WriteResult{*writeFailure, u"the keyring failed"_s};
    entries.insert(key, secret);
    co_return WriteResult{};
}

QCoro::Task<Keychain::WriteResult> MemoryKeychain::remove(QString key)
{
    ++removals;
    // The wait comes before the failure check and the removal: until it ends the entry stays
    // readable, and a writeFailure set meanwhile still makes the removal fail.
    if (removalDelay)
        co_await QCoro::sleepFor(*removalDelay);
    if (writeFailure)
        co_return WriteResult{*writeFailure, u"the keyring failed"_s};
    entries.remove(key);
    co_return WriteResult{};
}
