/*
 * Builds a task from the parse events of its JSON object. The number of a field ties everything
 * together: it indexes the names and the states and selects the member in one switch. After a
 * reset, a key event chooses the current field and the following value, string or container event
 * stores into it, through a fast path where there is one and the general decoder otherwise.
 * Failures are only recorded on the way and are thrown at the end, in field order. Repeated texts
 * can come from a pool, which may itself stand in front of a pool shared between threads.
 */
#include "taskreader.h"

using namespace Qt::StringLiterals;

namespace {

// The task's JSON keys in declaration order, the order in which TaskItem::fromJson reads them.
constexpr std::array<std::string_view, TaskReader::fieldCount> fieldNames{"id", "ownerId", "assigneeId", "title",
    "notes", "status", "delegationStatus", "bucket", "day", "scheduledAt", "dueDate", "remindAt", "repeat", "origin",
    "readLater", "reading", "durationMin", "important", "area", "source", "link", "aiSummary", "sortKey", "completedAt",
    "createdAt", "updatedAt", "deletedAt"};

// The values index `fieldNames` and the state array, so the order must be that of the names:
// Repeat is 12, and `fieldNames[12]` is "repeat". A new field needs its place in both lists, a
// case in `visitField` and a higher `fieldCount`.
enum Field
{
    Id,
    OwnerId,
    AssigneeId,
    Title,
    Notes,
    Status,
    DelegationStatusField,
    BucketField,
    Day,
    ScheduledAt,
    DueDate,
    RemindAt,
    Repeat,
    OriginField,
    ReadLater,
    ReadingField,
    DurationMin,
    Important,
    AreaField,
    Source,
    Link,
    AiSummary,
    SortKey,
    CompletedAt,
    CreatedAt,
    UpdatedAt,
    DeletedAt
};

// Fields for which `finish` refuses an absent or null value. The others keep the default of a
// fresh task.
constexpr bool isRequired(int field)
{
    switch (field) {
    case Id:
    case OwnerId:
    case Title:
    case Notes:
    case Status:
    case BucketField:
    case Important:
    case Source:
    case SortKey:
    case CreatedAt:
    case UpdatedAt:
        return true;
    default:
        return false;
    }
}

// Texts that tend to repeat from task to task.
constexpr bool isPooled(int field)
{
    switch (field) {
    case OwnerId:
    case AssigneeId:
    case Source:
        return true;
    default:
        return false;
    }
}

// Found by length, then by text: a task has about twenty keys and there are many tasks.
int fieldOf(std::string_view name)
{
    // Indexed by the length of the name, so "link" is compared with the two names of four letters
    // only. A field name of 24 characters or more would need a larger table, as the filling loop
    // does not check the index.
    static const auto byLength = [] {
        std::array<std::vector<int>, 24> table;
        for (int field = 0; field < TaskReader::fieldCount; ++field)
            table[fieldNames[size_t(field)].size()].push_back(field);
        return table;
    }();
    // Longer keys have no bucket, so this test must come before the lookup.
    if (name.size() >= byLength.size())
        return -1;
    for (const int field : byLength[name.size()]) {
        if (fieldNames[size_t(field)] == name)
            return field;
    }
    return -1;
}

// Calls `visit` with the task's member for the field.
template <typename Visit> void visitField(TaskItem& task, int field, Visit&& visit)
{
    // The members differ in type, so `visit` has to be a generic callable that compiles for every
    // one of them, whichever field is chosen at run time.
    switch (field) {
    case Id:
        return visit(task.id);
    case OwnerId:
        return visit(task.ownerId);
    case AssigneeId:
        return visit(task.assigneeId);
    case Title:
        return visit(task.title);
    case Notes:
        return visit(task.notes);
    case Status:
        return visit(task.status);
    case DelegationStatusField:
        return visit(task.delegationStatus);
    case BucketField:
        return visit(task.bucket);
    case Day:
        return visit(task.day);
    case ScheduledAt:
        return visit(task.scheduledAt);
    case DueDate:
        return visit(task.dueDate);
    case RemindAt:
        return visit(task.remindAt);
    case Repeat:
        return visit(task.repeat);
    case OriginField:
        return visit(task.origin);
    case ReadLater:
        return visit(task.readLater);
    case ReadingField:
        return visit(task.reading);
    case DurationMin:
        return visit(task.durationMin);
    case Important:
        return visit(task.important);
    case AreaField:
        return visit(task.area);
    case Source:
        return visit(task.source);
    case Link:
        return visit(task.link);
    case AiSummary:
        return visit(task.aiSummary);
    case SortKey:
        return visit(task.sortKey);
    case CompletedAt:
        return visit(task.completedAt);
    case CreatedAt:
        return visit(task.createdAt);
    case UpdatedAt:
        return visit(task.updatedAt);
    case DeletedAt:
        return visit(task.deletedAt);
    default:
        return;
    }
}

// A field that may be absent: a std::optional or any type read like one.
template <typename T>
concept Optional = requires(T& value)
{
    value.has_value();
    *value;
};

// The type a field holds when present.
template <typename T> struct ValueOf
{
    using Type = T;
};
// Strips the wrapper: a std::optional<Area> is decoded as an Area, which then assigns to the
// optional.
template <Optional T> struct ValueOf<T>
{
    using Type = std::remove_cvref_t<decltype(*std::declval<T&>())>;
};
// A required timestamp or shared text is read as the text it keeps.
template <> struct ValueOf<Timestamp>
{
    using Type = QString;
};
template <> struct ValueOf<SharedText>
{
    using Type = QString;
};
template <> struct ValueOf<PackedText>
{
    using Type = QString;
};
template <> struct ValueOf<SlimText>
{
    using Type = QString;
};

template <typename T> constexpr bool isTimestamp = std::is_same_v<T, Timestamp> || std::is_same_v<T, OptionalTimestamp>;

// Also true for timestamps and for an optional QString. Code that treats timestamps apart has to
// test for them first.
template <typename T> constexpr bool isText = std::is_same_v<typename ValueOf<T>::Type, QString>;

} // namespace

