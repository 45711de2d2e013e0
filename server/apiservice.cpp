/*
 * Answers the HTTP API of a sync server from state held in memory and, where a data file is
 * configured, written to disk. `handle` picks a row of the route table, takes the mutex, resolves
 * the bearer token where the row asks for it and runs the handler; refusals thrown on the way
 * become error replies. Handlers share `m_state` under that lock. A change to a task, comment or
 * notification needs a `touch`, because `pull` finds changes through the revision log, and then a
 * `persist` before the reply reports success. Sign-in codes and pending connections lie outside
 * `m_state`, so `persist` does not save them.
 */
#include "apiservice.h"

#include "capture/core/captureparser.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "taskpatch.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

/// A refusal of the request, turned into an error answer by `handle`.
struct RequestError
{
    // The HTTP status of the reply. The throws below use 400; other statuses are returned as
    // replies by the code that finds the problem.
    int status;
    QString message;
};

// Lets only a JSON object through, so callers can look up keys by name straight away. A body such
// as `[1]` or `7` parses but still ends in a 400. Endpoints that use no field of the body, like
// `testPush`, call this too and so need at least `{}`.
Json jsonBody(const ApiRequest& request)
{
    // Our JSON tooling recurses over nested values; bodies nested deeper than any record of the
    // API are refused before they reach it.
    if (JsonCodec::nestsTooDeep(request.body))
        throw RequestError{400, u"the body is nested too deeply"_s};
    Json body;
    // Syntax errors are translated here. A `DecodeError` raised later, while a handler reads
    // single fields, is left to the second catch in `handle`.
    try {
        body = JsonCodec::parse(request.body);
    } catch (const DecodeError& error) {
        throw RequestError{400, error.message()};
    }
    if (!body.is_object())
        throw RequestError{400, u"the body must be a JSON object"_s};
    return body;
}

/// Compares without stopping at the first difference, so the time taken says nothing about
/// how much of a secret was right.
bool sameSecret(QByteArrayView a, QByteArrayView b)
{
    // The length is compared openly, as it gives nothing away: a digest has 32 bytes and a code
    // eight digits, whatever their values. The check also keeps `b[i]` in range below.
    if (a.size() != b.size())
        return false;
    // Differing bits are OR-ed in and stay set to the end: 0x41 against 0x43 leaves 0x02.
    // `volatile` keeps the compiler from ending the loop early once the result is known.
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = difference | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return difference == 0;
}

// Draws from the operating system's generator, because session tokens and connection secrets must
// not be predictable from earlier ones.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

