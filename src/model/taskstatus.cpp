/*
 * Hashes a task status through the hash shared by enums.
 */
#include "taskstatus.h"

#include "recordsupport.h"

size_t TaskStatusEnum::qHash(TaskStatus value, size_t seed)
{
    return RecordSupport::hashEnum(value, seed);
}
