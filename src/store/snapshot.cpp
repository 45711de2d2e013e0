#include "snapshot.h"

#include "model/jsonstream.h"
#include "model/taskbatches.h"
#include "platform/privatefiles.h"
#include "store/testpoints.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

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

// The file's generation: optional, never negative.
qint64 decodeGeneration(const Json& json)
{
    const qint64 generation = JsonCodec::optional<qint64>(json, "generation").value_or(0);
    if (generation < 0)
        throw DecodeError(QStringLiteral("must not be negative"), QStringLiteral("generation"));
    return generation;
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
            if (!m_failed && m_device->write(m_out) != m_out.size()) {
                m_failed = true;
                m_errno = errno;
            }
            m_out.resize(0);
        }
        return !m_failed;
    }

    QByteArray take() { return std::move(m_out); }

    /// The system's error number of the first failed write.
    int error() const { return m_errno; }

private:
    static constexpr qsizetype chunkSize = 1 << 20;
    QIODevice* m_device;
    QByteArray m_out;
    bool m_failed = false;
    int m_errno = 0;
};

void encode(const StoreSnapshot& snapshot, Writer& writer)
{
    writer.raw('{');
    if (snapshot.generation > 0) {
        writer.field("generation");
        writer.json(snapshot.generation);
        writer.raw(',');
    }
    if (snapshot.me) {
        writer.field("me");
        writer.json(snapshot.me->toJson());
        writer.raw(',');
    }
    writer.field("queue");
    writer.json(JsonCodec::encode(snapshot.queue));
    writer.raw(',');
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
        for (const char* kept :
            {"generation", "me", "cursor", "tasks", "comments", "members", "notifications", "queue"})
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
        snapshot.generation = decodeGeneration(values);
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

// Reads what it can of a damaged file: the parse events build each record alone, a record counts
// once its text has ended, and the first byte that is not JSON ends the reading with whatever was
// complete before it. Records that then fail to decode are left out one by one.
class SalvageReader : public nlohmann::json_sax<Json>
{
public:
    std::optional<Json> me;
    Json tasks = Json::object();
    Json comments = Json::object();
    Json members = Json::object();
    Json notifications = Json::object();
    std::vector<Json> queue;
    qint64 generation = 0;

    bool null() override { return scalar(Json()); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool string(string_t& value) override { return scalar(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool key(string_t& name) override
    {
        if (m_recordDepth > 0 && !m_skipping)
            m_record.key(name);
        else if (m_depth == 1)
            m_section = sectionNamed(name);
        else if (m_depth == 2)
            m_recordKey = name;
        return true;
    }

private:
    enum class Section
    {
        Other,
        Generation,
        Me,
        Tasks,
        Comments,
        Members,
        Notifications,
        Queue,
    };

    static Section sectionNamed(std::string_view name)
    {
        if (name == "generation")
            return Section::Generation;
        if (name == "me")
            return Section::Me;
        if (name == "tasks")
            return Section::Tasks;
        if (name == "comments")
            return Section::Comments;
        if (name == "members")
            return Section::Members;
        if (name == "notifications")
            return Section::Notifications;
        if (name == "queue")
            return Section::Queue;
        return Section::Other;
    }

    Json* mapOf(Section section)
    {
        switch (section) {
        case Section::Tasks:
            return &tasks;
        case Section::Comments:
            return &comments;
        case Section::Members:
            return &members;
        case Section::Notifications:
            return &notifications;
        default:
            return nullptr;
        }
    }

    // Whether a record of the current section begins at the current depth.
    bool recordStartsHere(bool object) const
    {
        if (m_depth == 1)
            return m_section == Section::Me && object;
        if (m_depth == 2 && m_sectionOpen)
            return m_section == Section::Queue || object;
        return false;
    }

    bool scalar(Json value)
    {
        if (m_depth == 0)
            return false;
        if (m_recordDepth > 0) {
            if (!m_skipping)
                m_record.add(std::move(value));
        } else if (m_depth == 1 && m_section == Section::Me && value.is_null()) {
            me.reset();
        } else if (m_depth == 1 && m_section == Section::Generation && value.is_number_integer()) {
            generation = std::max<qint64>(value.get<qint64>(), 0);
        }
        return true;
    }

    bool open(Json container)
    {
        const bool object = container.is_object();
        if (m_depth == 0 && !object)
            return false;
        if (m_recordDepth > 0) {
            ++m_recordDepth;
            // As deep as the strict reader refuses: the record is left out, its text still read.
            if (m_recordDepth > maxJsonDepth)
                m_skipping = true;
            else if (!m_skipping)
                m_record.nest(std::move(container));
        } else if (recordStartsHere(object)) {
            m_recordDepth = 1;
            m_skipping = false;
            m_record.open(std::move(container));
        } else if (m_depth == 1) {
            // A section's container: an object of records, or the list of the queue.
            m_sectionOpen = m_section == Section::Queue ? !object : object && mapOf(m_section);
        }
        ++m_depth;
        return true;
    }

    bool close()
    {
        --m_depth;
        if (m_recordDepth > 0) {
            if (!m_skipping && m_record.close())
                keep(m_record.take());
            if (--m_recordDepth == 0)
                m_skipping = false;
        } else if (m_depth == 1) {
            m_sectionOpen = false;
        }
        return true;
    }

    void keep(Json record)
    {
        if (m_depth == 1) {
            me = std::move(record);
        } else if (m_section == Section::Queue) {
            queue.push_back(std::move(record));
        } else if (Json* map = mapOf(m_section)) {
            (*map)[m_recordKey] = std::move(record);
        }
    }

    int m_depth = 0;
    Section m_section = Section::Other;
    bool m_sectionOpen = false;
    std::string m_recordKey;
    JsonCapture m_record;
    // The depth inside the record being read; 0 between records.
    int m_recordDepth = 0;
    bool m_skipping = false;
};

// The records of a salvaged map that decode, each under its key.
template <typename Record> typename MapOf<Record>::Type salvageMap(const Json& object)
{
    typename MapOf<Record>::Type map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            Record record = Record::fromJson(it.value());
            const QString id = keyFor(JsonCodec::toQString(it.key()), record);
            map.emplace(id, std::move(record));
        } catch (const std::exception&) { }
    }
    return map;
}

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
    // The largest generation written or read by this process.
    qint64 generation = 0;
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

Ticket takeTicket(const QString& containerDir)
{
    WriteQueue& queue = writeQueue();
    Ticket ticket{folderKey(containerDir)};
    const QMutexLocker lock(&queue.mutex);
    FolderWrites& writes = queue.folders[ticket.folder];
    ticket.number = ++writes.asked;
    ticket.removals = writes.removals;
    return ticket;
}

// Later than every generation this process has seen, and than the clock's, so that a new process
// also counts on from where the last one ended even when it has read none of its files yet.
qint64 nextGeneration()
{
    WriteQueue& queue = writeQueue();
    const QMutexLocker lock(&queue.mutex);
    queue.generation = std::max(queue.generation + 1, QDateTime::currentMSecsSinceEpoch());
    return queue.generation;
}

void noteGeneration(qint64 generation)
{
    WriteQueue& queue = writeQueue();
    const QMutexLocker lock(&queue.mutex);
    queue.generation = std::max(queue.generation, generation);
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

// How a failure the system reported with `error` counts: no room left, or anything else.
SnapshotFile::Outcome failureOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return SnapshotFile::Outcome::NoSpace;
    default:
        return SnapshotFile::Outcome::Failed;
    }
}

SnapshotFile::Outcome writeNow(const Ticket& ticket, const StoreSnapshot& snapshot)
{
    using Outcome = SnapshotFile::Outcome;
    WriteQueue& queue = writeQueue();
    auto overtaken
        = [](Standing standing) { return standing == Standing::Superseded ? Outcome::Written : Outcome::Dropped; };
    {
        const QMutexLocker lock(&queue.mutex);
        if (const Standing before = standing(queue, ticket); before != Standing::Current)
            return overtaken(before);
    }

    errno = 0;
    if (!PrivateFiles::makeFolder(ticket.folder))
        return failureOf(errno);
    QSaveFile file(SnapshotFile::path(ticket.folder));
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file))
        return failureOf(errno);
    try {
        Writer writer(&file);
        encode(snapshot, writer);
        if (!writer.flush()) {
            file.cancelWriting();
            return failureOf(writer.error());
        }
        if (!file.flush()) {
            const int error = errno;
            file.cancelWriting();
            return failureOf(error);
        }
    } catch (const std::exception&) {
        file.cancelWriting();
        return Outcome::Failed;
    }
    // Reach the disk before taking the lock, so a removal on the main thread never waits for it.
    // Space the file system only finds missing now is as much a failure as a short write.
    TestPoints::reach("snapshot-fsync");
    if (::fsync(file.handle()) != 0) {
        const int error = errno;
        file.cancelWriting();
        return failureOf(error);
    }

    const QMutexLocker lock(&queue.mutex);
    if (const Standing now = standing(queue, ticket); now != Standing::Current) {
        file.cancelWriting();
        return overtaken(now);
    }
    errno = 0;
    if (!file.commit())
        return failureOf(errno);
    queue.folders[ticket.folder].landed = ticket.number;
    return Outcome::Written;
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
    snapshot.generation = decodeGeneration(json);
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
    if (generation > 0)
        JsonCodec::put(json, "generation", generation);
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

