/*
 * Applies a JSON patch to a task, then works out what follows from it. apply writes one field for
 * each known key; settle has to run after it, given the task from before the patch and the patched
 * one, because it detects a completion by comparing their statuses. The helpers at the top turn a
 * JSON value into an optional, and the branch that calls them decides whether an empty result
 * clears the field or leaves it.
 */
#include "taskpatch.h"

#include "model/isodates.h"

using namespace Qt::StringLiterals;

namespace {
std::optional<QString> textOrNone(const JSONValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The status and bucket branches test the result, as those fields have no empty state; an optional
// field such as area takes it directly.
template <typename E> std::optional<E> enumOrNone(const JSONValue& value)
{
    return value.isString() ? fromRawValue<E>(value.toString()) : std::nullopt;
}

// Only DecodeError becomes an empty result; another exception leaves apply with the earlier keys
// already written.
template <typename Record> std::optional<Record> recordOrNone(const JSONValue& value)
{
    if (value.isNull())
        return std::nullopt;
    try {
        return Record::fromJson(value.toJson());
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}
} // namespace

void TaskPatch::apply(TaskItem& task, const JSONObject& patch)
{
    for (auto entry = patch.cbegin(); entry != patch.cend(); ++entry) {
        const QString& key = entry.key();
        const JSONValue& value = entry.value();
        if (key == u"title") {
            if (value.isString())
                task.title = value.toString();
        } else if (key == u"notes") {
            if (value.isString())
                task.notes = value.toString();
        } else if (key == u"status") {
            if (const auto status = enumOrNone<TaskStatus>(value))
                task.status = *status;
        } else if (key == u"delegationStatus") {
            // The check tells a null from a wrong kind: null clears the field, while a number or a
            // boolean leaves it as it was.
            if (value.isString() || value.isNull())
                task.delegationStatus = enumOrNone<DelegationStatus>(value);
        } else if (key == u"bucket") {
            if (const auto bucket = enumOrNone<Bucket>(value))
                task.bucket = *bucket;
        } else if (key == u"day") {
            task.day = textOrNone(value);
        } else if (key == u"scheduledAt") {
            task.scheduledAt = textOrNone(value);
        } else if (key == u"dueDate") {
            task.dueDate = textOrNone(value);
        } else if (key == u"remindAt") {
            task.remindAt = textOrNone(value);
        } else if (key == u"assigneeId") {
            task.assigneeId = textOrNone(value);
        } else if (key == u"durationMin") {
            if (value.isInt())
                task.durationMin = value.toInt();
            else if (value.isNull())
                task.durationMin.reset();
        } else if (key == u"important") {
            if (value.isBool())
                task.important = value.toBool();
        } else if (key == u"area") {
            task.area = enumOrNone<Area>(value);
        } else if (key == u"createdAt") {
            if (value.isString())
                task.createdAt = value.toString();
        } else if (key == u"readLater") {
            if (value.isBool())
                task.readLater = value.toBool();
            else if (value.isNull())
                task.readLater.reset();
        } else if (key == u"link") {
            task.link = recordOrNone<LinkPreview>(value);
        } else if (key == u"repeat") {
            task.repeat = recordOrNone<RepeatRule>(value);
        }
    }
}

bool TaskPatch::settle(
    const TaskItem& before, TaskItem& after, const JSONObject& patch, const QTimeZone& zone, const QString& now)
{
    // A task that was Done before the patch does not count, so editing it neither rolls it forward
    // nor restamps completedAt.
    const bool justCompleted = after.status == TaskStatus::Done && before.status != TaskStatus::Done;
    if (justCompleted && after.repeat) {
        // The rule and times are the patched ones, so a patch that sets Done and a new repeat
        // together advances by the new rule. With no next occurrence the task completes like any
        // other.
        const auto next = after.repeat->advance(parseISODate(after.remindAt), after.dueDate, zone);
        if (next) {
            // The client keeps its completion and update times on a roll-forward; so does the copy here.
            after.status = TaskStatus::Open;
            after.remindAt = next->reminder ? std::optional(formatISOFractional(*next->reminder)) : std::nullopt;
            after.dueDate = next->deadline;
            if (after.assigneeId)
                after.delegationStatus = DelegationStatus::Todo;
            return true;
        }
    }
    after.updatedAt = now;
    // Open to Done stamps now, Done to Done keeps the earlier time, and Done to Open clears it.
    if (justCompleted)
        after.completedAt = now;
    else if (after.status != TaskStatus::Done)
        after.completedAt.reset();
    // The key's presence counts, not a changed value: naming the same assignee again still fills
    // in a missing delegation status, and an existing one stays.
    if (patch.contains(u"assigneeId"_s)) {
        if (!after.assigneeId)
            after.delegationStatus.reset();
        else if (!after.delegationStatus)
            after.delegationStatus = DelegationStatus::Todo;
    }
    return false;
}
