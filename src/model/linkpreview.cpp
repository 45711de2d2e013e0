/*
 * Converts a link card to and from JSON and hashes it. Reading and writing use the same eight
 * keys, so a new field needs a line in both directions to survive a round trip.
 */
#include "linkpreview.h"

LinkPreview LinkPreview::fromJson(const Json& json)
{
    LinkPreview link;
    link.url = JsonCodec::required<QString>(json, "url");
    link.title = JsonCodec::required<QString>(json, "title");
    link.siteName = JsonCodec::required<QString>(json, "siteName");
    link.summary = JsonCodec::required<QString>(json, "summary");
    // Read as optional, like the favicon and the author, so a card without a picture stays
    // distinct from one with an empty address.
    link.imageUrl = JsonCodec::optional<QString>(json, "imageUrl");
    link.faviconUrl = JsonCodec::optional<QString>(json, "faviconUrl");
    // Kept as plain text, so a platform unknown to the program is still held as received.
    link.kind = JsonCodec::required<QString>(json, "kind");
    link.author = JsonCodec::optional<QString>(json, "author");
    return link;
}

Json LinkPreview::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "url", url);
    JsonCodec::put(json, "title", title);
    JsonCodec::put(json, "siteName", siteName);
    JsonCodec::put(json, "summary", summary);
    JsonCodec::put(json, "imageUrl", imageUrl);
    JsonCodec::put(json, "faviconUrl", faviconUrl);
    JsonCodec::put(json, "kind", kind);
    JsonCodec::put(json, "author", author);
    return json;
}

size_t qHash(const LinkPreview& link, size_t seed)
{
    // Covers the same fields as the defaulted equality, so equal cards hash equally.
    return RecordSupport::hashFields(seed, link.url, link.title, link.siteName, link.summary, link.imageUrl,
        link.faviconUrl, link.kind, link.author);
}
