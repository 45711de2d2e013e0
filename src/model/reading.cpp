/*
 * Reads and writes a Reading as JSON under the same three keys and hashes the fields that its
 * equality compares, so a new field has to be added to all three functions.
 */
#include "reading.h"

Reading Reading::fromJson(const Json& json)
{
    Reading reading;
    reading.minutes = JsonCodec::required<qint64>(json, "minutes");
    reading.tldr = JsonCodec::optional<QString>(json, "tldr");
    reading.video = JsonCodec::optional<QString>(json, "video");
    return reading;
}

Json Reading::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "minutes", minutes);
    JsonCodec::put(json, "tldr", tldr);
    JsonCodec::put(json, "video", video);
    return json;
}

size_t qHash(const Reading& reading, size_t seed)
{
    return RecordSupport::hashFields(seed, reading.minutes, reading.tldr, reading.video);
}
