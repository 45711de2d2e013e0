#pragma once

#include "jsoncodec.h"

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace DelegationStatusEnum {
Q_NAMESPACE

/// The progress of a delegated task as its assignee reports it.
enum class DelegationStatus
{
    Todo,
    InProgress,
    Blocked,
    Done
};
Q_ENUM_NS(DelegationStatus)

/// Hashes the JSON string of the case.
size_t qHash(DelegationStatus value, size_t seed = 0);

} // namespace DelegationStatusEnum

using DelegationStatusEnum::DelegationStatus;

template <> struct JsonEnumNames<DelegationStatus>
{
    static constexpr std::pair<DelegationStatus, std::string_view> values[] = {
        {DelegationStatus::Todo, "todo"},
        {DelegationStatus::InProgress, "in_progress"},
        {DelegationStatus::Blocked, "blocked"},
        {DelegationStatus::Done, "done"},
    };
};

/// Every case, in declaration order.
inline constexpr std::array allDelegationStatuses{
    DelegationStatus::Todo, DelegationStatus::InProgress, DelegationStatus::Blocked, DelegationStatus::Done};

/// The localised lower-case progress text: "to do" (also when there is no status), "in progress",
/// "blocked" or "done".
QString delegationStatusLabel(std::optional<DelegationStatus> status);
