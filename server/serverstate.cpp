/*
 * Holds the server's data in memory, numbers its changes and moves it to and from one JSON data
 * file. Tasks, comments and notifications share one revision counter: touch() gives a changed
 * entity the next number and moves its entry in the change log, so the log stays ordered by latest
 * change. save() turns the whole state into a document with toJson(), and load() rebuilds it with
 * fromJson(). The log itself is not written; reading recreates it from the revision stored beside
 * each entity. A document that breaks a rule is refused as a whole.
 */
#include "serverstate.h"

#include "model/me.h"
#include "model/member.h"
#include "platform/privatefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// toJson() writes this number and fromJson() accepts no other, so raising it makes existing data
// files unreadable unless fromJson() also learns to read the old format.
constexpr qint64 formatVersion = 1;

}

// The wire form of users is the client's own records, so the two can't drift apart.
Json ServerState::User::meJson() const
{
    Me me;
    me.id = id;
    me.email = email;
    me.name = name;
    me.role = role;
    // An owner has no ownerId, so the optional field stays unset instead of holding an empty
    // string. fromJson() turns the absence back into an empty string.
    if (!ownerId.isEmpty())
        me.ownerId = ownerId;
    me.timezone = timezone;
    return me.toJson();
}

// Unlike meJson(), this leaves out the time zone and the owner's id.
Json ServerState::User::memberJson() const
{
    Member member;
    member.id = id;
    member.email = email;
    member.name = name;
    member.role = role;
    return member.toJson();
}

Json ServerState::StoredComment::toJson() const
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

// Leaves out the recipient and the revision. The state's toJson() adds both for the data file, so
// a caller of this method alone gets neither.
Json ServerState::StoredNotification::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "kind", kind);
    JsonCodec::put(json, "taskId", taskId);
    JsonCodec::put(json, "actorId", actorId);
    JsonCodec::put(json, "body", body);
    JsonCodec::put(json, "createdAt", createdAt);
    JsonCodec::put(json, "readAt", readAt);
    return json;
}

Json ServerState::StoredConnection::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "id", id);
    JsonCodec::put(json, "provider", provider);
    JsonCodec::put(json, "account", account);
    JsonCodec::put(json, "lastSyncAt", lastSyncAt);
    return json;
}

// Finds where an entity keeps its revision, or null when the id is unknown for that kind. The
// pointer leads into the hash, so it must be used before anything is inserted or removed there.
qint64* ServerState::revisionSlot(Kind kind, const QString& id)
{
    switch (kind) {
    case Kind::Task: {
        auto found = tasks.find(id);
        return found == tasks.end() ? nullptr : &found->rev;
    }
    case Kind::Comment: {
        auto found = comments.find(id);
        return found == comments.end() ? nullptr : &found->rev;
    }
    case Kind::Notification: {
        auto found = notifications.find(id);
        return found == notifications.end() ? nullptr : &found->rev;
    }
    }
    // Each case above returns, so only a value outside the enum gets here.
    return nullptr;
}

// The entity must already be in its hash, as an unknown id is ignored without using up a revision.
// Example: with m_revision at 7 and a task at 3, entry 3 is erased, the task gets 8 and the log
// gains 8. A later touch of the same task replaces 8 with 9.
void ServerState::touch(Kind kind, const QString& id)
{
    qint64* rev = revisionSlot(kind, id);
    if (!rev)
        return;
    // Revision 0 means the entity was never touched and has no log entry. Otherwise the old entry
    // must go before the number is overwritten, or the log would list the entity twice.
    if (*rev != 0)
        m_changes.erase(*rev);
    *rev = ++m_revision;
    m_changes.emplace(*rev, Change{kind, id});
}

