#pragma once

#include "jsoncodec.h"

#include <QObject>
#include <array>

namespace BucketEnum {
Q_NAMESPACE

/// The server's scheduling bucket of a task. One byte: every task holds one.
enum class Bucket : quint8
{
    Inbox,
    Today,
    Upcoming,
    Someday
};
Q_ENUM_NS(Bucket)

/// Hashes the JSON string of the case.
size_t qHash(Bucket value, size_t seed = 0);

} // namespace BucketEnum

using BucketEnum::Bucket;

template <> struct JsonEnumNames<Bucket>
{
    static constexpr std::pair<Bucket, std::string_view> values[] = {
        {Bucket::Inbox, "inbox"},
        {Bucket::Today, "today"},
        {Bucket::Upcoming, "upcoming"},
        {Bucket::Someday, "someday"},
    };
};
