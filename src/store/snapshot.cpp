#include "snapshot.h"

#include "model/jsonstream.h"
#include "model/taskbatches.h"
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
#include <algorithm>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// How the snapshot keeps each kind of record by id.
template <typename Record> struct MapOf
{
    using Type = QHash<QString, Record>;
};
template <> struct MapOf<TaskItem>
{
    using Type = TaskMap;
};

// The key a record is kept under: its own id when the two are the same text, so that the map
// and the record share one string instead of holding two copies of every id.
template <typename Record> QString keyFor(const QString& key, const Record& record)
{
    return record.id == key ? QString(record.id) : key;
}

// `keyFor` of a key still in its UTF-8 form: made into text only when it is not the id.
QString sharedKey(std::string_view key, const QString& id)
{
    const bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && id == QLatin1String(key.data(), qsizetype(key.size())))
        return id;
    const QString text = JsonCodec::toQString(key);
    return text == id ? id : text;
}

template <typename Record> typename MapOf<Record>::Type decodeMap(const Json& json, std::string_view key)
{
    const Json* object = JsonCodec::member(json, key);
    if (!object)
        throw DecodeError(QStringLiteral("required key is missing or null")).prefixed(key);
    try {
        JsonCodec::requireObject(*object);
        typename MapOf<Record>::Type map;
        map.reserve(qsizetype(object->size()));
        for (auto it = object->begin(); it != object->end(); ++it) {
            try {
                Record record = Record::fromJson(it.value());
                const QString id = keyFor(JsonCodec::toQString(it.key()), record);
                map.emplace(id, std::move(record));
            } catch (const DecodeError& error) {
                throw error.prefixed(it.key());
            }
        }
        return map;
    } catch (const DecodeError& error) {
        throw error.prefixed(key);
    }
}

template <typename Map> Json encodeMap(const Map& map)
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

    template <typename Map> void map(const Map& records)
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

// Reads a snapshot as a stream of parse events: tasks go straight into their records, field by
// field, and every other record is decoded as soon as its text ends, so no document tree of the
// file, and of a task no tree at all, ever exists. The result and its errors are those of
// StoreSnapshot::fromJson on the whole tree, so errors are kept until the end and reported in the
// order that function meets them.
class SnapshotReader
{
public:
    SnapshotReader()
    {
        for (const char* kept : {"me", "cursor", "tasks", "comments", "members", "notifications", "queue"})
            m_document.keep(kept);
        mapSection(m_tasks, "tasks");
        mapSection(m_comments, "comments");
        mapSection(m_members, "members");
        mapSection(m_notifications, "notifications");
        StreamedObject::Section queue;
        queue.shape = StreamedObject::Shape::List;
        queue.restart = [this] {
            m_queue.clear();
            m_queueFailure.reset();
        };
        queue.value = [this](const StreamedObject::Element& element, Json value) {
            if (m_queueFailure)
                return;
            try {
                m_queue.append(Mutation::fromJson(value));
            } catch (const DecodeError& error) {
                m_queueFailure = error.prefixed(element.index).prefixed("queue");
            }
        };
        m_document.addSection("queue", std::move(queue));
    }

    template <typename Source> StoreSnapshot read(Source&& source)
    {
        m_document.parse(source);
        m_taskBatches.drain();
        const Json& values = m_document.values();
        StoreSnapshot snapshot;
        snapshot.me = JsonCodec::optional<Me>(values, "me");
        snapshot.tasks = section(m_tasks, "tasks");
        snapshot.comments = section(m_comments, "comments");
        snapshot.members = section(m_members, "members");
        if (m_document.streamed("notifications") || JsonCodec::member(values, "notifications"))
            snapshot.notifications = section(m_notifications, "notifications");
        snapshot.cursor = JsonCodec::required<qint64>(values, "cursor");
        if (m_document.streamed("queue")) {
            if (m_queueFailure)
                throw *m_queueFailure;
            snapshot.queue = std::move(m_queue);
        } else {
            snapshot.queue = JsonCodec::required<QList<Mutation>>(values, "queue");
        }
        return snapshot;
    }

private:
    template <typename Record> struct Section
    {
        typename MapOf<Record>::Type records;
        // By record key: a key given again replaces its record, bad or good, and the first bad key
        // in key order is the one a document tree reports.
        std::map<std::string, DecodeError, std::less<>> failures;
    };

