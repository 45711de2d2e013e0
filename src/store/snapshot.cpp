#include "snapshot.h"

#include "platform/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

template <typename Record> QHash<QString, Record> decodeMap(const Json& json, std::string_view key)
{
    const Json* object = JsonCodec::member(json, key);
    if (!object)
        throw DecodeError(QStringLiteral("required key is missing or null")).prefixed(key);
    try {
        JsonCodec::requireObject(*object);
        QHash<QString, Record> map;
        map.reserve(qsizetype(object->size()));
        for (auto it = object->begin(); it != object->end(); ++it) {
            try {
                map.emplace(JsonCodec::toQString(it.key()), Record::fromJson(it.value()));
            } catch (const DecodeError& error) {
                throw error.prefixed(it.key());
            }
        }
        return map;
    } catch (const DecodeError& error) {
        throw error.prefixed(key);
    }
}

template <typename Record> Json encodeMap(const QHash<QString, Record>& map)
{
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[JsonCodec::fromQString(it.key())] = it.value().toJson();
    return object;
}

// The file is written piece by piece rather than as one document tree: a tree of 50 000 tasks
// costs far more memory and time than the text it becomes. With a device, the text goes out in
// chunks, so the whole file is never held in memory either.
class Writer
{
public:
    explicit Writer(QIODevice* device = nullptr)
        : m_device(device)
    { }

    void json(const Json& value)
    {
        const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
        m_out.append(text.data(), qsizetype(text.size()));
        if (m_device && m_out.size() >= chunkSize)
            flush();
    }

    void field(std::string_view name) { m_out.append('"').append(name.data(), qsizetype(name.size())).append("\":"); }

    void key(const QString& name)
    {
        json(JsonCodec::fromQString(name));
        m_out.append(':');
    }

    template <typename Record> void map(const QHash<QString, Record>& records)
    {
        m_out.append('{');
        bool first = true;
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            if (!first)
                m_out.append(',');
            first = false;
            key(it.key());
            json(it.value().toJson());
        }
        m_out.append('}');
    }

    void raw(char c) { m_out.append(c); }

    void reserve(qsizetype size) { m_out.reserve(size); }

    /// Sends what is buffered to the device; false once any write to it has failed.
    bool flush()
    {
        if (m_device && !m_out.isEmpty()) {
            m_failed = m_failed || m_device->write(m_out) != m_out.size();
            m_out.resize(0);
        }
        return !m_failed;
    }

    QByteArray take() { return std::move(m_out); }

private:
    static constexpr qsizetype chunkSize = 1 << 20;
    QIODevice* m_device;
    QByteArray m_out;
    bool m_failed = false;
};

void encode(const StoreSnapshot& snapshot, Writer& writer)
{
    writer.raw('{');
    if (snapshot.me) {
        writer.field("me");
        writer.json(snapshot.me->toJson());
        writer.raw(',');
    }
    writer.field("tasks");
    writer.map(snapshot.tasks);
    writer.raw(',');
    writer.field("comments");
    writer.map(snapshot.comments);
    writer.raw(',');
    writer.field("members");
    writer.map(snapshot.members);
    writer.raw(',');
    if (snapshot.notifications) {
        writer.field("notifications");
        writer.map(*snapshot.notifications);
        writer.raw(',');
    }
    writer.field("cursor");
    writer.json(snapshot.cursor);
    writer.raw(',');
    writer.field("queue");
    writer.json(JsonCodec::encode(snapshot.queue));
    writer.raw('}');
}

// Reads a snapshot as a stream of parse events and decodes each record as soon as its text ends,
// so only one record's document tree exists at a time: the tree of a whole 50 000-task file takes
// several times the file's size and most of the time of a read. The result and its errors are
// those of StoreSnapshot::fromJson on the whole tree, so errors are kept until the end and
// reported in the order that function meets them.
class StreamReader
{
public:
    StoreSnapshot finish()
    {
        if (!m_rootSeen)
            throw DecodeError(QStringLiteral("expected an object"));
        StoreSnapshot snapshot;
        snapshot.me = JsonCodec::optional<Me>(m_values, "me");
        snapshot.tasks = section(m_tasks, "tasks");
        snapshot.comments = section(m_comments, "comments");
        snapshot.members = section(m_members, "members");
        if (m_notifications.streamed || JsonCodec::member(m_values, "notifications"))
            snapshot.notifications = section(m_notifications, "notifications");
        snapshot.cursor = JsonCodec::required<qint64>(m_values, "cursor");
        if (m_queueStreamed) {
            if (m_queueFailure)
                throw *m_queueFailure;
            snapshot.queue = std::move(m_queue);
        } else
            snapshot.queue = JsonCodec::required<QList<Mutation>>(m_values, "queue");
        return snapshot;
    }