std::optional<StoreSnapshot> StoreSnapshot::salvage(QByteArrayView text)
{
    SalvageReader reader;
    try {
        Json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const std::exception&) {
        // What was complete before the failure is kept.
    }
    StoreSnapshot snapshot;
    try {
        if (!reader.me)
            return std::nullopt;
        snapshot.me = Me::fromJson(*reader.me);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    for (const Json& mutation : reader.queue) {
        try {
            snapshot.queue.append(Mutation::fromJson(mutation));
        } catch (const std::exception&) { }
    }
    snapshot.tasks = salvageMap<TaskItem>(reader.tasks);
    snapshot.comments = salvageMap<Comment>(reader.comments);
    snapshot.members = salvageMap<Member>(reader.members);
    snapshot.notifications = salvageMap<AppNotification>(reader.notifications);
    snapshot.cursor = 0;
    snapshot.generation = reader.generation;
    return snapshot;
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
    TestPoints::reach("snapshot-load");
    try {
        // Read in chunks: the file's text is never held whole beside the records made from it.
        StoreSnapshot snapshot = StoreSnapshot::decode(file);
        noteGeneration(snapshot.generation);
        return snapshot;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// A damaged file kept aside is named "store.damaged-<UTC time>.json" until its salvage is in the
// snapshot's place, then "store.damaged-<UTC time>.salvaged.json".
const QString setAsidePattern = u"store.damaged-*.json"_s;
const QString salvagedSuffix = u".salvaged.json"_s;

// The copies set aside whose salvage may not have landed, newest first.
QFileInfoList unsalvaged(const QString& containerDir)
{
    QFileInfoList found = QDir(containerDir).entryInfoList({setAsidePattern}, QDir::Files, QDir::Time);
    found.removeIf([](const QFileInfo& file) { return file.fileName().endsWith(salvagedSuffix); });
    return found;
}

// The copy's name once marked (its old name when the mark failed).
QString markSalvaged(const QString& aside)
{
    if (aside.endsWith(salvagedSuffix))
        return aside;
    const QString marked = aside.chopped(5) + salvagedSuffix;
    return QFile::rename(aside, marked) ? marked : aside;
}

// Marks the copies set aside before `written`: the file written then holds what they could give.
void markSalvagedUpTo(const QString& containerDir, const QDateTime& written)
{
    for (const QFileInfo& aside : unsalvaged(containerDir)) {
        if (aside.lastModified() <= written)
            markSalvaged(aside.filePath());
    }
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first = {};
    struct stat second = {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Keeps the damaged file aside under a dated name without taking it from its place: a second name
// for the same file needs no room on the disk, a copy is the fallback. A start that ended before
// its salvage was written has kept it aside already. Empty when no copy could be made.
QString keepAside(const QString& containerDir, const QString& filePath)
{
    for (const QFileInfo& earlier : unsalvaged(containerDir)) {
        if (sameFile(earlier.filePath(), filePath))
            return earlier.filePath();
    }
    const QByteArray from = QFile::encodeName(filePath);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = attempt ? u"-%1"_s.arg(attempt) : QString();
        const QString target = containerDir + u"/store.damaged-"_s + stamp + suffix + u".json"_s;
        if (QFileInfo::exists(target) || QFileInfo::exists(target.chopped(5) + salvagedSuffix))
            continue;
        if (::link(from.constData(), QFile::encodeName(target).constData()) != 0) {
            if (errno == EEXIST)
                continue;
            if (!QFile::copy(filePath, target))
                return {};
        }
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }
    return {};
}

} // namespace

SnapshotFile::Reading SnapshotFile::read(const QString& containerDir)
{
    Reading reading;
    const QString filePath = path(containerDir);
    const QFileInfo fileInfo(filePath);
    QString damagedPath = filePath;
    if (fileInfo.isFile()) {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return reading;
        try {
            reading.snapshot = StoreSnapshot::decode(file);
            noteGeneration(reading.snapshot->generation);
            markSalvagedUpTo(containerDir, fileInfo.lastModified());
            return reading;
        } catch (const std::exception&) { }
    } else {
        // With no file, a damaged copy set aside by a start that ended before its salvage landed
        // is the newest state there is.
        const QFileInfoList asides = unsalvaged(containerDir);
        if (asides.isEmpty())
            return reading;
        damagedPath = asides.first().filePath();
        reading.setAside = damagedPath;
    }

    QFile damaged(damagedPath);
    const QDateTime damagedWritten = QFileInfo(damagedPath).lastModified();
    const QByteArray text = damaged.open(QIODevice::ReadOnly) ? damaged.readAll() : QByteArray();
    damaged.close();
    try {
        reading.snapshot = StoreSnapshot::salvage(text);
    } catch (const std::exception&) {
        reading.snapshot.reset();
    }
    if (damagedPath != filePath && !reading.snapshot) {
        // Nothing to recover from the copy: it is not read again.
        markSalvaged(damagedPath);
        return Reading{};
    }
    reading.damaged = true;
    if (reading.snapshot)
        noteGeneration(reading.snapshot->generation);
    if (reading.setAside.isEmpty())
        reading.setAside = keepAside(containerDir, filePath);
    TestPoints::reach("damaged-set-aside");

    if (!reading.snapshot) {
        // Nothing takes its place: the damaged file only leaves it, now that a copy is aside.
        if (!reading.setAside.isEmpty())
            QFile::remove(filePath);
    } else {
        // The salvage keeps the damaged file's generation: a copy kept aside for the user since
        // then is still the newer.
        reading.salvageWritten = writeNow(takeTicket(containerDir), *reading.snapshot) == Outcome::Written;
        if (!reading.salvageWritten)
            return reading;
    }
    if (!reading.setAside.isEmpty())
        reading.setAside = markSalvaged(reading.setAside);
    markSalvagedUpTo(containerDir, damagedWritten);
    return reading;
}

QFuture<bool> SnapshotFile::write(const QString& containerDir, StoreSnapshot snapshot)
{
    return save(containerDir, std::move(snapshot)).then([](Outcome outcome) { return outcome == Outcome::Written; });
}

QFuture<SnapshotFile::Outcome> SnapshotFile::save(const QString& containerDir, StoreSnapshot snapshot)
{
    WriteQueue& queue = writeQueue();
    Ticket ticket = takeTicket(containerDir);
    snapshot.generation = nextGeneration();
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