    template <typename Record> void mapSection(Section<Record>& target, const char* name)
    {
        StreamedObject::Section section;
        section.restart = [&target] { target = Section<Record>(); };
        section.value = [&target, name](const StreamedObject::Element& element, Json value) {
            keep(target, name, element.key, [&] { return Record::fromJson(value); });
        };
        if constexpr (std::is_same_v<Record, TaskItem>) {
            // Task objects are read on other threads; whatever else stands in their place is
            // taken after the tasks before it.
            section.restart = [this, &target] {
                m_taskBatches.drop();
                target = Section<Record>();
            };
            section.value = [this, &target, name](const StreamedObject::Element& element, Json value) {
                m_taskBatches.drain();
                keep(target, name, element.key, [&] { return Record::fromJson(value); });
            };
            section.objectText = [this](const StreamedObject::Element& element, QByteArrayView text) {
                m_taskBatches.add(element, text);
            };
        }
        m_document.addSection(name, std::move(section));
    }

    template <typename Record, typename Decode>
    static void keep(Section<Record>& target, std::string_view sectionKey, const std::string& key, Decode&& decode)
    {
        const QString id = JsonCodec::toQString(key);
        try {
            auto record = decode();
            const QString shared = keyFor(id, record);
            target.records.emplace(shared, std::move(record));
            target.failures.erase(key);
        } catch (const DecodeError& error) {
            target.records.remove(id);
            target.failures.insert_or_assign(key, error.prefixed(key).prefixed(sectionKey));
        }
    }

    // A task as the map keeps it, made on the thread that read it: its key is matched with the
    // record's fresh text there, not on the reading thread, where that text is far from the cache.
    struct KeptTask
    {
        QString key;
        TaskMap::Record record;
    };
    static KeptTask keptTask(std::string_view key, TaskItem task)
    {
        KeptTask kept;
        kept.record = TaskMap::makeRecord(std::move(task));
        kept.key = sharedKey(key, kept.record->task.id);
        return kept;
    }

    void keepTask(TaskBatches<KeptTask>::Outcome& outcome)
    {
        const std::string_view key = outcome.key;
        if (outcome.made) {
            KeptTask& kept = *outcome.made;
            m_tasks.records.insert(kept.key, std::move(kept.record));
            if (const auto failed = m_tasks.failures.find(key); failed != m_tasks.failures.end())
                m_tasks.failures.erase(failed);
        } else {
            m_tasks.records.remove(JsonCodec::toQString(key));
            m_tasks.failures.insert_or_assign(std::string(key), outcome.error->prefixed(key).prefixed("tasks"));
        }
    }

    template <typename Record> typename MapOf<Record>::Type section(Section<Record>& streamed, std::string_view key)
    {
        if (!m_document.streamed(std::string(key)))
            return decodeMap<Record>(m_document.values(), key);
        if (!streamed.failures.empty())
            throw streamed.failures.begin()->second;
        return std::move(streamed.records);
    }

    StreamedObject m_document;
    Section<TaskItem> m_tasks;
    TaskBatches<KeptTask> m_taskBatches{
        &SnapshotReader::keptTask, [this](TaskBatches<KeptTask>::Outcome& outcome) { keepTask(outcome); }};
    Section<Comment> m_comments;
    Section<Member> m_members;
    Section<AppNotification> m_notifications;
    QList<Mutation> m_queue;
    std::optional<DecodeError> m_queueFailure;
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
    return SnapshotReader().read(text);
}

StoreSnapshot StoreSnapshot::decode(QIODevice& device)
{
    return SnapshotReader().read(device);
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
    try {
        // Read in chunks: the file's text is never held whole beside the records made from it.
        return StoreSnapshot::decode(file);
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