    QString parseError() const { return m_parseError; }

    // The parse events.
    bool null() { return scalar(nullptr); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(Json::number_integer_t value) { return scalar(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return scalar(value); }
    bool string(std::string& value) { return scalar(std::move(value)); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name)
    {
        if (m_skipDepth > 0)
            return true;
        if (!m_stack.empty()) {
            m_key = std::move(name);
            return true;
        }
        if (m_section)
            m_recordKey = std::move(name);
        else
            m_topKey = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const Json::exception& error)
    {
        m_parseError = QString::fromUtf8(error.what());
        return false;
    }

private:
    template <typename Record> struct Section
    {
        QHash<QString, Record> records;
        bool streamed = false;
        // By record key: a key given again replaces its record, bad or good, and the first bad key
        // in key order is the one a document tree reports.
        std::map<std::string, DecodeError> failures;
    };

    enum class Kind
    {
        Tasks,
        Comments,
        Members,
        Notifications,
        Queue
    };

    template <typename Record> QHash<QString, Record> section(Section<Record>& streamed, std::string_view key)
    {
        if (!streamed.streamed)
            return decodeMap<Record>(m_values, key);
        if (!streamed.failures.empty())
            throw streamed.failures.begin()->second;
        return std::move(streamed.records);
    }

    std::optional<Kind> kindOf(const std::string& key) const
    {
        if (key == "tasks")
            return Kind::Tasks;
        if (key == "comments")
            return Kind::Comments;
        if (key == "members")
            return Kind::Members;
        if (key == "notifications")
            return Kind::Notifications;
        if (key == "queue")
            return Kind::Queue;
        return std::nullopt;
    }

    // A top-level value starts: a section streamed record by record, a value kept whole for the
    // end (also a section of the wrong kind, so the error is the whole tree's), or one skipped.
    void startTopValue(bool isObject, bool isArray)
    {
        // A key given twice counts once, with its last value, as in a document tree.
        m_values.erase(m_topKey);
        const std::optional<Kind> kind = kindOf(m_topKey);
        if (kind) {
            const bool streamed = *kind == Kind::Queue ? isArray : isObject;
            restart(*kind, streamed);
            if (streamed) {
                m_section = kind;
                return;
            }
        }
        if (kind || m_topKey == "me" || m_topKey == "cursor")
            m_capturing = Capture::TopValue;
        else
            m_skipping = true;
    }

    template <typename Record> static void restart(Section<Record>& section, bool streamed)
    {
        section = Section<Record>();
        section.streamed = streamed;
    }

    void restart(Kind kind, bool streamed)
    {
        switch (kind) {
        case Kind::Tasks:
            restart(m_tasks, streamed);
            break;
        case Kind::Comments:
            restart(m_comments, streamed);
            break;
        case Kind::Members:
            restart(m_members, streamed);
            break;
        case Kind::Notifications:
            restart(m_notifications, streamed);
            break;
        case Kind::Queue:
            m_queue.clear();
            m_queueStreamed = streamed;
            m_queueFailure.reset();
            break;
        }
    }

    // Whether the value starting now is taken, skipped or belongs to the document's structure.
    enum class Start
    {
        Structure,
        Captured,
        Skipped
    };

    Start startValue(bool isObject, bool isArray)
    {
        if (m_skipDepth > 0 || !m_stack.empty())
            return m_skipDepth > 0 ? Start::Skipped : Start::Captured;
        if (!m_rootSeen) {
            if (!isObject)
                throw DecodeError(QStringLiteral("expected an object"));
            m_rootSeen = true;
            return Start::Structure;
        }
        if (m_section) {
            m_capturing = *m_section == Kind::Queue ? Capture::QueueElement : Capture::Record;
            return Start::Captured;
        }
        m_capturing = Capture::None;
        m_skipping = false;
        startTopValue(isObject, isArray);
        if (m_section)
            return Start::Structure;
        return m_skipping ? Start::Skipped : Start::Captured;
    }

    template <typename Value> bool scalar(Value&& value)
    {
        switch (startValue(false, false)) {
        case Start::Structure:
        case Start::Skipped:
            return true;
        case Start::Captured:
            break;
        }
        if (m_stack.empty()) {
            m_tree = Json(std::forward<Value>(value));
            complete();
        } else {
            insert(Json(std::forward<Value>(value)));
        }
        return true;
    }

    bool open(Json container)
    {
        switch (startValue(container.is_object(), container.is_array())) {
        case Start::Structure:
            return true;
        case Start::Skipped:
            ++m_skipDepth;
            return true;
        case Start::Captured:
            break;
        }
        if (m_stack.empty()) {
            m_tree = std::move(container);
            m_stack.push_back(&m_tree);
        } else {
            m_stack.push_back(&insert(std::move(container)));
        }
        return true;
    }

    bool close()
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        if (!m_stack.empty()) {
            m_stack.pop_back();
            if (m_stack.empty())
                complete();
            return true;
        }
        // The end of a section, or of the whole document.
        m_section.reset();
        return true;
    }

    Json& insert(Json value)
    {
        Json& parent = *m_stack.back();
        if (parent.is_object())
            return parent[m_key] = std::move(value);
        parent.push_back(std::move(value));
        return parent.back();
    }

    template <typename Record> void take(Section<Record>& section, std::string_view sectionKey)
    {
        const QString key = JsonCodec::toQString(m_recordKey);
        try {
            section.records.emplace(key, Record::fromJson(m_tree));
            section.failures.erase(m_recordKey);
        } catch (const DecodeError& error) {
            section.records.remove(key);
            section.failures.insert_or_assign(m_recordKey, error.prefixed(m_recordKey).prefixed(sectionKey));
        }
    }

    // The value that was being captured has ended.
    void complete()
    {
        switch (m_capturing) {
        case Capture::TopValue:
            m_values[m_topKey] = std::move(m_tree);
            break;
        case Capture::Record:
            switch (*m_section) {
            case Kind::Tasks:
                take(m_tasks, "tasks");
                break;
            case Kind::Comments:
                take(m_comments, "comments");
                break;
            case Kind::Members:
                take(m_members, "members");
                break;
            case Kind::Notifications:
                take(m_notifications, "notifications");
                break;
            case Kind::Queue:
                break;
            }
            break;
        case Capture::QueueElement:
            if (m_queueFailure)
                break;
            try {
                m_queue.append(Mutation::fromJson(m_tree));
            } catch (const DecodeError& error) {
                m_queueFailure = error.prefixed(m_queue.size()).prefixed("queue");
            }
            break;
        case Capture::None:
            break;
        }
        m_tree = Json();
        m_capturing = Capture::None;
    }

    enum class Capture
    {
        None,
        TopValue,
        Record,
        QueueElement
    };

    bool m_rootSeen = false;
    std::string m_topKey;
    std::string m_recordKey;
    std::optional<Kind> m_section;
    Capture m_capturing = Capture::None;
    bool m_skipping = false;
    int m_skipDepth = 0;
    // The record or value being captured, and its open containers.
    Json m_tree;
    std::vector<Json*> m_stack;
    std::string m_key;
    // Top-level values kept whole: the user, the cursor and anything decoded at the end.
    Json m_values = Json::object();
    Section<TaskItem> m_tasks;
    Section<Comment> m_comments;
    Section<Member> m_members;
    Section<AppNotification> m_notifications;
    QList<Mutation> m_queue;
    bool m_queueStreamed = false;
    std::optional<DecodeError> m_queueFailure;
    QString m_parseError;
};

// Writes run on one low-priority thread. They are numbered per folder when asked for, and a write
// never replaces the file once a later-numbered one has: the newest snapshot is the one left on
// disk even when writes overlap (waiting on a future that has not started runs it on the waiting
// thread, beside the pool). A removal makes every write asked for before it moot.
struct FolderWrites
{
    quint64 asked = 0;
    quint64 landed = 0;
    quint64 removals = 0;
};

struct Ticket
{
    QString folder;
    quint64 number = 0;
    quint64 removals = 0;
};

struct WriteQueue
{
    WriteQueue()
    {
        pool.setMaxThreadCount(1);
        pool.setThreadPriority(QThread::LowPriority);
    }