SharedText TextPool::text(std::string_view utf8)
{
    // Without a pool behind it, this pool may be the one that several threads use, so it takes the
    // locked way. With one, its own map is read and written without a lock and must stay on a
    // single thread.
    if (!m_shared)
        return sharedText(utf8);
    // Wraps the caller's bytes without copying them, which is enough for a lookup.
    const QByteArray key = QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size()));
    const auto found = m_texts.constFind(key);
    if (found != m_texts.cend())
        return *found;
    const SharedText text = m_shared->sharedText(utf8);
    // The stored key needs its own copy of the bytes, since the caller's buffer need not outlive
    // the call.
    m_texts.insert(QByteArray(utf8.data(), qsizetype(utf8.size())), text);
    return text;
}

SharedText TextPool::sharedText(std::string_view utf8)
{
    // Held over both the lookup and the insertion, so two threads that ask for the same new text
    // get the same node. A pool in front calls this on the shared object and so locks that one's
    // mutex.
    const QMutexLocker lock(&m_mutex);
    const QByteArray key = QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size()));
    const auto found = m_texts.constFind(key);
    if (found != m_texts.cend())
        return *found;
    const SharedText text = QString::fromUtf8(key);
    m_texts.insert(QByteArray(utf8.data(), qsizetype(utf8.size())), text);
    return text;
}

TaskReader::TaskReader(TextPool* pool)
    : m_pool(pool)
{ }

// Must run before the events of each task: it drops the states and failures of the previous one
// and replaces the task that `finish` moved out. The depth starts at 1 because the opening of the
// task's own object is not reported through `open`.
void TaskReader::start()
{
    m_task = TaskItem();
    m_states.fill(State::Missing);
    m_failures.clear();
    m_field = -1;
    m_depth = 1;
    m_capturing = false;
}

void TaskReader::key(std::string& name)
{
    // Keys inside a nested container leave `m_field` alone, so it still names the outer member
    // when that container closes.
    if (m_depth > 1) {
        if (m_capturing)
            m_capture.key(std::move(name));
        return;
    }
    m_field = fieldOf(name);
}

void TaskReader::value(Json scalar)
{
    if (m_depth > 1) {
        if (m_capturing)
            m_capture.add(std::move(scalar));
        return;
    }
    if (m_field < 0)
        return;
    // Null is handled before any decoding, for optional and required fields alike. Whether it is
    // an error is left to `finish`.
    if (scalar.is_null()) {
        setNull(m_field);
        return;
    }
    // A boolean for another field falls through to `assign`, which decodes it or records the
    // error.
    if (scalar.is_boolean() && (m_field == Important || m_field == ReadLater)) {
        if (m_field == Important)
            m_task.important = scalar.get<bool>();
        else
            m_task.readLater = scalar.get<bool>();
        settle(m_field, State::Set);
        return;
    }
    assign(m_field, scalar);
}

