/*
 * Converts a queued change to and from JSON, so that it can be stored or sent and then rebuilt,
 * and hashes it.
 */
#include "mutation.h"

#include "recordsupport.h"

Mutation Mutation::fromJson(const Json& json)
{
    Mutation mutation;
    mutation.entity = JsonCodec::required<QString>(json, "entity");
    mutation.id = JsonCodec::required<QString>(json, "id");
    mutation.op = JsonCodec::required<QString>(json, "op");
    // Required even for a delete, which carries an empty object. A null inside it must survive,
    // since it clears a field.
    mutation.patch = JsonCodec::required<JSONObject>(json, "patch");
    return mutation;
}

Json Mutation::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "entity", entity);
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "op", op);
    JsonCodec::put(json, "patch", patch);
    return json;
}

size_t qHash(const Mutation& mutation, size_t seed)
{
    // The order in which the patch's members were added does not affect the hash.
    return RecordSupport::hashFields(seed, mutation.entity, mutation.id, mutation.op, mutation.patch);
}