    QThreadPool pool;
    QMutex mutex;
    QHash<QString, FolderWrites> folders;
};

WriteQueue& writeQueue()
{
    static WriteQueue queue;
    return queue;
}

QString folderKey(const QString& containerDir)
{
    return QDir(containerDir).absolutePath();
}

enum class Standing
{
    Current,
    Superseded,
    Removed
};

// Call with the queue's mutex held.
Standing standing(const WriteQueue& queue, const Ticket& ticket)
{
    const FolderWrites writes = queue.folders.value(ticket.folder);
    if (writes.removals != ticket.removals)
        return Standing::Removed;
    return writes.landed > ticket.number ? Standing::Superseded : Standing::Current;
}

bool writeNow(const Ticket& ticket, const StoreSnapshot& snapshot)
{
    WriteQueue& queue = writeQueue();
    {
        const QMutexLocker lock(&queue.mutex);
        if (const Standing before = standing(queue, ticket); before != Standing::Current)
            return before == Standing::Superseded;
    }

    if (!PrivateFiles::makeFolder(ticket.folder))
        return false;
    QSaveFile file(SnapshotFile::path(ticket.folder));
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file))
        return false;
    try {
        Writer writer(&file);
        encode(snapshot, writer);
        if (!writer.flush() || !file.flush()) {
            file.cancelWriting();
            return false;
        }
    } catch (const std::exception&) {
        file.cancelWriting();
        return false;
    }
    // Reach the disk before taking the lock, so a removal on the main thread never waits for it.
    ::fsync(file.handle());

    const QMutexLocker lock(&queue.mutex);
    if (const Standing now = standing(queue, ticket); now != Standing::Current) {
        file.cancelWriting();
        return now == Standing::Superseded;
    }
    if (!file.commit())
        return false;
    queue.folders[ticket.folder].landed = ticket.number;
    return true;
}

} // namespace

