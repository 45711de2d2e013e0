/*
 * Converts the signed-in user's record to and from JSON and hashes it over the fields that
 * equality compares. The texts are stored as read: neither the role nor the time zone is checked
 * here, so code that uses them must cope with unknown values.
 */
#include "me.h"

Me Me::fromJson(const Json& json)
{
    Me me;
    me.id = JsonCodec::required<QString>(json, "id");
    me.email = JsonCodec::required<QString>(json, "email");
    me.name = JsonCodec::required<QString>(json, "name");
    me.role = JsonCodec::required<QString>(json, "role");
    // Optional because it has a meaning just for a user who is not the owner.
    me.ownerId = JsonCodec::optional<QString>(json, "ownerId");
    me.timezone = JsonCodec::required<QString>(json, "timezone");
    return me;
}

Json Me::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "email", email);
    JsonCodec::put(json, "name", name);
    JsonCodec::put(json, "role", role);
    JsonCodec::put(json, "ownerId", ownerId);
    JsonCodec::put(json, "timezone", timezone);
    return json;
}

size_t qHash(const Me& me, size_t seed)
{
    return RecordSupport::hashFields(seed, me.id, me.email, me.name, me.role, me.ownerId, me.timezone);
}