// Scans all users, since the hash is keyed by id, and ignores case. The result is null when nobody
// matches, and otherwise points into the hash, so it lasts only until users changes.
const ServerState::User* ServerState::userByEmail(const QString& email) const
{
    for (const User& user : users) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

QList<const ServerState::User*> ServerState::members(const QString& accountId) const
{
    QList<const User*> result;
    for (const User& user : users) {
        if (user.accountId() == accountId)
            result.append(&user);
    }
    // The hash has no dependable order, so the list is sorted. Roles decide first and addresses
    // only between equal roles: an owner z@ with assistants b@ and a@ comes out as z@, a@, b@.
    std::sort(result.begin(), result.end(), [](const User* a, const User* b) {
        if (a->isOwner() != b->isOwner())
            return a->isOwner();
        return a->email < b->email;
    });
    return result;
}

Json ServerState::toJson() const
{
    Json document = Json::object();
    document["format"] = formatVersion;
    // The counter is saved in its own right because fromJson() checks each entity's revision
    // against it, and touch() goes on counting from it after a restart.
    document["revision"] = m_revision;

    Json userList = Json::array();
    for (const User& user : users) {
        // The data file reuses the wire record, so a change to the field names in Me also changes
        // what fromJson() has to read.
        Json json = user.meJson();
        userList.push_back(json);
    }
    document["users"] = userList;

    Json sessionList = Json::array();
    for (const Session& session : sessions) {
        Json json = Json::object();
        json["tokenSha256"] = session.tokenHash.toHex().toStdString();
        JsonCodec::put(json, "userId", session.userId);
        JsonCodec::put(json, "label", session.label);
        JsonCodec::put(json, "createdAt", session.createdAt);
        sessionList.push_back(json);
    }
    document["sessions"] = sessionList;

    Json taskList = Json::array();
    for (const StoredTask& stored : tasks) {
        Json json = Json::object();
        json["rev"] = stored.rev;
        // A set has no fixed order; sorting gives the same viewers the same list on each save.
        QStringList former(stored.formerViewers.cbegin(), stored.formerViewers.cend());
        former.sort();
        JsonCodec::put(json, "formerViewers", former);
        json["task"] = stored.task.toJson();
        taskList.push_back(json);
    }
    document["tasks"] = taskList;

    Json commentList = Json::array();
    for (const StoredComment& comment : comments) {
        Json json = comment.toJson();
        // The revision is added here because the comment's own toJson() leaves it out, and
        // fromJson() requires it.
        json["rev"] = comment.rev;
        commentList.push_back(json);
    }
    document["comments"] = commentList;

    Json notificationList = Json::array();
    for (const StoredNotification& notification : notifications) {
        Json json = notification.toJson();
        json["rev"] = notification.rev;
        JsonCodec::put(json, "recipientId", notification.recipientId);
        notificationList.push_back(json);
    }
    document["notifications"] = notificationList;

    Json connectionList = Json::array();
    for (const StoredConnection& connection : connections) {
        Json json = connection.toJson();
        // The connection's own toJson() does not name its user, so the file adds it.
        JsonCodec::put(json, "userId", connection.userId);
        connectionList.push_back(json);
    }
    document["connections"] = connectionList;

    Json planList = Json::array();
    for (const SavedPlan& plan : plans) {
        Json json = Json::object();
        JsonCodec::put(json, "userId", plan.userId);
        JsonCodec::put(json, "date", plan.date);
        JsonCodec::put(json, "addToCalendar", plan.addToCalendar);
        JsonCodec::put(json, "items", plan.items);
        planList.push_back(json);
    }
    document["plans"] = planList;
    return document;
}

namespace {
// Calls read for each element of the list under key, in file order. When there is no such member
// it does nothing, so a section may be left out; a member that is not an array is an error.
template <typename F> void forEachElement(const Json& document, std::string_view key, F&& read)
{
    const Json* list = JsonCodec::member(document, key);
    if (!list)
        return;
    if (!list->is_array())
        throw DecodeError(u"expected an array"_s).prefixed(key);
    qsizetype index = 0;
    for (const Json& element : *list) {
        try {
            read(element);
        } catch (const DecodeError& error) {
            // The index goes in front first and the key second, so the key ends up outermost: a
            // bad "rev" in the third task is reported under tasks, then 2, then rev.
            throw error.prefixed(index).prefixed(key);
        }
        ++index;
    }
}

// Rejects 0, the mark of an untouched entity. Each new task, comment or notification therefore
// needs a touch() before the state is saved, or the file will not load again.
qint64 readRevision(const Json& json)
{
    const qint64 rev = JsonCodec::required<qint64>(json, "rev");
    if (rev < 1)
        throw DecodeError(u"revisions start at 1"_s, u"rev"_s);
    return rev;
}
} // namespace

// Fills a local state and returns it only at the end, so a DecodeError at any point leaves the
// caller with nothing half-read.
ServerState ServerState::fromJson(const Json& document)
{
    JsonCodec::requireObject(document);
    const qint64 format = JsonCodec::required<qint64>(document, "format");
    if (format != formatVersion)
        throw DecodeError(u"unknown format %1"_s.arg(format), u"format"_s);

    ServerState state;
    // Must be read before the lists, because record compares their revisions with it.
    state.m_revision = JsonCodec::required<qint64>(document, "revision");

    forEachElement(document, "users", [&](const Json& json) {
        User user;
        user.id = JsonCodec::required<QString>(json, "id");
        user.email = JsonCodec::required<QString>(json, "email");
        user.name = JsonCodec::required<QString>(json, "name");
        user.role = JsonCodec::required<QString>(json, "role");
        user.ownerId = JsonCodec::optional<QString>(json, "ownerId").value_or(QString());
        user.timezone = JsonCodec::required<QString>(json, "timezone");
        state.users.insert(user.id, user);
    });
    forEachElement(document, "sessions", [&](const Json& json) {
        Session session;
        session.tokenHash = QByteArray::fromHex(JsonCodec::required<QString>(json, "tokenSha256").toLatin1());
        // fromHex() skips characters that are not hex digits instead of failing, so the length is
        // checked: 64 digits give the 32 bytes of a digest.
        if (session.tokenHash.size() != 32)
            throw DecodeError(u"not a SHA-256 digest"_s, u"tokenSha256"_s);
        session.userId = JsonCodec::required<QString>(json, "userId");
        session.label = JsonCodec::optional<QString>(json, "label").value_or(QString());
        session.createdAt = JsonCodec::optional<QString>(json, "createdAt").value_or(QString());
        state.sessions.append(session);
    });

    // Revisions must stay unique: each one is a position of the change log.
    auto record = [&](qint64 rev, Kind kind, const QString& id) {
        // All three kinds share one sequence, so a task and a comment can't both hold revision 5.
        // Gaps are normal, since touch() drops old numbers. With the file's revision at 8,
        // entities at 5 and 8 are accepted, while 9 or a second 5 throws.
        if (rev > state.m_revision || !state.m_changes.emplace(rev, Change{kind, id}).second)
            throw DecodeError(u"revision %1 is used twice or lies beyond the file's revision"_s.arg(rev), u"rev"_s);
    };
    forEachElement(document, "tasks", [&](const Json& json) {
        StoredTask stored;
        stored.rev = readRevision(json);
        const auto former = JsonCodec::optional<QList<QString>>(json, "formerViewers").value_or(QList<QString>());
        stored.formerViewers = QSet<QString>(former.cbegin(), former.cend());
        stored.task = JsonCodec::required<TaskItem>(json, "task");
        record(stored.rev, Kind::Task, stored.task.id);
        state.tasks.insert(stored.task.id, stored);
    });
    forEachElement(document, "comments", [&](const Json& json) {
        StoredComment comment;
        comment.rev = readRevision(json);
        comment.id = JsonCodec::required<QString>(json, "id");
        comment.taskId = JsonCodec::required<QString>(json, "taskId");
        comment.authorId = JsonCodec::required<QString>(json, "authorId");
        comment.body = JsonCodec::required<QString>(json, "body");
        comment.createdAt = JsonCodec::required<QString>(json, "createdAt");
        comment.deletedAt = JsonCodec::optional<QString>(json, "deletedAt");
        record(comment.rev, Kind::Comment, comment.id);
        state.comments.insert(comment.id, comment);
    });
    forEachElement(document, "notifications", [&](const Json& json) {
        StoredNotification notification;
        notification.rev = readRevision(json);
        notification.id = JsonCodec::required<QString>(json, "id");
        notification.recipientId = JsonCodec::required<QString>(json, "recipientId");
        notification.kind = JsonCodec::required<QString>(json, "kind");
        notification.taskId = JsonCodec::required<QString>(json, "taskId");
        notification.actorId = JsonCodec::required<QString>(json, "actorId");
        notification.body = JsonCodec::required<QString>(json, "body");
        notification.createdAt = JsonCodec::required<QString>(json, "createdAt");
        notification.readAt = JsonCodec::optional<QString>(json, "readAt");
        record(notification.rev, Kind::Notification, notification.id);
        state.notifications.insert(notification.id, notification);
    });
    // Connections and plans carry no revision, so they never enter the change log.
    forEachElement(document, "connections", [&](const Json& json) {
        StoredConnection connection;
        connection.id = JsonCodec::required<QString>(json, "id");
        connection.userId = JsonCodec::required<QString>(json, "userId");
        connection.provider = JsonCodec::required<QString>(json, "provider");
        connection.account = JsonCodec::required<QString>(json, "account");
        connection.lastSyncAt = JsonCodec::optional<QString>(json, "lastSyncAt");
        state.connections.append(connection);
    });
    forEachElement(document, "plans", [&](const Json& json) {
        SavedPlan plan;
        plan.userId = JsonCodec::required<QString>(json, "userId");
        plan.date = JsonCodec::required<QString>(json, "date");
        plan.addToCalendar = JsonCodec::required<bool>(json, "addToCalendar");
        plan.items = JsonCodec::required<QList<DayPlanItem>>(json, "items");
        state.plans.append(plan);
    });
    return state;
}

bool ServerState::save(const QString& path, QString* error) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Returning
    // earlier leaves the previous data file as it was.
    QSaveFile file(path);
    // The accounts' tasks and sign-in tokens: for the server's user alone.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false. The access restriction comes before this line, so it is in place before any data is
    // written.
    file.write(JsonCodec::serialize(toJson()));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<ServerState> ServerState::load(const QString& path, QString* error)
{
    QFile file(path);
    // A missing file counts as a first start: the state is empty and the next touch() gives
    // revision 1.
    if (!file.exists())
        return ServerState();
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    try {
        return fromJson(JsonCodec::parse(file.readAll()));
    } catch (const DecodeError& failure) {
        // The message carries the path that forEachElement() put together. The caller gets none
        // instead of an empty state, so it can tell a damaged file from a first start.
        if (error)
            *error = QString::fromUtf8(failure.what());
        return std::nullopt;
    }
}