StoreSnapshot StoreSnapshot::fromJson(const Json& json)
{
    JsonCodec::requireObject(json);
    StoreSnapshot snapshot;
    snapshot.me = JsonCodec::optional<Me>(json, "me");
    snapshot.tasks = decodeMap<TaskItem>(json, "tasks");
    snapshot.comments = decodeMap<Comment>(json, "comments");
    snapshot.members = decodeMap<Member>(json, "members");
    if (JsonCodec::member(json, "notifications"))
        snapshot.notifications = decodeMap<AppNotification>(json, "notifications");
    snapshot.cursor = JsonCodec::required<qint64>(json, "cursor");
    snapshot.queue = JsonCodec::required<QList<Mutation>>(json, "queue");
    return snapshot;
}

Json StoreSnapshot::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "me", me);
    json["tasks"] = encodeMap(tasks);
    json["comments"] = encodeMap(comments);
    json["members"] = encodeMap(members);
    if (notifications)
        json["notifications"] = encodeMap(*notifications);
    JsonCodec::put(json, "cursor", cursor);
    JsonCodec::put(json, "queue", queue);
    return json;
}

QByteArray StoreSnapshot::encoded() const
{
    Writer writer;
    // About 700 bytes per task is typical; one reservation spares most reallocations.
    writer.reserve(4096 + tasks.size() * 768 + comments.size() * 256 + queue.size() * 128);
    encode(*this, writer);
    return writer.take();
}

StoreSnapshot StoreSnapshot::decode(QByteArrayView text)
{
    // The records' readers recurse: a file nested without bound would overflow the stack.
    JsonCodec::requireNestingWithinLimit(text);
    StreamReader reader;
    if (!Json::sax_parse(text.begin(), text.end(), &reader))
        throw DecodeError(QStringLiteral("malformed JSON: %1").arg(reader.parseError()));
    return reader.finish();
}

QString SnapshotFile::path(const QString& containerDir)
{
    return containerDir + u'/' + fileName;
}

std::optional<StoreSnapshot> SnapshotFile::load(const QString& containerDir)
{
    QFile file(path(containerDir));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    try {
        return StoreSnapshot::decode(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QFuture<bool> SnapshotFile::write(const QString& containerDir, StoreSnapshot snapshot)
{
    WriteQueue& queue = writeQueue();
    Ticket ticket{folderKey(containerDir)};
    {
        const QMutexLocker lock(&queue.mutex);
        FolderWrites& writes = queue.folders[ticket.folder];
        ticket.number = ++writes.asked;
        ticket.removals = writes.removals;
    }
    return QtConcurrent::run(&queue.pool,
        [ticket = std::move(ticket), snapshot = std::move(snapshot)] { return writeNow(ticket, snapshot); });
}

void SnapshotFile::remove(const QString& containerDir)
{
    WriteQueue& queue = writeQueue();
    const QString folder = folderKey(containerDir);
    const QMutexLocker lock(&queue.mutex);
    ++queue.folders[folder].removals;
    QFile::remove(path(folder));
}
