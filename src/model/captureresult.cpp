/*
 * Copies a capture reply between JSON and its two fields; reader and writer share their keys, so
 * change both together.
 */
#include "captureresult.h"

CaptureResult CaptureResult::fromJson(const Json& json)
{
    CaptureResult result;
    result.task = JsonCodec::required<TaskItem>(json, "task");
    result.message = JsonCodec::required<QString>(json, "message");
    return result;
}

Json CaptureResult::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "task", task);
    JsonCodec::put(json, "message", message);
    return json;
}
