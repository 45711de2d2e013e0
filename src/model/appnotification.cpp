/*
 * Converts a feed entry to and from JSON and hashes it. Both directions use the same keys, so a
 * new field has to be added to reading, writing and the hash alike.
 */
#include "appnotification.h"

AppNotification AppNotification::fromJson(const Json& json)
{
    AppNotification notification;
    notification.id = JsonCodec::required<QString>(json, "id");
    notification.kind = JsonCodec::required<Kind>(json, "kind");
    notification.taskId = JsonCodec::required<QString>(json, "taskId");
    notification.actorId = JsonCodec::required<QString>(json, "actorId");
    notification.body = JsonCodec::required<QString>(json, "body");
    notification.createdAt = JsonCodec::required<QString>(json, "createdAt");
    // The one field that may be missing: an entry without it loads as unread.
    notification.readAt = JsonCodec::optional<QString>(json, "readAt");
    return notification;
}

Json AppNotification::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "kind", kind);
    JsonCodec::put(json, "taskId", taskId);
    JsonCodec::put(json, "actorId", actorId);
    JsonCodec::put(json, "body", body);
    JsonCodec::put(json, "createdAt", createdAt);
    JsonCodec::put(json, "readAt", readAt);
    return json;
}

size_t qHash(AppNotification::Kind kind, size_t seed)
{
    return RecordSupport::hashEnum(kind, seed);
}

size_t qHash(const AppNotification& notification, size_t seed)
{
    // Covers the fields that the defaulted `==` compares, so equal entries hash alike. A field
    // hashed but not compared would break lookups in hash containers.
    return RecordSupport::hashFields(seed, notification.id, notification.kind, notification.taskId,
        notification.actorId, notification.body, notification.createdAt, notification.readAt);
}
