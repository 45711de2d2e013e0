/*
 * Applies a JSON patch to a task in place. The patch is walked key by key, and each key is looked
 * up in one static table of setters that decide by the JSON type of the value. Some fields keep
 * their old value when the type is wrong, while the optional texts, the area and the nested
 * records become empty. Keys outside the table are passed over, and a record that fails to decode
 * raises no error.
 */
#include "taskitem.h"

#include <QHash>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> textOrNone(const JSONValue& value)
{
    // Null and a wrong type look the same here: a patch of "day": 5 clears the day just as "day":
    // null does.
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

template <typename E> std::optional<E> caseOf(const JSONValue& value)
{
    // Empty for a value that is no string as well as for a string that names no case. The callers
    // choose whether that clears the field or leaves it.
    return value.isString() ? fromRawValue<E>(value.toString()) : std::nullopt;
}

// A nested record travels in a patch as a plain JSON value; whatever does not read as the record
// leaves the field empty rather than half-set.
template <typename Record> std::optional<Record> recordOrNone(const JSONValue& value)
{
    // The try covers the conversion to plain JSON as well as the decoding, so a bad record cannot
    // stop the patch halfway through its keys.
    try {
        return Record::fromJson(value.toJson());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

using Setter = void (*)(TaskItem&, const JSONValue&);

const QHash<QString, Setter>& setters()
{
    // Built on the first call and then shared. The lambdas capture nothing, which is what lets
    // them convert to the plain function pointers of the table.
    static const QHash<QString, Setter> table{
        {u"title"_s,
            [](TaskItem& task, const JSONValue& value) {
                if (value.isString())
                    task.title = value.toString();
            }},
        {u"notes"_s,
            [](TaskItem& task, const JSONValue& value) {
                if (value.isString())
                    task.notes = value.toString();
            }},
        {u"status"_s,
            [](TaskItem& task, const JSONValue& value) {
                // The status has no empty state, so an unknown name leaves the old one in place.
                if (const auto status = caseOf<TaskStatus>(value))
                    task.status = *status;
            }},
        {u"delegationStatus"_s,
            [](TaskItem& task, const JSONValue& value) {
                // Null clears the field, and so does a string that names no case. A number or a
                // boolean leaves it as it was.
                if (value.isString() || value.isNull())
                    task.delegationStatus = caseOf<DelegationStatus>(value);
            }},
        {u"bucket"_s,
            [](TaskItem& task, const JSONValue& value) {
                if (const auto bucket = caseOf<Bucket>(value))
                    task.bucket = *bucket;
            }},
        {u"day"_s, [](TaskItem& task, const JSONValue& value) { task.day = textOrNone(value); }},
        {u"scheduledAt"_s, [](TaskItem& task, const JSONValue& value) { task.scheduledAt = textOrNone(value); }},
        {u"dueDate"_s, [](TaskItem& task, const JSONValue& value) { task.dueDate = textOrNone(value); }},
        {u"remindAt"_s, [](TaskItem& task, const JSONValue& value) { task.remindAt = textOrNone(value); }},
        {u"assigneeId"_s, [](TaskItem& task, const JSONValue& value) { task.assigneeId = textOrNone(value); }},
        {u"durationMin"_s,
            [](TaskItem& task, const JSONValue& value) {
                if (value.isInt())
                    task.durationMin = value.toInt();
                else if (value.isNull())
                    task.durationMin.reset();
            }},
        {u"important"_s,
            [](TaskItem& task, const JSONValue& value) {
                if (value.isBool())
                    task.important = value.toBool();
            }},
        {u"area"_s, [](TaskItem& task, const JSONValue& value) { task.area = caseOf<Area>(value); }},
        {u"createdAt"_s,
            [](TaskItem& task, const JSONValue& value) {
                if (value.isString())
                    task.createdAt = value.toString();
            }},
        // Only a boolean: null does not clear the flag.
        {u"readLater"_s,
            [](TaskItem& task, const JSONValue& value) {
                if (value.isBool())
                    task.readLater = value.toBool();
            }},
        {u"link"_s,
            [](TaskItem& task, const JSONValue& value) {
                task.link = value.isNull() ? std::nullopt : recordOrNone<LinkPreview>(value);
            }},
        {u"repeat"_s,
            [](TaskItem& task, const JSONValue& value) {
                // A rule that does not decode clears the old one, the same result as null.
                task.repeat = value.isNull() ? std::nullopt : recordOrNone<RepeatRule>(value);
            }},
    };
    return table;
}

} // namespace

void TaskItem::apply(const JSONObject& patch)
{
    const auto& table = setters();
    for (auto entry = patch.cbegin(); entry != patch.cend(); ++entry) {
        // An unknown key yields a null pointer from the hash and is skipped. The order of the keys
        // does not matter, since each setter writes one field of its own.
        if (const Setter set = table.value(entry.key()))
            set(*this, entry.value());
    }
}
