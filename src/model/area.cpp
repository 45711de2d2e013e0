/*
 * Lets an area serve as a hash key through the shared enum helper.
 */
#include "area.h"

#include "recordsupport.h"

size_t AreaEnum::qHash(Area value, size_t seed)
{
    return RecordSupport::hashEnum(value, seed);
}
