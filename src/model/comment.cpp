/*
 * Converts a discussion comment to and from JSON, hashes it and defines its place in the
 * discussion. A new field has to join both the reader and the writer, or a round trip drops it.
 */
#include "comment.h"

#include "taskorder.h"

Comment Comment::fromJson(const Json& json)
{
    Comment comment;
    comment.id = JsonCodec::required<QString>(json, "id");
    comment.taskId = JsonCodec::required<QString>(json, "taskId");
    comment.authorId = JsonCodec::required<QString>(json, "authorId");
    comment.body = JsonCodec::required<QString>(json, "body");
    comment.createdAt = JsonCodec::required<QString>(json, "createdAt");
    comment.deletedAt = JsonCodec::optional<QString>(json, "deletedAt");
    return comment;
}

Json Comment::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "taskId", taskId);
    JsonCodec::put(json, "authorId", authorId);
    JsonCodec::put(json, "body", body);
    JsonCodec::put(json, "createdAt", createdAt);
    JsonCodec::put(json, "deletedAt", deletedAt);
    return json;
}

size_t qHash(const Comment& comment, size_t seed)
{
    // Covers the same fields as the defaulted equality, deletedAt included, so marking a comment
    // deleted changes its hash.
    return RecordSupport::hashFields(
        seed, comment.id, comment.taskId, comment.authorId, comment.body, comment.createdAt, comment.deletedAt);
}

bool commentBefore(const Comment& a, const Comment& b)
{
    // Compared as text, not as parsed instants: the id decides only when both strings are
    // identical.
    if (a.createdAt != b.createdAt)
        return codePointLess(a.createdAt, b.createdAt);
    return codePointLess(a.id, b.id);
}
