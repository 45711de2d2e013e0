#include "delegationstatus.h"

#include "recordsupport.h"

size_t DelegationStatusEnum::qHash(DelegationStatus value, size_t seed)
{
    return RecordSupport::hashEnum(value, seed);
}
