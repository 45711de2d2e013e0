/*
 * Converts a connected account to and from JSON and hashes it. Reader and writer use the same four
 * keys, of which only lastSyncAt may be absent.
 */
#include "connection.h"

Connection Connection::fromJson(const Json& json)
{
    Connection connection;
    connection.id = JsonCodec::required<QString>(json, "id");
    connection.provider = JsonCodec::required<Origin::Provider>(json, "provider");
    connection.account = JsonCodec::required<QString>(json, "account");
    connection.lastSyncAt = JsonCodec::optional<QString>(json, "lastSyncAt");
    return connection;
}

Json Connection::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "provider", provider);
    JsonCodec::put(json, "account", account);
    JsonCodec::put(json, "lastSyncAt", lastSyncAt);
    return json;
}

size_t qHash(const Connection& connection, size_t seed)
{
    // lastSyncAt counts here as it does in equality, so the same account read after another sync
    // is a different value; match on id to follow one account.
    return RecordSupport::hashFields(
        seed, connection.id, connection.provider, connection.account, connection.lastSyncAt);
}
