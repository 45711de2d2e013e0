/*
 * Converts the source message of a task to and from JSON and hashes it. The provider travels as a
 * name from the table in the header, "gmail" or "slack", while the other fields are texts kept as
 * read.
 */
#include "origin.h"

Origin Origin::fromJson(const Json& json)
{
    Origin origin;
    origin.provider = JsonCodec::required<Provider>(json, "provider");
    origin.account = JsonCodec::required<QString>(json, "account");
    origin.externalId = JsonCodec::required<QString>(json, "externalId");
    // Optional, like the subject: an item may lack either, and absent stays distinct from empty.
    origin.threadId = JsonCodec::optional<QString>(json, "threadId");
    origin.url = JsonCodec::required<QString>(json, "url");
    origin.from = JsonCodec::required<QString>(json, "from");
    origin.subject = JsonCodec::optional<QString>(json, "subject");
    // Not parsed, so two spellings of the same moment make two unequal origins.
    origin.date = JsonCodec::required<QString>(json, "date");
    return origin;
}

Json Origin::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "provider", provider);
    JsonCodec::put(json, "account", account);
    JsonCodec::put(json, "externalId", externalId);
    JsonCodec::put(json, "threadId", threadId);
    JsonCodec::put(json, "url", url);
    JsonCodec::put(json, "from", from);
    JsonCodec::put(json, "subject", subject);
    JsonCodec::put(json, "date", date);
    return json;
}

size_t qHash(Origin::Provider provider, size_t seed)
{
    return RecordSupport::hashEnum(provider, seed);
}

size_t qHash(const Origin& origin, size_t seed)
{
    // Takes in all eight fields that equality compares, so equal origins hash equally.
    return RecordSupport::hashFields(seed, origin.provider, origin.account, origin.externalId, origin.threadId,
        origin.url, origin.from, origin.subject, origin.date);
}