// Gives the 32 raw bytes, not hex text. Sessions hold tokens in this form only, so `verifyCode`
// and `authenticate` must both hash through here for a token to be found again.
QByteArray sha256(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// Gives a random UUID as 36 lower-case characters. Ids are compared as plain strings, so those
// made here keep one spelling; ids sent by clients are taken as they come.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

bool isWellFormedEmail(const QString& email)
{
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"_s);
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

// Keeps the letter case the user typed, for display. Code that uses the address as a key, as the
// sign-in codes do, lowers it itself.
QString requiredEmail(const Json& body)
{
    const QString email = JsonCodec::required<QString>(body, "email").trimmed();
    if (!isWellFormedEmail(email))
        throw RequestError{400, u"not an e-mail address"_s};
    return email;
}

QString nameFromEmail(const QString& email)
{
    QString name = email.section(u'@', 0, 0);
    name.replace(u'.', u' ').replace(u'_', u' ');
    name = name.simplified();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name.isEmpty() ? email : name;
}

// Gives the first word of a name and ignores leading spaces. A blank name gives an empty string,
// which `upsertComment` has to check before it looks for mentions.
QString firstName(const QString& name)
{
    return name.section(u' ', 0, 0, QString::SectionSkipEmpty);
}

// Everything but "gmail" counts as Slack, which holds because `startConnection` admits only these
// two. A third provider needs a case here.
QString providerTitle(const QString& provider)
{
    return provider == u"gmail" ? u"Gmail"_s : u"Slack"_s;
}

} // namespace

ApiService::ApiService(ServerState state, Options options)
    : m_state(std::move(state))
    , m_options(std::move(options))
{
    // `pull` depends on at least one item per page. With 0 it would stop at the first visible
    // change and return the cursor it was given, so a client would ask for the same page forever;
    // a negative size would never equal the number taken, so no page would be cut.
    if (m_options.pageSize < 1)
        m_options.pageSize = 1;
}

// A path matches as a whole, or by its beginning where it ends in `*`. The flag in each row
// decides what the handler gets: with true it may use the user pointer unchecked, with false the
// pointer is null.
const QList<ApiService::Route>& ApiService::routes()
{
    // A local static is built once, even when several threads arrive together. That matters
    // because `handle` reads the table before it takes the mutex.
    static const QList<Route> table{
        {"POST", "api/auth/request", false, &ApiService::requestCode},
        {"POST", "api/auth/code", false, &ApiService::verifyCode},
        {"GET", "api/me", true, &ApiService::fetchMe},
        {"PATCH", "api/me", true, &ApiService::updateMe},
        {"POST", "api/team", true, &ApiService::invite},
        {"GET", "api/sync", true, &ApiService::pull},
        {"POST", "api/sync", true, &ApiService::push},
        {"POST", "api/devices", true, &ApiService::registerDevice},
        {"POST", "api/devices/test", true, &ApiService::testPush},
        {"GET", "api/connections", true, &ApiService::listConnections},
        {"DELETE", "api/connections", true, &ApiService::deleteConnection},
        {"POST", "api/connections/start", true, &ApiService::startConnection},
        {"POST", "api/connections/sync", true, &ApiService::syncConnections},
        {"GET", "connect/*", false, &ApiService::completeConnection},
        {"GET", "api/reader/*", true, &ApiService::article},
        {"GET", "api/brief", true, &ApiService::brief},
        {"GET", "api/calendar", true, &ApiService::calendar},
        {"GET", "api/calendar/plan", true, &ApiService::dayPlan},
        {"POST", "api/calendar/plan", true, &ApiService::savePlan},
        {"POST", "api/capture", true, &ApiService::capture},
        {"POST", "api/unfurl", true, &ApiService::unfurl},
    };
    return table;
}

// Refuses in a fixed order: 404 for an unknown path, 405 for a known path with another method, 401
// without a valid sign-in, then whatever the handler decides. So `PUT api/sync` gets 405 even when
// no token was sent.
ApiReply ApiService::handle(const ApiRequest& request)
{
    auto pathMatches = [&](const Route& route) {
        const QLatin1StringView pattern(route.path);
        if (pattern.endsWith(u'*')) {
            const auto prefix = pattern.chopped(1);
            return request.path.startsWith(prefix) && request.path.size() > prefix.size();
        }
        return request.path == pattern;
    };
    const Route* found = nullptr;
    bool pathKnown = false;
    for (const Route& route : routes()) {
        if (!pathMatches(route))
            continue;
        // The search goes on after a path match with the wrong method, because one path can have
        // several rows, as `api/me` has for GET and PATCH.
        pathKnown = true;
        if (request.method == route.method) {
            found = &route;
            break;
        }
    }
    if (!found)
        return pathKnown ? ApiReply::error(405, u"method not allowed"_s) : ApiReply::error(404, u"not found"_s);

    // Held until the handler has built its reply, so requests run one at a time from here on.
    // Handlers, and the pointers and iterators they hold into `m_state`, rely on this.
    std::lock_guard lock(m_mutex);
    // A copy: handlers may add users, which can move the stored ones.
    std::optional<User> user;
    if (found->needsSignIn) {
        if (const User* signedIn = authenticate(request.authorization))
            user = *signedIn;
        else
            return ApiReply::error(401, u"sign in first"_s);
    }
    try {
        // The handler gets the user as it was when the request began. A handler that changes the
        // user, like `updateMe`, must write to the entry in `m_state.users`, not to this copy.
        return (this->*found->handler)(request, user ? &*user : nullptr);
    } catch (const RequestError& error) {
        return ApiReply::error(error.status, error.message);
    } catch (const DecodeError& error) {
        // Handlers decode the fields they need before they change any state, so a malformed field
        // caught here leaves the state as it was. New handlers should keep that order.
        return ApiReply::error(400, QString::fromUtf8(error.what()));
    }
}

// Accepts a scheme "Bearer" in any letter case, followed by the token. The result is null for a
// missing header, another scheme, an unknown token, or a session whose user no longer exists. The
// pointer leads into `m_state.users` and holds only until that hash changes.
const ApiService::User* ApiService::authenticate(const QByteArray& authorization) const
{
    const QByteArray header = authorization.trimmed();
    const qsizetype space = header.indexOf(' ');
    // `indexOf` gives -1 when there is no space, so a lone `Bearer` ends here.
    if (space <= 0 || header.left(space).toLower() != "bearer")
        return nullptr;
    const QByteArray token = header.mid(space + 1).trimmed();
    if (token.isEmpty())
        return nullptr;
    const QByteArray hash = sha256(token);
    const ServerState::Session* match = nullptr;
    // The loop does not stop at a hit, so its length does not tell where in the list the session
    // stands.
    for (const ServerState::Session& session : m_state.sessions) {
        if (sameSecret(session.tokenHash, hash))
            match = &session;
    }
    if (!match)
        return nullptr;
    const auto user = m_state.users.constFind(match->userId);
    return user == m_state.users.cend() ? nullptr : &*user;
}

// The task must belong to the user's account; within it the owner sees everything and an assistant
// only what is assigned to them. A task of account A assigned to B is visible to A's owner and to
// B, but not to assistant C of the same account. Deleted tasks pass as well, so callers that want
// live ones check `deletedAt` themselves.
bool ApiService::canSee(const User& user, const TaskItem& task) const
{
    if (task.ownerId != user.accountId())
        return false;
    return user.isOwner() || task.assigneeId == user.id;
}

// Decides about the `assigneeId` key alone. On false, `upsertTask` drops that key and still
// applies the rest of the patch.
bool ApiService::mayAssign(const User& user, const JSONObject& patch) const
{
    if (!user.isOwner())
        return false;
    const JSONValue assignee = patch.value(u"assigneeId"_s);
    // A missing key or a null is no string and names nobody who would have to be checked, so the
    // owner may send it.
    if (!assignee.isString())
        return true;
    // A task may go only to a member of the same account; an id from another account is treated
    // like an unknown one.
    const auto member = m_state.users.constFind(assignee.toString());
    return member != m_state.users.cend() && member->accountId() == user.accountId();
}

// Falls back to UTC when the stored name is empty or unknown to this system, so callers can
// convert dates without a check of their own.
QTimeZone ApiService::zoneOf(const User& user) const
{
    const QTimeZone zone(user.timezone.toUtf8());
    return zone.isValid() ? zone : QTimeZone(QByteArrayLiteral("UTC"));
}

// Timestamps go through here so that they follow the same `Environment` clock as the expiry
// checks.
QString ApiService::nowText()
{
    return formatISOFractional(Environment::now());
}

// Without a data file this reports success and the state lives in memory only. A false result
// means that the file was not written, not that the change was undone: it stays in `m_state` while
// the caller answers 500. The reason goes to stderr and is not sent to the client.
bool ApiService::persist()
{
    if (m_options.dataFile.isEmpty())
        return true;
    QString error;
    if (m_state.save(m_options.dataFile, &error))
        return true;
    std::fprintf(stderr, "velnor-server: could not write %s: %s\n", qPrintable(m_options.dataFile), qPrintable(error));
    return false;
}

// Sign-in

ApiReply ApiService::requestCode(const ApiRequest& request, const User*)
{
    const Json body = jsonBody(request);
    const QString email = requiredEmail(body);
    const QDateTime now = Environment::now();
    QList<PendingCode>& codes = m_codes[email.toLower()];
    // Expired codes go first, so that they do not count towards the limit below and push out codes
    // that still work.
    codes.removeIf([&](const PendingCode& code) { return code.expiresAt <= now; });
    // A handful of open requests per address is plenty; the oldest make room.
    while (codes.size() >= 5)
        codes.removeFirst();
    // The number lies between 0 and 99999999 and is padded to eight digits: 1234 becomes
    // "00001234". The leading zeros count, so codes are stored and compared as text.
    const QString code = u"%1"_s.arg(QRandomGenerator::system()->bounded(100000000), 8, 10, QLatin1Char('0'));
    codes.append({code, now.addSecs(codeLifetimeSeconds)});
    return ApiReply::json(Json{{"devCode", code.toStdString()}});
}

// Trades a pending code for a session token, and creates the user if the address is new. The plain
// token appears only in this reply; the session keeps its hash, so a lost token cannot be looked
// up and the user has to sign in again.
ApiReply ApiService::verifyCode(const ApiRequest& request, const User*)
{
    const Json body = jsonBody(request);
    const QString email = requiredEmail(body);
    const QString code = JsonCodec::required<QString>(body, "code").trimmed();
    const QString label = JsonCodec::optional<QString>(body, "label").value_or(QString());
    const QDateTime now = Environment::now();

    // `find` is used rather than `[]`, so a guess at an unknown address adds no entry to
    // `m_codes`.
    auto pending = m_codes.find(email.toLower());
    qsizetype matched = -1;
    if (pending != m_codes.end()) {
        for (qsizetype i = 0; i < pending->size(); ++i) {
            const PendingCode& candidate = pending->at(i);
            // Each pending code is compared, even after a hit, for the same reason as in
            // `authenticate`. Expiry is tested here too, since old codes are cleared only when the
            // address asks for a new one.
            if (sameSecret(candidate.code.toUtf8(), code.toUtf8()) && candidate.expiresAt > now)
                matched = i;
        }
    }
    // An unknown address, a wrong code and an expired code get the same answer. Past this line
    // `pending` is known to point at an entry, because a match can only come from one.
    if (matched < 0)
        return ApiReply::error(401, u"That code is wrong or expired."_s);
    // The code is used up before anything else happens, so one code opens at most one session.
    pending->removeAt(matched);

    const User* existing = m_state.userByEmail(email);
    QString userId;
    if (existing) {
        userId = existing->id;
    } else {
        // Every new address opens an account of its own.
        User user;
        user.id = newId();
        user.email = email;
        user.name = nameFromEmail(email);
        user.role = u"owner"_s;
        // The stand-in runs beside its user: a new account starts in this machine's zone, until
        // the app reports the user's own at its next start.
        const QByteArray zone = Environment::timeZone().id();
        user.timezone = QTimeZone::isTimeZoneIdAvailable(zone) ? QString::fromUtf8(zone) : u"UTC"_s;
        m_state.users.insert(user.id, user);
        userId = user.id;
    }
    // 32 random bytes become 43 characters from the URL alphabet without padding, so the token
    // fits into a header or an address without escaping.
    const QByteArray token = randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    m_state.sessions.append({sha256(token), userId, label, formatISOFractional(now)});
    if (!persist())
        return ApiReply::error(500, u"could not save the sign-in"_s);
    Json reply = Json::object();
    reply["token"] = token.toStdString();
    // Read back by id because the user may have existed before or may have been added a moment
    // ago; both cases end up in the same hash.
    reply["me"] = m_state.users.value(userId).meJson();
    return ApiReply::json(reply);
}

// The user and the team

ApiReply ApiService::fetchMe(const ApiRequest&, const User* user)
{
    return ApiReply::json(user->meJson());
}

// Only `timezone` can be changed here and other keys are ignored. A body without it still answers
// with the current profile.
ApiReply ApiService::updateMe(const ApiRequest& request, const User* user)
{
    const Json body = jsonBody(request);
    // `[]` would add an empty user for an unknown id. Here the entry exists, because
    // `authenticate` found the user in this hash under the same lock.
    User& stored = m_state.users[user->id];
    if (const auto timezone = JsonCodec::optional<QString>(body, "timezone")) {
        // Refused here rather than stored, since `zoneOf` would otherwise quietly fall back to UTC
        // for this user.
        if (!QTimeZone::isTimeZoneIdAvailable(timezone->toUtf8()))
            throw RequestError{400, u"unknown time zone"_s};
        stored.timezone = *timezone;
    }
    if (!persist())
        return ApiReply::error(500, u"could not save the change"_s);
    return ApiReply::json(stored.meJson());
}

// Adds an assistant to the caller's account, or renames one who is already in it, so an invitation
// can be sent twice. An address that belongs to an owner or to someone else's assistant gets 409,
// because a user belongs to one account only.
ApiReply ApiService::invite(const ApiRequest& request, const User* user)
{
    if (!user->isOwner())
        return ApiReply::error(403, u"only the owner invites assistants"_s);
    const Json body = jsonBody(request);
    const QString email = requiredEmail(body);
    QString name = JsonCodec::optional<QString>(body, "name").value_or(QString()).simplified();
    if (name.isEmpty())
        name = nameFromEmail(email);

    if (const User* existing = m_state.userByEmail(email)) {
        if (existing->isOwner() || existing->ownerId != user->id)
            return ApiReply::error(409, u"this address already has an account"_s);
        m_state.users[existing->id].name = name;
    } else {
        User assistant;
        assistant.id = newId();
        assistant.email = email;
        assistant.name = name;
        assistant.role = u"assistant"_s;
        assistant.ownerId = user->id;
        assistant.timezone = user->timezone;
        // Having the user stored is what makes the invitation work: `verifyCode` finds them by
        // address and so does not open a separate account for them.
        m_state.users.insert(assistant.id, assistant);
    }
    if (!persist())
        return ApiReply::error(500, u"could not save the invitation"_s);
    // No e-mail leaves this server: the assistant signs in with the code shown at sign-in.
    return ApiReply::json(Json{{"emailed", false}});
}

// Sync

Json ApiService::tombstone(const TaskItem& task) const
{
    // Someone who lost sight of a task learns only that it is gone, not what it became.
    TaskItem gone;
    gone.id = task.id;
    gone.ownerId = task.ownerId;
    gone.status = task.status;
    gone.bucket = task.bucket;
    gone.source = task.source;
    gone.sortKey = task.sortKey;
    gone.createdAt = task.createdAt;
    gone.updatedAt = task.updatedAt;
    // A task that lives on for others has no deletion time, so its last change stands in. The
    // receiver sees a deleted task either way and can drop it.
    gone.deletedAt = task.deletedAt.value_or(task.updatedAt);
    return gone.toJson();
}

// Returns one page of the changes after revision `since`, in revision order; the client repeats
// with the returned cursor while `hasMore` is true. Take a page size of 2, visible changes at 5, 7
// and 9, and hidden ones at 8 and 10. From 4 the first page holds 5 and 7 and returns cursor 7;
// the next holds 9 and returns 10.
ApiReply ApiService::pull(const ApiRequest& request, const User* user)
{
    qint64 since = 0;
    // Without `since` the reading starts at 0, which is the full state for a new client. A
    // negative value counts as 0 too.
    if (const auto text = request.queryValue(u"since"_s)) {
        bool ok = false;
        since = text->toLongLong(&ok);
        if (!ok)
            throw RequestError{400, u"since must be an integer"_s};
        since = std::max<qint64>(since, 0);
    }

    Json tasks = Json::array();
    Json comments = Json::array();
    Json notifications = Json::array();
    qint64 taken = 0;
    qint64 lastTaken = since;
    bool hasMore = false;
    const auto& changes = m_state.changes();
    // `upper_bound` starts strictly after `since`, so the last change of the previous page is not
    // sent again.
    for (auto change = changes.upper_bound(since); change != changes.end(); ++change) {
        const auto& [rev, entry] = *change;
        Json item;
        Json* list = nullptr;
        switch (entry.kind) {
        case ServerState::Kind::Task: {
            // The id is looked up without a check for absence. This holds because tasks, comments
            // and notifications are marked or kept, but not erased, by the handlers here; erasing
            // one that is still in the log would break this line.
            const ServerState::StoredTask& stored = *m_state.tasks.constFind(entry.id);
            // A visible task goes out whole, with its `deletedAt` if it has one. Someone it was
            // taken away from gets a tombstone, and for everybody else `item` stays null and the
            // change is skipped.
            if (canSee(*user, stored.task))
                item = stored.task.toJson();
            else if (stored.formerViewers.contains(user->id))
                item = tombstone(stored.task);
            list = &tasks;
            break;
        }
        case ServerState::Kind::Comment: {
            const ServerState::StoredComment& comment = *m_state.comments.constFind(entry.id);
            const auto task = m_state.tasks.constFind(comment.taskId);
            // A comment has no viewers of its own; it follows the task it belongs to.
            if (task != m_state.tasks.cend() && canSee(*user, task->task))
                item = comment.toJson();
            list = &comments;
            break;
        }
        case ServerState::Kind::Notification: {
            const ServerState::StoredNotification& notification = *m_state.notifications.constFind(entry.id);
            if (notification.recipientId == user->id)
                item = notification.toJson();
            list = &notifications;
            break;
        }
        }
        if (item.is_null())
            continue;
        // Tested only once a further visible item is in hand, so `hasMore` promises at least one
        // more item for this user. That item is not taken; the cursor stays before it and the next
        // page begins with it.
        if (taken == m_options.pageSize) {
            hasMore = true;
            break;
        }
        list->push_back(std::move(item));
        ++taken;
        lastTaken = rev;
    }

    Json users = Json::array();
    // The members go out in full with each page, because the change log has no kind for users and
    // a new name would otherwise go unnoticed.
    for (const User* member : m_state.members(user->accountId()))
        users.push_back(member->memberJson());

    Json page = Json::object();
    page["tasks"] = std::move(tasks);
    page["comments"] = std::move(comments);
    page["notifications"] = std::move(notifications);
    page["users"] = std::move(users);
    // The last page moves the cursor past every change so far, seen or not, so it never goes back.
    page["cursor"] = hasMore ? lastTaken : std::max(since, m_state.revision());
    page["hasMore"] = hasMore;
    return ApiReply::json(page);
}

// Applies the mutations in the order sent, so a later one can build on an earlier one, such as a
// comment on a task created in the same batch. A refused mutation is left out of `saved` and does
// not stop the others.
ApiReply ApiService::push(const ApiRequest& request, const User* user)
{
    const Json body = jsonBody(request);
    const QList<Mutation> mutations = JsonCodec::required<QList<Mutation>>(body, "mutations");
    Json saved = Json::array();
    for (const Mutation& mutation : mutations) {
        if (applyMutation(*user, mutation))
            saved.push_back(mutation.id.toStdString());
    }
    // One save covers the whole batch, which is why the upsert and delete methods do not call
    // `persist` themselves.
    if (!persist())
        return ApiReply::error(500, u"could not save the changes"_s);
    return ApiReply::json(Json{{"saved", saved}});
}

// True means the mutation is settled: it was applied, or there was nothing left to do. False means
// it was refused, or that the entity or operation is unknown. `push` reports only the settled
// ones.
bool ApiService::applyMutation(const User& user, const Mutation& mutation)
{
    if (mutation.id.isEmpty())
        return false;
    const bool upsert = mutation.op == u"upsert";
    const bool remove = mutation.op == u"delete";
    if (mutation.entity == u"task") {
        if (upsert)
            return upsertTask(user, mutation.id, mutation.patch);
        if (remove)
            return deleteTask(user, mutation.id);
    } else if (mutation.entity == u"comment") {
        if (upsert)
            return upsertComment(user, mutation.id, mutation.patch);
        if (remove)
            return deleteComment(user, mutation.id);
    } else if (mutation.entity == u"notification") {
        if (upsert)
            return upsertNotification(user, mutation.id, mutation.patch);
        // Clients cannot delete notifications. Deleting one that does not exist counts as settled,
        // deleting a stored one is refused.
        if (remove)
            return !m_state.notifications.contains(mutation.id);
    }
    return false;
}

// Gives the starting values shared by synced, captured and connection-made tasks. It only builds
// the task; the caller stores it and touches it.
TaskItem ApiService::newTask(const User& user, const QString& id, const QString& now) const
{
    TaskItem task;
    task.id = id;
    task.ownerId = user.accountId();
    // An assistant's own task is assigned to them from the start, since `canSee` would otherwise
    // hide it from the person who made it. An owner's task starts without an assignee.
    if (!user.isOwner()) {
        task.assigneeId = user.id;
        task.delegationStatus = DelegationStatus::Todo;
    }
    task.status = TaskStatus::Open;
    task.bucket = Bucket::Inbox;
    task.important = false;
    task.source = u"manual"_s;
    task.sortKey = u"m"_s;
    task.createdAt = now;
    task.updatedAt = now;
    return task;
}

// Creates the task or changes the stored one. `patch` is taken by value, so a forbidden key can be
// removed without touching the caller's mutation. The result is false only when the task exists
// and the user cannot see it.
bool ApiService::upsertTask(const User& user, const QString& id, JSONObject patch)
{
    if (!mayAssign(user, patch))
        patch.remove(u"assigneeId"_s);
    const QString now = nowText();
    auto stored = m_state.tasks.find(id);
    if (stored == m_state.tasks.end()) {
        TaskItem created = newTask(user, id, now);
        // Set on `created` before the copy is made, so both states handed to `settle` carry the
        // same source.
        if (const auto source = patch.value(u"source"_s); source.isString())
            created.source = source.toString();
        TaskItem task = created;
        TaskPatch::apply(task, patch);
        TaskPatch::settle(created, task, patch, zoneOf(user), now);
        m_state.tasks.insert(id, {task, 0, {}});
        // Must follow the insert, because it looks the task up by id. With no previous assignee
        // given, a task that is created already assigned to someone counts as a new assignment and
        // notifies them.
        recordTaskChange(user, std::nullopt, id);
        return true;
    }
    if (!canSee(user, stored->task))
        return false;
    // A deleted task stays deleted; edits that were queued before the deletion are dropped.
    if (stored->task.deletedAt)
        return true;
    // The patch goes onto a copy, so that `settle` can still compare with the untouched stored
    // task.
    TaskItem task = stored->task;
    TaskPatch::apply(task, patch);
    TaskPatch::settle(stored->task, task, patch, zoneOf(user), now);
    // Taken before the next line overwrites it; afterwards nobody could tell who had the task.
    const std::optional<QString> previousAssignee = stored->task.assigneeId;
    stored->task = task;
    recordTaskChange(user, previousAssignee, id);
    return true;
}

// Runs after the changed task is stored. When owner A moves a task from B to C, B joins
// `formerViewers` and `pull` sends them a tombstone, while C leaves that set and gets an
// "assigned" notification. An edit that keeps the assignee only touches the task.
void ApiService::recordTaskChange(
    const User& actor, const std::optional<QString>& previousAssignee, const QString& taskId)
{
    ServerState::StoredTask& stored = m_state.tasks[taskId];
    const std::optional<QString> assignee = stored.task.assigneeId;
    if (assignee != previousAssignee) {
        if (previousAssignee)
            stored.formerViewers.insert(*previousAssignee);
        if (assignee) {
            // Someone who gets a task back is no longer a former viewer.
            stored.formerViewers.remove(*assignee);
            if (*assignee != actor.id && m_state.users.contains(*assignee))
                notify(*assignee, u"assigned"_s, stored.task, actor.id, stored.task.title);
        }
        // The new assignee also needs the discussion that came before.
        for (ServerState::StoredComment& comment : m_state.comments) {
            // A client's cursor may already be past these comments, from a time when they were
            // hidden from it. A new entry in the log brings them into its next `pull`.
            if (comment.taskId == taskId)
                m_state.touch(ServerState::Kind::Comment, comment.id);
        }
    }
    m_state.touch(ServerState::Kind::Task, taskId);
}

// Marks the task as deleted but keeps it, because `pull` still has to report it. Deleting an
// unknown or already deleted task counts as done, so a repeated request settles and the first
// deletion time stays.
bool ApiService::deleteTask(const User& user, const QString& id)
{
    auto stored = m_state.tasks.find(id);
    if (stored == m_state.tasks.end())
        return true;
    if (!canSee(user, stored->task))
        return false;
    if (stored->task.deletedAt)
        return true;
    const QString now = nowText();
    stored->task.deletedAt = now;
    stored->task.updatedAt = now;
    m_state.touch(ServerState::Kind::Task, id);
    return true;
}

// Stores the notification and logs it, and the recipient gets it with the next `pull`. It checks
// neither the recipient nor what they may see; callers do that first, and they or their callers
// save.
void ApiService::notify(
    const QString& recipientId, const QString& kind, const TaskItem& task, const QString& actorId, const QString& body)
{
    ServerState::StoredNotification notification;
    notification.id = newId();
    notification.recipientId = recipientId;
    notification.kind = kind;
    notification.taskId = task.id;
    notification.actorId = actorId;
    notification.body = body;
    notification.createdAt = nowText();
    m_state.notifications.insert(notification.id, notification);
    m_state.touch(ServerState::Kind::Notification, notification.id);
}

bool ApiService::upsertComment(const User& user, const QString& id, const JSONObject& patch)
{
    const JSONValue body = patch.value(u"body"_s);
    auto existing = m_state.comments.find(id);
    if (existing != m_state.comments.end()) {
        // Only the author edits a comment; the same comment sent twice changes nothing.
        if (existing->authorId != user.id || existing->deletedAt)
            return existing->authorId == user.id;
        // The same text again is not touched, so a resent comment does not make every client fetch
        // it anew.
        if (body.isString() && body.toString() != existing->body) {
            existing->body = body.toString();
            m_state.touch(ServerState::Kind::Comment, id);
        }
        return true;
    }
    // Read for new comments only, so an edit cannot move a comment to another task.
    const JSONValue taskId = patch.value(u"taskId"_s);
    if (!taskId.isString() || !body.isString())
        return false;
    // A new comment needs a task that exists, is visible to the user and is not deleted.
    const auto task = m_state.tasks.constFind(taskId.toString());
    if (task == m_state.tasks.cend() || !canSee(user, task->task) || task->task.deletedAt)
        return false;

    ServerState::StoredComment comment;
    comment.id = id;
    comment.taskId = task->task.id;
    comment.authorId = user.id;
    comment.body = body.toString();
    comment.createdAt = nowText();
    m_state.comments.insert(id, comment);
    m_state.touch(ServerState::Kind::Comment, id);

    // Members who can see the task hear of it: a mention by first name, otherwise a comment on
    // a task they own or have been given.
    for (const User* member : m_state.members(user.accountId())) {
        // The author gets no notice of their own comment, and nobody gets the text of a comment on
        // a task hidden from them.
        if (member->id == user.id || !canSee(*member, task->task))
            continue;
        const QString first = firstName(member->name);
        // The part after the name refuses a following letter or digit, so "@ann, look" mentions
        // Ann but "@Anna" does not. The name is escaped, since characters such as "." would
        // otherwise act as pattern signs.
        const QRegularExpression mention(u"@"_s + QRegularExpression::escape(first) + u"(?![\\p{L}\\p{N}])"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        // With an empty first name the pattern would be a bare "@" and match nearly anything,
        // hence the check. A mention takes precedence, so each member gets at most one
        // notification per comment.
        if (!first.isEmpty() && mention.match(comment.body).hasMatch())
            notify(member->id, u"mention"_s, task->task, user.id, comment.body);
        else if (member->isOwner() || task->task.assigneeId == member->id)
            notify(member->id, u"comment"_s, task->task, user.id, comment.body);
    }
    return true;
}

// The author may delete their comment even after losing sight of the task; the owner may delete
// anyone's comment on a task in the account. An unknown id counts as already deleted.
bool ApiService::deleteComment(const User& user, const QString& id)
{
    auto comment = m_state.comments.find(id);
    if (comment == m_state.comments.end())
        return true;
    const auto task = m_state.tasks.constFind(comment->taskId);
    const bool mayDelete
        = comment->authorId == user.id || (user.isOwner() && task != m_state.tasks.cend() && canSee(user, task->task));
    if (!mayDelete)
        return false;
    // A second deletion keeps the first time and adds no entry to the log.
    if (!comment->deletedAt) {
        comment->deletedAt = nowText();
        m_state.touch(ServerState::Kind::Comment, id);
    }
    return true;
}

// Clients can change only `readAt`, and only on their own notifications. An unknown id counts as
// settled and creates nothing, since notifications are made by `notify` alone.
bool ApiService::upsertNotification(const User& user, const QString& id, const JSONObject& patch)
{
    auto notification = m_state.notifications.find(id);
    if (notification == m_state.notifications.end())
        return true;
    if (notification->recipientId != user.id)
        return false;
    // A missing key has to be told apart from a null: the first changes nothing, the second clears
    // the mark and makes the notification unread again.
    if (!patch.contains(u"readAt"_s))
        return true;
    const JSONValue readAt = patch.value(u"readAt"_s);
    const std::optional<QString> value = readAt.isString() ? std::optional(readAt.toString()) : std::nullopt;
    // A value that is neither text nor null is ignored, yet counts as settled.
    if (!readAt.isString() && !readAt.isNull())
        return true;
    if (notification->readAt != value) {
        notification->readAt = value;
        m_state.touch(ServerState::Kind::Notification, id);
    }
    return true;
}

// Devices

ApiReply ApiService::registerDevice(const ApiRequest& request, const User*)
{
    const Json body = jsonBody(request);
    // The three fields are read only so that a malformed registration is refused; nothing is
    // stored.
    JsonCodec::required<QString>(body, "token");
    JsonCodec::required<QString>(body, "platform");
    JsonCodec::required<bool>(body, "sandbox");
    return ApiReply::json(Json{{"ok", true}});
}

ApiReply ApiService::testPush(const ApiRequest& request, const User*)
{
    jsonBody(request);
    // This server sends no push notifications.
    return ApiReply::json(Json{{"configured", false}, {"results", Json::array()}});
}

// Connections

ApiReply ApiService::listConnections(const ApiRequest&, const User* user)
{
    Json list = Json::array();
    for (const ServerState::StoredConnection& connection : m_state.connections) {
        if (connection.userId == user->id)
            list.push_back(connection.toJson());
    }
    Json reply = Json::object();
    reply["connections"] = list;
    reply["available"] = Json{{"gmail", true}, {"slack", true}};
    return ApiReply::json(reply);
}

// The user is part of the match, so another user's connection id answers `ok: false` just like an
// unknown one. Tasks made from the connection stay.
ApiReply ApiService::deleteConnection(const ApiRequest& request, const User* user)
{
    const QString id = request.queryValue(u"id"_s).value_or(QString());
    const qsizetype removed = m_state.connections.removeIf([&](const ServerState::StoredConnection& connection) {
        return connection.userId == user->id && connection.id == id;
    });
    if (removed > 0 && !persist())
        return ApiReply::error(500, u"could not save the change"_s);
    return ApiReply::json(Json{{"ok", removed > 0}});
}

// First half of joining an account: it remembers who asked and returns a link. Opening that link
// runs `completeConnection`, which does the joining.
ApiReply ApiService::startConnection(const ApiRequest& request, const User* user)
{
    const Json body = jsonBody(request);
    const QString provider = JsonCodec::required<QString>(body, "provider");
    if (provider != u"gmail" && provider != u"slack")
        throw RequestError{400, u"provider must be gmail or slack"_s};
    const QDateTime now = Environment::now();
    m_pendingConnections.removeIf([&](const auto& entry) { return entry.value().expiresAt <= now; });
    // The link stands in for the provider's consent page; its secret says whose account it joins.
    const QString secret = QString::fromLatin1(randomBytes(16).toHex());
    // The user and the provider stay on this side and the link carries the secret alone, so
    // neither can be changed by editing the address.
    m_pendingConnections.insert(secret, {user->id, provider, now.addSecs(codeLifetimeSeconds)});
    // The parts are joined as they are, so `publicBaseUrl` has to end in "/".
    const QString url = m_options.publicBaseUrl + u"connect/"_s + secret;
    return ApiReply::json(Json{{"url", url.toStdString()}});
}

// Opened in a browser, which sends no bearer token, so the route needs no sign-in and the account
// comes from the secret. That is also why it answers with HTML pages.
ApiReply ApiService::completeConnection(const ApiRequest& request, const User*)
{
    // Takes everything after the first "/": `connect/ab` gives `ab`.
    const QString secret = request.path.section(u'/', 1);
    const auto pending = m_pendingConnections.constFind(secret);
    const auto page = [](const QString& text) {
        return u"<!doctype html><meta charset=\"utf-8\"><title>Velnor</title><p>%1</p>"_s.arg(text.toHtmlEscaped());
    };
    // An unknown, an already used and an expired secret look the same to the visitor.
    if (pending == m_pendingConnections.cend() || pending->expiresAt <= Environment::now()) {
        ApiReply reply = ApiReply::html(page(u"This link has expired. Start again from Velnor’s settings."_s));
        reply.status = 404;
        return reply;
    }
    // Copied because the next line removes the entry that `pending` points to. Removing it makes
    // the link work once only.
    const PendingConnection connection = *pending;
    m_pendingConnections.remove(secret);
    const User user = m_state.users.value(connection.userId);
    // A user has at most one connection per provider, so connecting again replaces the old one.
    // The new one gets a new id, and `syncConnections` will therefore make a new item for it.
    m_state.connections.removeIf([&](const ServerState::StoredConnection& existing) {
        return existing.userId == user.id && existing.provider == connection.provider;
    });
    const QString account = connection.provider == u"gmail" ? user.email : user.name + u"’s workspace"_s;
    m_state.connections.append({newId(), user.id, connection.provider, account, std::nullopt});
    if (!persist())
        return ApiReply::error(500, u"could not save the connection"_s);
    return ApiReply::html(
        page(u"%1 is connected. You can close this window."_s.arg(providerTitle(connection.provider))));
}

// Updates the sync time of the user's connections and adds the sample item of each one that has
// none yet.
ApiReply ApiService::syncConnections(const ApiRequest& request, const User* user)
{
    jsonBody(request);
    const QString now = nowText();
    // Each connection yields one starred item, made once: a task whose id follows from the connection's.
    static const QUuid itemNamespace(u"5f0c2a7e-3b1d-4c8a-9e44-7a1f6d2b9c10"_s);
    for (ServerState::StoredConnection& connection : m_state.connections) {
        if (connection.userId != user->id)
            continue;
        connection.lastSyncAt = now;
        // A version 5 UUID is computed from its inputs, so the same connection gives the same task
        // id at each sync. The look-up below then finds the earlier item, even a deleted one,
        // because deleted tasks stay in the hash.
        const QString taskId
            = QUuid::createUuidV5(itemNamespace, connection.id).toString(QUuid::WithoutBraces).toLower();
        if (m_state.tasks.contains(taskId))
            continue;
        const bool gmail = connection.provider == u"gmail";
        TaskItem task = newTask(*user, taskId, now);
        task.title = gmail ? u"Reply to Ilse about the offsite dates"_s : u"Answer the question in #launch"_s;
        task.source = connection.provider;
        Origin origin;
        origin.provider = gmail ? Origin::Provider::Gmail : Origin::Provider::Slack;
        origin.account = connection.account;
        origin.externalId = u"starred-"_s + connection.id.left(8);
        origin.threadId = u"thread-"_s + connection.id.left(8);
        // Reads `threadId`, which therefore has to be set first.
        origin.url = gmail ? u"https://mail.google.com/mail/u/0/#inbox/"_s + *origin.threadId
                           : u"https://slack.com/app_redirect?channel=launch"_s;
        origin.from = gmail ? u"Ilse Brandt"_s : u"Tomas Reyes"_s;
        if (gmail)
            origin.subject = u"Offsite dates"_s;
        origin.date = now;
        task.origin = origin;
        task.aiSummary = gmail ? u"Ilse asks which of the two offsite weeks suits you."_s
                               : u"Tomas wants to know whether the launch moves to Thursday."_s;
        m_state.tasks.insert(taskId, {task, 0, {}});
        // Touched directly instead of through `recordTaskChange`: the task has no assignee, or is
        // assigned to the very user who is syncing, so there is nobody to notify.
        m_state.touch(ServerState::Kind::Task, taskId);
    }
    if (!persist())
        return ApiReply::error(500, u"could not save the changes"_s);
    return ApiReply::json(Json::object());
}

// Screens

SamplePayloads::Context ApiService::sampleContext(const User& user) const
{
    SamplePayloads::Context context;
    context.userId = user.id;
    context.userEmail = user.email;
    for (const ServerState::StoredTask& stored : m_state.tasks) {
        // `canSee` lets deleted tasks through, so they are dropped here and do not turn up in
        // briefs, calendars or plans.
        if (canSee(user, stored.task) && !stored.task.deletedAt)
            context.tasks.append(stored.task);
    }
    for (const User* member : m_state.members(user.accountId()))
        context.memberNames.insert(member->id, member->name);
    context.zone = zoneOf(user);
    // Read once, so everything computed from this context refers to the same moment.
    context.now = Environment::now();
    for (const ServerState::SavedPlan& plan : m_state.plans) {
        if (plan.userId == user.id)
            context.plans.append(plan);
    }
    return context;
}

ApiReply ApiService::article(const ApiRequest& request, const User* user)
{
    // `api/reader/42` gives `42`. The route demands at least one character after the prefix, so
    // the id is not empty.
    const QString id = request.path.mid(qsizetype(std::strlen("api/reader/")));
    const auto stored = m_state.tasks.constFind(id);
    // Unknown, hidden and deleted tasks get the same answer, so the reply does not reveal that an
    // id exists in another account.
    if (stored == m_state.tasks.cend() || !canSee(*user, stored->task) || stored->task.deletedAt)
        return ApiReply::error(404, u"no such task"_s);
    const auto article = SamplePayloads::article(stored->task);
    if (!article)
        return ApiReply::error(404, u"the task has no link to read"_s);
    return ApiReply::json(article->toJson());
}

ApiReply ApiService::brief(const ApiRequest& request, const User* user)
{
    const QString kind = request.queryValue(u"kind"_s).value_or(QString());
    const SamplePayloads::Context context = sampleContext(*user);
    if (kind == u"morning")
        return ApiReply::json(SamplePayloads::morningBrief(context).toJson());
    // `review` returns nothing for a kind it does not know, and that becomes a 400 instead of an
    // empty review.
    const auto review = SamplePayloads::review(context, kind);
    if (!review)
        throw RequestError{400, u"kind must be morning, week, month or semester"_s};
    return ApiReply::json(review->toJson());
}

ApiReply ApiService::calendar(const ApiRequest& request, const User* user)
{
    const auto from = parseISODate(request.queryValue(u"from"_s));
    const auto to = parseISODate(request.queryValue(u"to"_s));
    // A missing parameter and an unreadable one both leave the optional empty and are refused
    // alike.
    if (!from || !to)
        throw RequestError{400, u"from and to must be ISO-8601 timestamps"_s};
    Json events = Json::array();
    for (const CalendarEvent& event : SamplePayloads::events(sampleContext(*user), *from, *to))
        events.push_back(event.toJson());
    Json reply = Json::object();
    reply["events"] = events;
    reply["needsReconnect"] = Json::array();
    return ApiReply::json(reply);
}

ApiReply ApiService::dayPlan(const ApiRequest& request, const User* user)
{
    const QDate date = QDate::fromString(request.queryValue(u"date"_s).value_or(QString()), u"yyyy-MM-dd"_s);
    // `fromString` also gives an invalid date for days that do not exist, such as the 30th of
    // February.
    if (!date.isValid())
        throw RequestError{400, u"date must be yyyy-MM-dd"_s};
    return ApiReply::json(SamplePayloads::dayPlan(sampleContext(*user), date).toJson());
}

// Writes the planned times into the tasks and remembers the plan under its day. Items whose task
// is unknown, hidden or deleted are passed over, and `planned` in the reply counts the rest.
ApiReply ApiService::savePlan(const ApiRequest& request, const User* user)
{
    const Json body = jsonBody(request);
    const QList<DayPlanItem> items = JsonCodec::required<QList<DayPlanItem>>(body, "items");
    const bool addToCalendar = JsonCodec::required<bool>(body, "addToCalendar");
    const QTimeZone zone = zoneOf(*user);
    const QString now = nowText();

    ServerState::SavedPlan plan;
    plan.userId = user->id;
    plan.addToCalendar = addToCalendar;
    for (const DayPlanItem& item : items) {
        auto stored = m_state.tasks.find(item.taskId);
        if (stored == m_state.tasks.end() || !canSee(*user, stored->task) || stored->task.deletedAt)
            continue;
        const auto start = parseISODate(item.start);
        // The first accepted item with a readable start sets the day of the whole plan; later
        // items do not change it. The day is the user's local one: 23:30 UTC is already the next
        // day in a zone two hours ahead.
        if (plan.date.isEmpty() && start)
            plan.date = WallTime::localDate(*start, zone).toString(u"yyyy-MM-dd"_s);
        stored->task.scheduledAt = item.start;
        if (start)
            stored->task.day = WallTime::localDate(*start, zone).toString(u"yyyy-MM-dd"_s);
        stored->task.updatedAt = now;
        m_state.touch(ServerState::Kind::Task, item.taskId);
        plan.items.append(item);
    }
    // When no item was accepted, an earlier plan stays as it is.
    if (!plan.items.isEmpty()) {
        // No item had a readable start, so the plan counts for today in the user's zone.
        if (plan.date.isEmpty())
            plan.date = WallTime::localDate(Environment::now(), zone).toString(u"yyyy-MM-dd"_s);
        // Removes the earlier plan for the same day, so there is one plan per user and day.
        m_state.plans.removeIf([&](const ServerState::SavedPlan& saved) {
            return saved.userId == plan.userId && saved.date == plan.date;
        });
        m_state.plans.append(plan);
    }
    if (!persist())
        return ApiReply::error(500, u"could not save the plan"_s);
    return ApiReply::json(Json{{"planned", plan.items.size()}});
}

// Compares what the client sent with what the parser found and returns the parts whose words may
// leave the title.
CaptureParser::Parts ApiService::confirmedParts(const CaptureParser::Result& parsed,
    const std::optional<QString>& remindAt, const std::optional<QString>& dueDate,
    const std::optional<RepeatRule>& repeat, const QTimeZone& zone)
{
    // A field counts as the phrase's only when the phrase gives the value sent: in the Today list
    // a removed reminder is replaced by the next free slot, and that is no reading of the words.
    CaptureParser::Parts taken;
    // Compared as moments, not as text, so 09:00 UTC and 11:00 at +02:00 count as the same
    // reminder.
    if (remindAt && parsed.remindAt && parseISODate(*remindAt) == parsed.remindAt)
        taken |= CaptureParser::Part::Reminder;
    // A deadline is sent as a plain day, so the parsed moment is first turned into the user's
    // local day.
    if (dueDate && parsed.dueDate && WallTime::localDate(*parsed.dueDate, zone).toString(u"yyyy-MM-dd"_s) == *dueDate)
        taken |= CaptureParser::Part::Deadline;
    // Two empty optionals compare as equal; the first test keeps a missing rule from counting as a
    // confirmed one.
    if (repeat && parsed.repeatRule == repeat)
        taken |= CaptureParser::Part::Repeat;
    return taken;
}

// Makes a task from a sentence, a link or both. The text is parsed twice: first to learn what its
// phrases mean, then to get the title without the phrases that became fields.
ApiReply ApiService::capture(const ApiRequest& request, const User* user)
{
    const Json body = jsonBody(request);
    const QString source = JsonCodec::required<QString>(body, "source");
    // A client that chooses the id itself can repeat the request without making a second task.
    // Without one a new id is used, and a repeat makes another task.
    const QString id = JsonCodec::optional<QString>(body, "id").value_or(newId());
    if (id.isEmpty())
        throw RequestError{400, u"the id is empty"_s};
    const QString text = JsonCodec::optional<QString>(body, "text").value_or(QString());
    const auto url = JsonCodec::optional<QString>(body, "url");
    const auto remindAt = JsonCodec::optional<QString>(body, "remindAt");
    const auto dueDate = JsonCodec::optional<QString>(body, "dueDate");
    const auto repeat = JsonCodec::optional<RepeatRule>(body, "repeat");
    const auto area = JsonCodec::optional<Area>(body, "area");

    if (const auto existing = m_state.tasks.constFind(id); existing != m_state.tasks.cend()) {
        // The same capture sent again (its first answer was lost) gets the task it made.
        if (!canSee(*user, existing->task) || existing->task.deletedAt)
            return ApiReply::error(409, u"this id is taken"_s);
        // The stored task is returned unchanged; the text and fields of the repeated request are
        // ignored.
        Json reply = Json::object();
        reply["task"] = existing->task.toJson();
        reply["message"] = u"Already added “%1”."_s.arg(existing->task.title).toStdString();
        return ApiReply::json(reply);
    }

    // The sentence is read as the app reads it, in the time zone the user's app reported.
    const QTimeZone zone = zoneOf(*user);
    const CaptureParser parser(Environment::now(), zone);
    const CaptureParser::Result parsed = parser.parse(text);
    const bool readByTheApp = source == u"web"_s || source == u"voice"_s;
    // A capture the app read carries what the user confirmed: its fields as they came, and the
    // title loses only the phrases that gave them. A chip the user removed leaves its part out,
    // and its words stay in the title. Any other capture is read whole here.
    const CaptureParser::Parts taken
        = readByTheApp ? confirmedParts(parsed, remindAt, dueDate, repeat, zone) : CaptureParser::everyPart;
    QString rest;
    // Only `rest` is wanted from this pass, as `parsed` already holds the values.
    parser.parse(text, &rest, taken);

    TaskItem task = newTask(*user, id, nowText());
    task.source = source;
    // The title falls back step by step: the text without the taken phrases, the full text if
    // those phrases were all of it, the link, and at last a fixed title.
    task.title = rest.isEmpty() ? text.simplified() : rest;
    if (task.title.isEmpty())
        task.title = url.value_or(QString());
    if (task.title.isEmpty())
        task.title = u"New task"_s;
    task.remindAt = remindAt;
    task.dueDate = dueDate;
    task.repeat = repeat;
    // Values found in the text fill gaps only; a field that was sent wins over the sentence.
    if (!readByTheApp) {
        if (!task.remindAt && parsed.remindAt)
            task.remindAt = formatISOPlain(*parsed.remindAt);
        if (!task.dueDate && parsed.dueDate)
            task.dueDate = WallTime::localDate(*parsed.dueDate, zone).toString(u"yyyy-MM-dd"_s);
        if (!task.repeat)
            task.repeat = parsed.repeatRule;
    }
    task.area = area;
    // `unfurl` can come back empty for something that is no web address. The task is made all the
    // same, whereas the `unfurl` endpoint refuses such input.
    if (url)
        task.link = SamplePayloads::unfurl(*url);
    m_state.tasks.insert(id, {task, 0, {}});
    // No `recordTaskChange` is needed, since a new capture is assigned to nobody but its creator
    // at most.
    m_state.touch(ServerState::Kind::Task, id);
    if (!persist())
        return ApiReply::error(500, u"could not save the task"_s);

    Json reply = Json::object();
    reply["task"] = task.toJson();
    reply["message"] = u"Added “%1”."_s.arg(task.title).toStdString();
    return ApiReply::json(reply);
}

// Only previews a link: the result goes back to the client and nothing is stored.
ApiReply ApiService::unfurl(const ApiRequest& request, const User*)
{
    const Json body = jsonBody(request);
    const auto link = SamplePayloads::unfurl(JsonCodec::required<QString>(body, "url"));
    if (!link)
        throw RequestError{400, u"not a web address"_s};
    return ApiReply::json(Json{{"link", link->toJson()}});
}
