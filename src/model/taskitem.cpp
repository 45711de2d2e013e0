/*
 * Maps a task to and from its JSON object and hashes it. The reader and the writer name the same
 * keys, and the hash covers the fields that equality compares, so a new field has to be added in
 * all three places. Values pass through plain types such as QString on the way in, and the
 * assignment to each field packs them into the record's compact form.
 */
#include "taskitem.h"

// Fields are read in the order written here, so when several are bad the first of them decides the
// error. The record is a local until the end, so a failure leaves no half-filled task with the
// caller.
TaskItem TaskItem::fromJson(const Json& json)
{
    TaskItem task;
    task.id = JsonCodec::required<QString>(json, "id");
    // Each non-empty text gets a new shared node here. Tasks of the same owner read this way hold
    // equal texts but not the same node, as no pool takes part; the same goes for `notes` and
    // `source`.
    task.ownerId = JsonCodec::required<QString>(json, "ownerId");
    task.assigneeId = JsonCodec::optional<QString>(json, "assigneeId");
    task.title = JsonCodec::required<QString>(json, "title");
    task.notes = JsonCodec::required<QString>(json, "notes");
    task.status = JsonCodec::required<TaskStatus>(json, "status");
    task.delegationStatus = JsonCodec::optional<DelegationStatus>(json, "delegationStatus");
    task.bucket = JsonCodec::required<Bucket>(json, "bucket");
    task.day = JsonCodec::optional<QString>(json, "day");
    task.scheduledAt = JsonCodec::optional<QString>(json, "scheduledAt");
    // Taken as text without checking that it is a date. An unreadable deadline does not fail the
    // task; it shows later, when `dueStatus` gives `None`.
    task.dueDate = JsonCodec::optional<QString>(json, "dueDate");
    task.remindAt = JsonCodec::optional<QString>(json, "remindAt");
    task.repeat = JsonCodec::optional<RepeatRule>(json, "repeat");
    task.origin = JsonCodec::optional<Origin>(json, "origin");
    task.readLater = JsonCodec::optional<bool>(json, "readLater");
    task.reading = JsonCodec::optional<Reading>(json, "reading");
    task.durationMin = JsonCodec::optional<qint64>(json, "durationMin");
    task.important = JsonCodec::required<bool>(json, "important");
    task.area = JsonCodec::optional<Area>(json, "area");
    task.source = JsonCodec::required<QString>(json, "source");
    task.link = JsonCodec::optional<LinkPreview>(json, "link");
    task.aiSummary = JsonCodec::optional<QString>(json, "aiSummary");
    task.sortKey = JsonCodec::required<QString>(json, "sortKey");
    task.completedAt = JsonCodec::optional<QString>(json, "completedAt");
    task.createdAt = JsonCodec::required<QString>(json, "createdAt");
    task.updatedAt = JsonCodec::required<QString>(json, "updatedAt");
    task.deletedAt = JsonCodec::optional<QString>(json, "deletedAt");
    return task;
}

Json TaskItem::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "ownerId", ownerId);
    JsonCodec::put(json, "assigneeId", assigneeId);
    JsonCodec::put(json, "title", title);
    JsonCodec::put(json, "notes", notes);
    JsonCodec::put(json, "status", status);
    JsonCodec::put(json, "delegationStatus", delegationStatus);
    JsonCodec::put(json, "bucket", bucket);
    JsonCodec::put(json, "day", day);
    JsonCodec::put(json, "scheduledAt", scheduledAt);
    JsonCodec::put(json, "dueDate", dueDate);
    JsonCodec::put(json, "remindAt", remindAt);
    JsonCodec::put(json, "repeat", repeat);
    JsonCodec::put(json, "origin", origin);
    JsonCodec::put(json, "readLater", readLater);
    JsonCodec::put(json, "reading", reading);
    JsonCodec::put(json, "durationMin", durationMin);
    JsonCodec::put(json, "important", important);
    JsonCodec::put(json, "area", area);
    JsonCodec::put(json, "source", source);
    JsonCodec::put(json, "link", link);
    JsonCodec::put(json, "aiSummary", aiSummary);
    JsonCodec::put(json, "sortKey", sortKey);
    JsonCodec::put(json, "completedAt", completedAt);
    JsonCodec::put(json, "createdAt", createdAt);
    JsonCodec::put(json, "updatedAt", updatedAt);
    JsonCodec::put(json, "deletedAt", deletedAt);
    return json;
}

// Equal tasks must hash alike, so only fields that the defaulted `operator==` compares may go in.
// Leaving one out would stay correct, but tasks differing in that field alone would then collide.
size_t qHash(const TaskItem& task, size_t seed)
{
    return RecordSupport::hashFields(seed, task.id, task.ownerId, task.assigneeId, task.title, task.notes, task.status,
        task.delegationStatus, task.bucket, task.day, task.scheduledAt, task.dueDate, task.remindAt, task.repeat,
        task.origin, task.readLater, task.reading, task.durationMin, task.important, task.area, task.source, task.link,
        task.aiSummary, task.sortKey, task.completedAt, task.createdAt, task.updatedAt, task.deletedAt);
}