void TaskReader::string(std::string& text)
{
    if (m_depth > 1) {
        if (m_capturing)
            m_capture.add(std::move(text));
        return;
    }
    if (m_field < 0)
        return;
    // Stays false when an enum name is unknown or the member takes no text, such as a duration.
    bool done = false;
    visitField(m_task, m_field, [&](auto& member) {
        using Member = std::remove_reference_t<decltype(member)>;
        // Has to come before the text branch, because `isText` holds for these types too. They are
        // built from the UTF-8 bytes without a QString made here first.
        if constexpr (isTimestamp<Member> || std::is_same_v<Member, PackedText>) {
            member = Member::fromUtf8(text);
            done = true;
        } else if constexpr (isText<Member>) {
            // The field is tested at run time, so the pooled line is compiled for each text
            // member, pooled or not, and each such type must be constructible from a SharedText.
            if (isPooled(m_field) && m_pool)
                member = Member(m_pool->text(text));
            else
                member = QString::fromUtf8(text.data(), qsizetype(text.size()));
            done = true;
        } else if constexpr (JsonEnum<typename ValueOf<Member>::Type>) {
            if (const auto parsed = JsonCodec::enumFromName<typename ValueOf<Member>::Type>(text)) {
                member = *parsed;
                done = true;
            }
        }
    });
    // The text is moved away only on the general path, after the fast paths have failed to use it.
    // That path then produces the proper decode error.
    if (done)
        settle(m_field, State::Set);
    else
        assign(m_field, Json(std::move(text)));
}

void TaskReader::open(bool object)
{
    ++m_depth;
    // Depth 2 is a container that is itself a member's value; anything beyond lies inside it and
    // only matters to a running capture.
    if (m_depth > 2) {
        if (m_capturing)
            m_capture.nest(object ? Json::object() : Json::array());
        return;
    }
    if (m_field < 0)
        return;
    switch (m_field) {
    case Repeat:
    case OriginField:
    case ReadingField:
    case Link:
        // Records are collected as a JSON value and decoded in one go once they close.
        m_capturing = true;
        m_capture.open(object ? Json::object() : Json::array());
        return;
    default:
        // Not a value this field takes, whatever the container holds.
        assign(m_field, object ? Json::object() : Json::array());
        return;
    }
}

bool TaskReader::close()
{
    // Compares the depth before the decrement. For {"link":{"a":{}}} the closings see 3, 2 and 1,
    // and only the last one ends the task.
    const int closing = m_depth--;
    if (closing == 1)
        return true;
    // The field is assigned once the capture reports that its outermost container has closed.
    // Capturing is switched off first, so the next member starts clean.
    if (m_capturing && m_capture.close()) {
        m_capturing = false;
        assign(m_field, m_capture.take());
    }
    return false;
}

TaskItem TaskReader::finish()
{
    // Goes by declaration order, not by the order of the keys in the document, so the error
    // reported does not depend on how the document was written.
    for (int field = 0; field < fieldCount; ++field) {
        const std::string_view name = fieldNames[size_t(field)];
        switch (m_states[size_t(field)]) {
        case State::Set:
            break;
        case State::Missing:
        case State::Null:
            if (isRequired(field))
                throw DecodeError(u"required key is missing or null"_s).prefixed(name);
            break;
        case State::Failed:
            // `settle` keeps at most one failure per field, so the first match is the current one.
            for (const auto& [failed, error] : m_failures) {
                if (failed == field)
                    throw error.prefixed(name);
            }
            break;
        }
    }
    // Leaves the reader with a moved-from task, so `start` is needed before the next one.
    return std::move(m_task);
}

// The general way, for every value the fast paths above do not take: decoded as the field's type
// from a value, exactly as TaskItem::fromJson decodes it.
void TaskReader::assign(int field, const Json& value)
{
    // When decoding throws, the member keeps what it held before. That value does not get out,
    // because the failed state makes `finish` throw.
    try {
        visitField(m_task, field, [&](auto& member) {
            using Member = std::remove_reference_t<decltype(member)>;
            member = JsonCodec::decode<typename ValueOf<Member>::Type>(value);
        });
        settle(field, State::Set);
    } catch (const DecodeError& error) {
        fail(field, error);
    }
}

void TaskReader::setNull(int field)
{
    // Resets the member too, so a null after an earlier value of the same key leaves nothing of
    // that value behind.
    visitField(m_task, field, [](auto& member) { member = std::remove_reference_t<decltype(member)>(); });
    settle(field, State::Null);
}

void TaskReader::fail(int field, const DecodeError& error)
{
    // Must precede the insertion: when the field has failed before, `settle` erases its recorded
    // failures and would take the new one with them.
    settle(field, State::Failed);
    m_failures.emplace_back(field, error);
}

void TaskReader::settle(int field, State state)
{
    // A key given again replaces what the earlier one left, failure included.
    if (m_states[size_t(field)] == State::Failed) {
        std::erase_if(m_failures, [field](const auto& failure) { return failure.first == field; });
    }
    m_states[size_t(field)] = state;
}
