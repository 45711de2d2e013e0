/*
 * Converts a capture between its fields and two JSON forms: the outbox file, read and written
 * under the same seven keys, and the body posted to the server, which leaves out the user id.
 */
#include "pendingcapture.h"

using namespace Qt::StringLiterals;

namespace AppGroup {

PendingCapture PendingCapture::fromJson(const Json& json)
{
    PendingCapture capture;
    capture.text = JsonCodec::optional<QString>(json, "text");
    capture.url = JsonCodec::optional<QString>(json, "url");
    // The one key read as required; the others may be missing from a file and then stay unset.
    capture.source = JsonCodec::required<QString>(json, "source");
    capture.when = JsonCodec::optional<QString>(json, "when");
    capture.area = JsonCodec::optional<Area>(json, "area");
    capture.id = JsonCodec::optional<QString>(json, "id");
    capture.userId = JsonCodec::optional<QString>(json, "userId");
    return capture;
}

Json PendingCapture::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "text", text);
    JsonCodec::put(json, "url", url);
    JsonCodec::put(json, "source", source);
    JsonCodec::put(json, "when", when);
    JsonCodec::put(json, "area", area);
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "userId", userId);
    return json;
}

JSONObject PendingCapture::captureBody() const
{
    JSONObject body;
    body.insert(u"source"_s, source);
    // Empty text is dropped like missing text, while an empty url or when that is present is still
    // sent.
    if (text && !text->isEmpty())
        body.insert(u"text"_s, *text);
    if (url)
        body.insert(u"url"_s, *url);
    if (when)
        body.insert(u"when"_s, *when);
    if (area)
        body.insert(u"area"_s, rawValue(*area));
    if (id)
        body.insert(u"id"_s, *id);
    return body;
}

size_t qHash(const PendingCapture& capture, size_t seed)
{
    // Covers the same fields the defaulted operator== compares, so equal captures hash alike.
    return RecordSupport::hashFields(
        seed, capture.text, capture.url, capture.source, capture.when, capture.area, capture.id, capture.userId);
}

} // namespace AppGroup
