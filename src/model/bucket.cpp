/*
 * Lets a bucket serve as a hash key through the shared enum helper.
 */
#include "bucket.h"

#include "recordsupport.h"

size_t BucketEnum::qHash(Bucket value, size_t seed)
{
    return RecordSupport::hashEnum(value, seed);
}
