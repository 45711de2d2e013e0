#pragma once

#include "jsoncodec.h"

#include <QObject>
#include <array>

namespace TaskStatusEnum {
Q_NAMESPACE

/// Whether a task is to do, completed or dropped. One byte: every task holds one.
enum class TaskStatus : quint8
{
    Open,
    Done,
    Canceled
};
Q_ENUM_NS(TaskStatus)

/// Hashes the JSON string of the case.
size_t qHash(TaskStatus value, size_t seed = 0);

} // namespace TaskStatusEnum

using TaskStatusEnum::TaskStatus;

template <> struct JsonEnumNames<TaskStatus>
{
    static constexpr std::pair<TaskStatus, std::string_view> values[] = {
        {TaskStatus::Open, "open"},
        {TaskStatus::Done, "done"},
        {TaskStatus::Canceled, "canceled"},
    };
};
